import "../fixtures/process-shim";
// The kit page's task and event detail dialogs, on a query cache filled here (the kit
// page has no service behind it): what the screenshots of the two dialogs show.
import * as React from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { AppRouterContext } from "next/dist/shared/lib/app-router-context.shared-runtime";

import { AlertProvider } from "@/components/layout/alert-provider";
import { EventDetailDialog } from "@/components/tasks/event-detail-dialog";
import { TaskDetailDialog } from "@/components/tasks/task-detail-dialog";
import { Button } from "@/components/ui/button";
import { calendarEventKeys, integrationKeys, tagKeys, taskKeys } from "@/lib/query/keys";
import type { CalendarEvent, ExternalItemDetail, IntegrationConnection, Tag, Task } from "@/lib/types";
import { createStandInRouter } from "../fixtures/stand-in-router";

const router = createStandInRouter(() => {});

const day = (offset: number, hour: number, minute = 0) => {
  const d = new Date(2024, 2, 11 + offset, hour, minute);
  return d.toISOString();
};

const work: Tag = { id: "tag-work", name: "Work", color: "#3b82f6", isPersonal: false, isDefault: false, parentId: null };

const ownEvent: CalendarEvent = {
  id: "e-own", title: "Fix login timeout", description: null, startTime: day(0, 9), endTime: day(0, 10, 30), isAllDay: false,
  taskId: "t-kit", externalId: null, externalRecurringId: null, source: "quorvel", color: null,
};

export const kitEvent: CalendarEvent = {
  id: "e-team", title: "Team review", startTime: day(1, 14), endTime: day(1, 15), isAllDay: false, taskId: null,
  description: "<p>Walk through the <em>release notes</em>.</p><ul><li>Blockers</li><li>Demos</li></ul>",
  externalId: "g-team", externalRecurringId: "rec-team", source: "google", color: "#8b5cf6",
};

const kitTask: Task = {
  id: "t-kit", title: "Fix login timeout", description: "<p>Users are signed out after <strong>one minute</strong>.</p>",
  status: "planned", type: "normal", scheduledDate: day(0, 0), deadlineType: null, deadlineSetAt: null, duration: 90,
  tagId: work.id, tag: work, createdAt: day(-3, 9), updatedAt: day(-1, 9), completedAt: null, calendarEvents: [ownEvent],
  trackedSeconds: 0, rollupCount: 2, seriesId: null, externalSource: "jira", externalKey: "AC-7",
  externalUrl: "https://acme.atlassian.net/browse/AC-7", externalConfigId: null, externalSyncError: null,
};

const connection: IntegrationConnection = {
  id: "acme", provider: "jira", displayName: "Acme", isActive: true, needsReauth: false,
  metadata: { siteName: "Acme", siteUrl: "https://acme.atlassian.net" },
};

const detail: ExternalItemDetail = {
  id: "10007", connectionId: "acme", key: "AC-7", title: "Fix login", type: "Bug", priority: "High", status: "In Progress",
  statusCategory: "in_progress", assignee: "Ana Lopez", dueDate: "2024-03-15",
  descriptionText: "Users are signed out after a minute of inactivity.",
};

function seededClient(): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false, refetchOnWindowFocus: false } } });
  client.setQueryData(taskKeys.all, [kitTask]);
  client.setQueryData(tagKeys.all, [work]);
  client.setQueryData(integrationKeys.connections(), [connection]);
  client.setQueryData(integrationKeys.itemDetail("jira", "AC-7", "acme", "t-kit"), detail);
  client.setQueryData(calendarEventKeys.all, [kitEvent]);
  return client;
}

/** Two buttons that open the detail dialogs over the seeded cache. */
export function DetailDialogs() {
  const [client] = React.useState(seededClient);
  const [task, setTask] = React.useState(false);
  const [event, setEvent] = React.useState(false);
  return (
    <AppRouterContext.Provider value={router}>
      <QueryClientProvider client={client}>
        <AlertProvider>
          <div className="flex flex-wrap items-center gap-2">
            <Button variant="outline" onClick={() => setTask(true)}>Open task details</Button>
            <Button variant="outline" onClick={() => setEvent(true)}>Open event details</Button>
          </div>
          <TaskDetailDialog taskId={kitTask.id} open={task} onOpenChange={setTask} />
          <EventDetailDialog event={kitEvent} open={event} onOpenChange={setEvent} />
        </AlertProvider>
      </QueryClientProvider>
    </AppRouterContext.Provider>
  );
}
