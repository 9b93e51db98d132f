import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { calendarEventKeys } from "@/lib/query/keys";
import type { CalendarEvent, CalendarEventParams } from "@/lib/types";

/** The events path with the params as a URL query; null or missing entries are left out. */
export function calendarEventsPath(params: CalendarEventParams = {}): string {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value !== null && value !== undefined) query.append(name, String(value));
  }
  const text = query.toString();
  return text ? `/api/calendar-events?${text}` : "/api/calendar-events";
}

/** Calendar events, one cache entry per parameter object (the screens pass startDate and endDate). */
export function useCalendarEvents(params?: CalendarEventParams) {
  return useQuery({
    queryKey: calendarEventKeys.list(params),
    queryFn: () => ApiClient.get<CalendarEvent[]>(calendarEventsPath(params)),
  });
}
