import "../fixtures/process-shim";
// Every kind of task card, for the kit's test page: plain, dated, overdue, done, rolled
// over, highlight, with an event, imported (with a failed write-back), recurring, linked
// to its source, focused and running, in and outside focus mode. Tags come from a cache
// filled here; nothing is fetched.
import * as React from "react";
import { addDays, setHours, setMinutes, startOfDay, subDays } from "date-fns";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { AppRouterContext } from "next/dist/shared/lib/app-router-context.shared-runtime";

import { FocusModeContext, type FocusModeValue } from "@/components/focus/focus-mode-context";
import { DraggableTaskCard } from "@/components/tasks/draggable-task-card";
import { TaskCard } from "@/components/tasks/task-card";
import { taskKeys, tagKeys } from "@/lib/query/keys";
import type { Tag, Task } from "@/lib/types";
import { createStandInRouter } from "../fixtures/stand-in-router";

const router = createStandInRouter(() => {});
const work: Tag = { id: "k-work", name: "Work", color: "#3b82f6", isPersonal: false, isDefault: false, parentId: null };
const health: Tag = { id: "k-health", name: "Health", color: "#16a34a", isPersonal: true, isDefault: false, parentId: null };

const today = startOfDay(new Date());
const at = (day: Date, hours: number, minutes = 0) => setMinutes(setHours(day, hours), minutes).toISOString();

const base: Task = {
  id: "", title: "", description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration: 30, tag: null, createdAt: today.toISOString(), updatedAt: today.toISOString(),
  completedAt: null, calendarEvents: [], trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null,
  externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
};
const kind = (id: string, title: string, fields: Partial<Task>): Task => ({ ...base, id: `kit-${id}`, title, ...fields });

export const CARD_KINDS: Task[] = [
  kind("plain", "Call the plumber", { tag: work, description: "<p>Ask about the boiler &amp; the tap</p>", duration: 45 }),
  kind("today", "Water the plants", { scheduledDate: at(today, 8), tag: health }),
  kind("tomorrow", "Dentist", { scheduledDate: at(addDays(today, 1), 9), duration: 60 }),
  kind("overdue", "Pay the rent", { scheduledDate: at(subDays(today, 2), 9), tag: work }),
  kind("done", "Send the invoice", { scheduledDate: at(subDays(today, 1), 9), status: "done", completedAt: at(subDays(today, 1), 17) }),
  kind("rolled", "Renew the passport", { scheduledDate: at(today, 0), rollupCount: 3 }),
  kind("highlight", "Ship the release", { type: "highlight", scheduledDate: at(today, 0), duration: 120, tag: work }),
  kind("event", "Team sync", {
    scheduledDate: at(today, 0), duration: 60,
    calendarEvents: [{ id: "kit-ev", title: "Team sync", description: null, startTime: at(today, 23, 30), endTime: at(today, 23, 59), isAllDay: false, taskId: "kit-event", externalId: null, externalRecurringId: null, source: "quorvel", color: null }],
  }),
  kind("horizon", "Plan the trip", { deadlineType: "next_month", deadlineSetAt: at(subDays(today, 3), 9), status: "backlog" }),
  kind("jira", "Fix the login redirect", { externalSource: "jira", externalKey: "QV-12", externalUrl: "https://jira.example/browse/QV-12", externalSyncError: "Transition refused", duration: 90 }),
  kind("notion", "Draft the newsletter", { externalSource: "notion", externalUrl: "https://notion.example/page", tag: work }),
  kind("series", "Weekly review", { seriesId: "kit-series", scheduledDate: at(addDays(today, 2), 9) }),
  kind("link", "Read the brief", { externalUrl: "https://docs.example.com/brief" }),
  kind("focused", "Write the report", { scheduledDate: at(today, 0), duration: 90, trackedSeconds: 3_900, tag: work }),
  kind("tracked", "Review the pull request", { duration: 65, trackedSeconds: 1_500 }),
];

const stand = (running: boolean): FocusModeValue => ({
  focusedTask: null, focusedTaskId: "kit-focused", isOverlayOpen: false, isRunning: running,
  enterFocus: () => {}, openOverlay: () => {}, exitOverlay: () => {}, toggleTimer: () => {}, completeFocusedTask: () => {},
  dismissFocus: () => {}, setHoveredTask: () => {}, getElapsedSeconds: () => 3_900, adjustTrackedSeconds: () => {},
});

const noop = () => {};

export function TaskCardKinds() {
  const [client] = React.useState(() => {
    const queries = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
    queries.setQueryData(tagKeys.all, [work, health]);
    queries.setQueryData(taskKeys.all, CARD_KINDS);
    return queries;
  });
  const focus = React.useMemo(() => stand(true), []);
  return (
    <AppRouterContext.Provider value={router}>
      <QueryClientProvider client={client}>
        <div className="grid grid-cols-3 gap-3" data-testid="card-kinds">
          <FocusModeContext.Provider value={focus}>
            {CARD_KINDS.map((task) => (
              <DraggableTaskCard key={task.id} task={task} onToggleComplete={noop} onEdit={noop} onUpdateTag={noop} />
            ))}
          </FocusModeContext.Provider>
          {/* Outside focus mode: no focus button, the plan alone in the badge. */}
          <TaskCard task={CARD_KINDS[CARD_KINDS.length - 1]} onToggleComplete={noop} onEdit={noop} onUpdateTag={noop} />
        </div>
      </QueryClientProvider>
    </AppRouterContext.Provider>
  );
}
