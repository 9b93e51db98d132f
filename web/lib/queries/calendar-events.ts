import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { withQuery } from "@/lib/api/paths";
import { calendarEventKeys, taskKeys } from "@/lib/query/keys";
import type { CalendarEvent, CalendarEventParams } from "@/lib/types";

import { useWrite } from "./write";

/** The events path with the params as a URL query; null or missing entries are left out. */
export function calendarEventsPath(params: CalendarEventParams = {}): string {
  return withQuery("/api/calendar-events", params);
}

/** Calendar events, one cache entry per parameter object (the screens pass startDate and endDate). */
export function useCalendarEvents(params?: CalendarEventParams) {
  return useQuery({
    queryKey: calendarEventKeys.list(params),
    queryFn: () => ApiClient.get<CalendarEvent[]>(calendarEventsPath(params)),
  });
}

// ---- Writes ------------------------------------------------------------------------
// Toasts, then the event lists and the tasks (which embed their events) are read again;
// no optimistic change and nothing sent to the other windows.

const EVENT_WRITE = { invalidate: [calendarEventKeys.all, taskKeys.all] } as const;

export interface CalendarEventCreate {
  title: string;
  description?: string | null;
  startTime: string;
  endTime: string;
  taskId?: string | null;
  isAllDay?: boolean;
}

/** The event's id and the changed fields. */
export type CalendarEventUpdate = { id: string } & Partial<
  Pick<CalendarEvent, "title" | "description" | "startTime" | "endTime" | "isAllDay" | "taskId" | "color" | "isCompleted">
>;

export function useCreateCalendarEvent() {
  return useWrite<CalendarEvent, CalendarEventCreate>({
    request: (body, _client, options) => ApiClient.post<CalendarEvent>("/api/calendar-events", body, options),
    keyed: "calendar-events:create",
    loading: "Creating event...",
    success: "Event created",
    error: "Failed to create event",
    ...EVENT_WRITE,
  });
}

export function useUpdateCalendarEvent() {
  return useWrite<CalendarEvent, CalendarEventUpdate>({
    request: (body, _client, options) => ApiClient.patch<CalendarEvent>("/api/calendar-events", body, options),
    loading: "Updating event...",
    success: "Event updated",
    error: "Failed to update event",
    ...EVENT_WRITE,
  });
}

/** Takes the event's id. */
export function useDeleteCalendarEvent() {
  return useWrite<unknown, string>({
    request: (id, _client, options) => ApiClient.delete(`/api/calendar-events?id=${encodeURIComponent(id)}`, options),
    loading: "Deleting event...",
    success: "Event deleted",
    error: "Failed to delete event",
    ...EVENT_WRITE,
  });
}
