import { format, isValid, subDays } from "date-fns";
import { addDaysToKey, dayFromKey, dayKeyInZone, isSameDayInZone, parseInstant, shiftInZone, todayInZone, todayKeyInZone } from "@/lib/dates/day";
import type { Horizon, Task } from "@/lib/types";

// What a task card writes about a task. "Today", "tomorrow" and the days written are the
// user's days (the zone passed in), whatever the machine's clock is set to.

/** Minutes a task without a planned duration is given. */
export const DEFAULT_TASK_MINUTES = 30;

/** The planned minutes the card shows: the task's own, 0 included, else the default. */
export function plannedMinutes(task: Pick<Task, "duration">): number {
  return typeof task.duration === "number" && Number.isFinite(task.duration) ? task.duration : DEFAULT_TASK_MINUTES;
}

/** The planned minutes that day sums and drag data count: the default also stands in for 0. */
export function effectiveMinutes(task: Pick<Task, "duration">): number {
  return task.duration ? task.duration : DEFAULT_TASK_MINUTES;
}

/** "45min", "2h", "1h30", "1h5": the planned duration. */
export function formatPlannedDuration(minutes: number): string {
  const whole = Math.max(0, Math.floor(minutes));
  if (whole < 60) return `${whole}min`;
  const rest = whole % 60;
  return `${Math.floor(whole / 60)}h${rest === 0 ? "" : rest}`;
}

/** "0", "45", "1h", "1h05": the whole minutes in a count of tracked seconds. */
export function formatTrackedSeconds(seconds: number): string {
  const minutes = Math.floor(Math.max(0, Number.isFinite(seconds) ? seconds : 0) / 60);
  if (minutes < 60) return String(minutes);
  const rest = minutes % 60;
  return `${Math.floor(minutes / 60)}h${rest === 0 ? "" : String(rest).padStart(2, "0")}`;
}

export type LabelTone = "overdue" | "urgent" | "plain";

export interface DateLabel {
  text: string;
  tone: LabelTone;
}

// Calendar months keep the day of the month, clamped to a shorter month's last day.
const HORIZON_END: Record<Exclude<Horizon, "no_date">, ["days" | "months", number]> = {
  next_3_days: ["days", 3],
  next_week: ["days", 7],
  next_month: ["months", 1],
  next_quarter: ["months", 3],
  next_year: ["months", 12],
};

function readDate(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = parseInstant(value);
  return isValid(date) ? date : null;
}

/** When a horizon chosen at `setAt` runs out, counted on the zone's calendar; null for "no_date" and unknown values. */
export function horizonEnd(deadlineType: Horizon | null | undefined, setAt: string | null | undefined, zone: string): Date | null {
  const start = readDate(setAt);
  if (!start || !deadlineType || !(deadlineType in HORIZON_END)) return null;
  const [unit, amount] = HORIZON_END[deadlineType as keyof typeof HORIZON_END];
  return shiftInZone(start, unit, amount, zone);
}

/** A user day key written with a date pattern. */
const formatDay = (key: string, pattern: string) => format(dayFromKey(key) as Date, pattern);

type LabelledTask = Pick<Task, "scheduledDate" | "status" | "calendarEvents" | "duration" | "deadlineType" | "deadlineSetAt">;

/** The date or deadline label of a task, or null when it has none. */
export function taskDateLabel(task: LabelledTask, zone: string, now: Date = new Date()): DateLabel | null {
  const done = task.status === "done";
  const today = todayKeyInZone(zone, now);
  const tomorrow = addDaysToKey(today, 1);
  const scheduled = readDate(task.scheduledDate);

  if (scheduled) {
    const day = dayKeyInZone(scheduled, zone) as string;
    const isToday = day === today;
    if (scheduled < now && !isToday && !done) {
      return { text: `Overdue (${formatDay(day, "MMM d")})`, tone: "overdue" };
    }
    const event = (task.calendarEvents ?? []).find(
      (candidate) => !candidate.isAllDay && readDate(candidate.startTime) !== null && isSameDayInZone(candidate.startTime, scheduled, zone),
    );
    if (event) {
      const start = parseInstant(event.startTime);
      const end = start.getTime() + effectiveMinutes(task) * 60_000;
      const tone: LabelTone = end < now.getTime() && !done ? "overdue" : isToday ? "urgent" : "plain";
      return { text: format(start, "HH'h'mm"), tone };
    }
    if (isToday) return { text: "Today", tone: "urgent" };
    if (day === tomorrow) return { text: "Tomorrow", tone: "urgent" };
    return { text: formatDay(day, "MMM d, yyyy"), tone: "plain" };
  }

  const end = task.deadlineType !== "no_date" ? horizonEnd(task.deadlineType, task.deadlineSetAt, zone) : null;
  if (end) {
    const endDay = dayKeyInZone(end, zone) as string;
    const tone: LabelTone = end < now && !done ? "overdue" : endDay === today || endDay === tomorrow ? "urgent" : "plain";
    return { text: `before ${formatDay(endDay, "MMM d, yyyy")}`, tone };
  }
  return null;
}

export type DatePart =
  | { kind: "rollover"; count: number; text: string }
  | { kind: "label"; highlight: boolean; label: DateLabel }
  | null;

/**
 * What the bottom row of a card shows about dates: the rollover badge of an open
 * task that was carried over, else the label (with the crown for a highlight).
 */
export function taskDatePart(
  task: LabelledTask & Pick<Task, "type" | "rollupCount">,
  zone: string,
  now: Date = new Date(),
): DatePart {
  const count = task.rollupCount ?? 0;
  if (task.type !== "highlight" && count > 0 && task.status !== "done") {
    return { kind: "rollover", count, text: `Overdue (${format(subDays(todayInZone(zone, now), count), "MMM d")})` };
  }
  const label = taskDateLabel(task, zone, now);
  return label ? { kind: "label", highlight: task.type === "highlight", label } : null;
}
