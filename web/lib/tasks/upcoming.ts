import { isValid, parseISO } from "date-fns";

import { addMonthsToDay, addDaysToKey, dayFromKey, dayKey, dayKeyInZone } from "@/lib/dates/day";
import { horizonEnd } from "@/lib/tasks/card-labels";
import type { Horizon, Task } from "@/lib/types";

export type UpcomingHorizon = Exclude<Horizon, "no_date">;

/** The horizons of the upcoming list, in the order of its select. */
export const UPCOMING_HORIZONS: readonly { value: UpcomingHorizon; label: string }[] = [
  { value: "next_3_days", label: "3 days" },
  { value: "next_week", label: "7 days" },
  { value: "next_month", label: "1 month" },
  { value: "next_quarter", label: "3 months" },
  { value: "next_year", label: "1 year" },
];

function readDate(value: string | null | undefined): Date | null {
  if (!value) return null;
  const date = parseISO(value);
  return isValid(date) ? date : null;
}

/** When a task is due: its scheduled date, else the end of its deadline's horizon (on the zone's calendar); null for neither. */
export function effectiveDate(task: Pick<Task, "scheduledDate" | "deadlineType" | "deadlineSetAt">, zone: string): Date | null {
  return readDate(task.scheduledDate) ?? horizonEnd(task.deadlineType, task.deadlineSetAt, zone);
}

/** The last day of the window that starts on a planned day (a calendar day). */
function windowEndKey(day: Date, horizon: UpcomingHorizon): string {
  const key = dayKey(day);
  switch (horizon) {
    case "next_3_days":
      return addDaysToKey(key, 3);
    case "next_week":
      return addDaysToKey(key, 7);
    case "next_month":
      return dayKey(addMonthsToDay(day, 1));
    case "next_quarter":
      return dayKey(addMonthsToDay(day, 3));
    default:
      return dayKey(addMonthsToDay(day, 12));
  }
}

export interface UpcomingOptions {
  /** The planned day, a calendar day of the user. */
  day: Date;
  horizon: UpcomingHorizon;
  hidePlanned: boolean;
  /** The user's zone. */
  zone: string;
}

/**
 * The tasks to look through while planning a day: passed deadlines and what falls after the day up to the
 * horizon's end (its whole day included), earliest first, equal dates in list order.
 */
export function upcomingTasks(tasks: readonly Task[], { day, horizon, hidePlanned, zone }: UpcomingOptions): Task[] {
  const dayStart = dayKey(day);
  const windowEnd = windowEndKey(day, horizon);
  const kept: { task: Task; at: number; index: number }[] = [];
  tasks.forEach((task, index) => {
    if (task.status === "done" || task.type === "highlight") return;
    const scheduled = readDate(task.scheduledDate);
    if (hidePlanned && task.scheduledDate) return;
    const effective = effectiveDate(task, zone);
    if (!effective) return;
    // Every day here is the user's: the day an instant falls on in the zone.
    const effectiveDay = dayKeyInZone(effective, zone) as string;
    if (effectiveDay === dayStart) return;
    if (scheduled && (dayKeyInZone(scheduled, zone) as string) < dayStart) return;
    if (effectiveDay < dayStart || (effectiveDay > dayStart && effectiveDay <= windowEnd)) {
      kept.push({ task, at: effective.getTime(), index });
    }
  });
  return kept.sort((a, b) => a.at - b.at || a.index - b.index).map((entry) => entry.task);
}

/** The ids of the day's open tasks scheduled on that user day, in list order: what a started day stores. */
export function dayTimeline(tasks: readonly Task[], day: Date, zone: string): string[] {
  const key = dayKey(day);
  return tasks
    .filter((task) => task.status !== "done" && !!task.scheduledDate && dayKeyInZone(task.scheduledDate, zone) === key)
    .map((task) => task.id);
}

/**
 * The user's day a "yyyy-MM-dd" parameter names, as a calendar day; null for anything that is not a real
 * calendar day ("2024-13-40", "2024-02-30", "tomorrow").
 */
export function readPlanningDay(param: string | null | undefined): Date | null {
  return dayFromKey(param);
}
