import { isValid } from "date-fns";
import {
  dayFromKey, dayKeyInZone, parseInstant, todayKeyInZone, wholeDaysInZone, wholeMonthsInZone, wholeYearsInZone, type DateInput,
} from "@/lib/dates/day";
import { OWN_EVENT_SOURCE, type CalendarEvent, type Horizon, type Task } from "@/lib/types";

// Rules over one task. "Today" and the whole days, months and years of the backlog's
// horizons are counted on the user's calendar (the zone passed in), not the machine's.

/** A task that is neither a highlight nor part of a recurring series. */
export function isPlainTask(task: Pick<Task, "seriesId" | "type">): boolean {
  return !task.seriesId && task.type !== "highlight";
}

export type BacklogBucket = "overdue" | Horizon;

export const deadlineBucketLabels: Record<BacklogBucket, string> = {
  overdue: "Overdue",
  next_3_days: "Next 3 Days",
  next_week: "Next 7 Days",
  next_month: "Next Month",
  next_quarter: "Next Quarter",
  next_year: "Next Year",
  no_date: "No Date",
};

type Clock = (earlier: Date, later: Date, zone: string) => number;

/** How long each horizon lasts from the moment it was chosen; "no_date" never runs out. */
const HORIZON_LENGTH: Record<Exclude<Horizon, "no_date">, [Clock, number]> = {
  next_3_days: [wholeDaysInZone, 3],
  next_week: [wholeDaysInZone, 7],
  next_month: [wholeMonthsInZone, 1],
  next_quarter: [wholeMonthsInZone, 3],
  next_year: [wholeYearsInZone, 1],
};

function readInstant(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = parseInstant(value);
  return isValid(date) ? date : null;
}

/** The backlog bucket of a task: its horizon, unless that has run out, or how far off its day is. */
export function getDeadlineBucket(
  task: Pick<Task, "deadlineType" | "deadlineSetAt" | "scheduledDate" | "status">,
  zone: string,
  now: Date = new Date(),
): BacklogBucket {
  const setAt = readInstant(task.deadlineSetAt);
  if (task.deadlineType && setAt && task.status !== "done" && task.deadlineType !== "no_date") {
    const [difference, length] = HORIZON_LENGTH[task.deadlineType];
    if (difference(setAt, now, zone) > length) return "overdue";
  }
  const scheduled = readInstant(task.scheduledDate);
  if (scheduled && !task.deadlineType) {
    const days = wholeDaysInZone(now, scheduled, zone);
    if (days < 0) return "overdue";
    if (days <= 3) return "next_3_days";
    if (days <= 7) return "next_week";
    const months = wholeMonthsInZone(now, scheduled, zone);
    if (months <= 1) return "next_month";
    if (months <= 3) return "next_quarter";
    return "next_year";
  }
  return task.deadlineType ?? "no_date";
}

/** The task's own calendar events (not imported ones) that start on the user's today. */
export function todaysOwnEvents(task: Pick<Task, "calendarEvents">, zone: string, now: Date = new Date()): CalendarEvent[] {
  const today = todayKeyInZone(zone, now);
  return (task.calendarEvents ?? []).filter((event) => {
    if ((event.source ?? OWN_EVENT_SOURCE) !== OWN_EVENT_SOURCE) return false;
    return dayKeyInZone(event.startTime, zone) === today;
  });
}

/** Moving a task off today to a later day while it has own events today needs the user's word first. */
export function needsRescheduleConfirm(
  task: Pick<Task, "calendarEvents">,
  newDate: DateInput,
  zone: string,
  now: Date = new Date(),
): boolean {
  // A "yyyy-MM-dd" text is that day; an instant is the day it falls on in the zone.
  const target = typeof newDate === "string" && dayFromKey(newDate) ? newDate : dayKeyInZone(newDate, zone);
  if (target === null) return false;
  return target > todayKeyInZone(zone, now) && todaysOwnEvents(task, zone, now).length > 0;
}
