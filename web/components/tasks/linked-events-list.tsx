"use client";

import * as React from "react";
import { format } from "date-fns";
import { Loader2, Pencil, Trash2 } from "lucide-react";

import { Button } from "@/components/ui/button";
import { useLayerPlace } from "@/components/ui/layer-escape";
import { AppSourceIcon, GoogleCalendarIcon } from "@/components/ui/source-icons";
import { parseInstant } from "@/lib/dates/day";
import { useDeleteCalendarEvent } from "@/lib/queries/calendar-events";
import { formatDuration, formatTimeRange, minutesBetween } from "@/lib/text";
import type { CalendarEvent } from "@/lib/types";
import { cn } from "@/lib/utils";

import { EventDetailDialog } from "./event-detail-dialog";

export interface LinkedEventsListProps {
  taskId: string;
  events: CalendarEvent[];
  onTaskUpdated?: () => void;
}

/** A task's calendar events, each with a pencil that opens it and a trash that deletes it. */
export function LinkedEventsList({ taskId, events, onTaskUpdated }: LinkedEventsListProps) {
  const deleteEvent = useDeleteCalendarEvent();
  const [deletingId, setDeletingId] = React.useState<string | null>(null);
  const [opened, setOpened] = React.useState<CalendarEvent | null>(null);
  // The event dialog takes its event a moment after the press: an Escape in between must not
  // close the task dialog this list sits in.
  useLayerPlace(opened !== null);

  const remove = (id: string) => {
    setDeletingId(id);
    return deleteEvent.mutateAsync(id, {
      onSuccess: () => onTaskUpdated?.(),
      onSettled: () => setDeletingId(null),
    });
  };

  // Opened as the program's own event of this task: it may be deleted, never added again.
  const open = (event: CalendarEvent) =>
    setOpened({ ...event, title: "", source: undefined, externalRecurringId: null, taskId });

  return (
    <div className="space-y-1.5">
      <h3 className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Linked Events</h3>
      <ul className="space-y-1" aria-label="Linked Events">
        {events.map((event) => {
          const start = parseInstant(event.startTime);
          const end = parseInstant(event.endTime);
          const deleting = deletingId === event.id;
          return (
            <li
              key={event.id}
              data-testid="linked-event"
              className="group relative flex items-center gap-3 rounded-md border px-3 py-2 text-sm hover:bg-accent/50"
            >
              <span className={cn("transition", !deleting && "opacity-70 grayscale group-hover:opacity-100 group-hover:grayscale-0")}>
                {event.source === "google" ? <GoogleCalendarIcon size={16} /> : <AppSourceIcon size={16} />}
              </span>
              <span className="font-medium">{format(start, "EEEE, MMM d")}</span>
              <span className="text-muted-foreground">{formatTimeRange(start, end)}</span>
              <span className="text-muted-foreground">{formatDuration(minutesBetween(start, end))}</span>
              {deleting ? (
                <Loader2 className="ml-auto h-4 w-4 animate-spin text-muted-foreground" aria-label="Deleting" />
              ) : (
                <div className="absolute right-1 top-1 flex gap-0.5 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
                  <Button variant="ghost" size="xs" className="h-6 w-6 p-0" aria-label="Edit event" onClick={() => open(event)}>
                    <Pencil className="h-3.5 w-3.5" aria-hidden />
                  </Button>
                  <Button
                    variant="ghost"
                    size="xs"
                    className="h-6 w-6 p-0 text-destructive hover:text-destructive"
                    aria-label="Delete event"
                    onPress={() => remove(event.id)}
                  >
                    <Trash2 className="h-3.5 w-3.5" aria-hidden />
                  </Button>
                </div>
              )}
            </li>
          );
        })}
      </ul>
      <EventDetailDialog
        event={opened}
        open={opened !== null}
        onOpenChange={(next) => !next && setOpened(null)}
        onEventDeleted={() => onTaskUpdated?.()}
      />
    </div>
  );
}
