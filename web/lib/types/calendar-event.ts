import type { Task } from "./task";

/** The program's own events carry this source (also when the field is missing). */
export const OWN_EVENT_SOURCE = "quorvel";

export interface CalendarEvent {
  id: string;
  title: string;
  description: string | null;
  startTime: string;
  endTime: string;
  /** False when missing. */
  isAllDay?: boolean;
  taskId: string | null;
  task?: Task | null;
  /** The event's id in the outside calendar; null for the program's own. */
  externalId: string | null;
  /** The outside recurring series this event is an occurrence of. */
  externalRecurringId: string | null;
  /** "quorvel" for the program's own events, else the outside calendar's provider ("google", "outlook"). */
  source?: string;
  /** Display colour of an event without a task. */
  color: string | null;
  /** The event records a focus session. */
  isTimeTracking?: boolean;
  isCompleted?: boolean;
}

/** Query parameters of GET /api/calendar-events; null or missing entries are not sent. */
export type CalendarEventParams = Record<string, string | number | boolean | null | undefined>;
