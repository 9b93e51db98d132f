import { addDays, differenceInDays, differenceInMonths, differenceInYears, isValid, startOfDay } from "date-fns";
import { parseInstant, type DateInput } from "@/lib/dates/day";
import { OWN_EVENT_SOURCE, type CalendarEvent, type Horizon, type Task } from "@/lib/types";

// Rules over one task. "Now" and "today" are the machine's clock and calendar day:
// the backlog's horizons and the card labels count days as the machine sees them.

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

type Clock = (later: Date, earlier: Date) => number;

/** How long each horizon lasts from the moment it was chosen; "no_date" never runs out. */
const HORIZON_LENGTH: Record<Exclude<Horizon, "no_date">, [Clock, number]> = {
  next_3_days: [differenceInDays, 3],
  next_week: [differenceInDays, 7],
  next_month: [differenceInMonths, 1],
  next_quarter: [differenceInMonths, 3],
  next_year: [differenceInYears, 1],
};

function readInstant(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = parseInstant(value);
  return isValid(date) ? date : null;
}

/** The backlog bucket of a task: its horizon, unless that has run out, or how far off its day is. */
export function getDeadlineBucket(
  task: Pick<Task, "deadlineType" | "deadlineSetAt" | "scheduledDate" | "status">,
  now: Date = new Date(),
): BacklogBucket {
  const setAt = readInstant(task.deadlineSetAt);
  if (task.deadlineType && setAt && task.status !== "done" && task.deadlineType !== "no_date") {
    const [difference, length] = HORIZON_LENGTH[task.deadlineType];
    if (difference(now, setAt) > length) return "overdue";
  }
  const scheduled = readInstant(task.scheduledDate);
  if (scheduled && !task.deadlineType) {
    const days = differenceInDays(scheduled, now);
    if (days < 0) return "overdue";
    if (days <= 3) return "next_3_days";
    if (days <= 7) return "next_week";
    const months = differenceInMonths(scheduled, now);
    if (months <= 1) return "next_month";
    if (months <= 3) return "next_quarter";
    return "next_year";
  }
  return task.deadlineType ?? "no_date";
}

/** The task's own calendar events (not imported ones) that start today. */
export function todaysOwnEvents(task: Pick<Task, "calendarEvents">, now: Date = new Date()): CalendarEvent[] {
  const start = startOfDay(now);
  const end = startOfDay(addDays(now, 1));
  return (task.calendarEvents ?? []).filter((event) => {
    if ((event.source ?? OWN_EVENT_SOURCE) !== OWN_EVENT_SOURCE) return false;
    const startTime = readInstant(event.startTime);
    return startTime !== null && startTime >= start && startTime < end;
  });
}

/** Moving a task off today to a later day while it has own events today needs the user's word first. */
export function needsRescheduleConfirm(
  task: Pick<Task, "calendarEvents">,
  newDate: DateInput,
  now: Date = new Date(),
): boolean {
  const target = parseInstant(newDate);
  if (!isValid(target)) return false;
  return startOfDay(target) > startOfDay(now) && todaysOwnEvents(task, now).length > 0;
}
