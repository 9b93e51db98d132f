import { format, isValid, parseISO, startOfDay } from "date-fns";

import { isSameDayInZone } from "@/lib/dates/day";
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

/** When a task is due: its scheduled date, else the end of its deadline's horizon; null for neither. */
export function effectiveDate(task: Pick<Task, "scheduledDate" | "deadlineType" | "deadlineSetAt">): Date | null {
  return readDate(task.scheduledDate) ?? horizonEnd(task.deadlineType, task.deadlineSetAt);
}

export interface UpcomingOptions {
  /** The planned day's machine-local start. */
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
  const dayStart = startOfDay(day);
  const windowEnd = startOfDay(horizonEnd(horizon, dayStart.toISOString()) ?? dayStart);
  const kept: { task: Task; at: number; index: number }[] = [];
  tasks.forEach((task, index) => {
    if (task.status === "done" || task.type === "highlight") return;
    const scheduled = readDate(task.scheduledDate);
    if (hidePlanned && task.scheduledDate) return;
    const effective = effectiveDate(task);
    if (!effective) return;
    if (isSameDayInZone(effective, dayStart, zone)) return;
    if (scheduled && startOfDay(scheduled) < dayStart) return;
    const effectiveDay = startOfDay(effective);
    if (effectiveDay < dayStart || (effectiveDay > dayStart && effectiveDay <= windowEnd)) {
      kept.push({ task, at: effective.getTime(), index });
    }
  });
  return kept.sort((a, b) => a.at - b.at || a.index - b.index).map((entry) => entry.task);
}

/** The ids of the day's open tasks scheduled on its machine-local day, in list order: what a started day stores. */
export function dayTimeline(tasks: readonly Task[], day: Date): string[] {
  const key = format(day, "yyyy-MM-dd");
  return tasks
    .filter((task) => {
      if (task.status === "done") return false;
      const scheduled = readDate(task.scheduledDate);
      return scheduled !== null && format(scheduled, "yyyy-MM-dd") === key;
    })
    .map((task) => task.id);
}

/**
 * The day a "yyyy-MM-dd" parameter names, as its machine-local midnight; null for anything that is not a real
 * calendar day ("2024-13-40", "2024-02-30", "tomorrow").
 */
export function readPlanningDay(param: string | null | undefined): Date | null {
  if (!param || !/^\d{4}-\d{2}-\d{2}$/.test(param)) return null;
  const day = parseISO(param);
  return isValid(day) && format(day, "yyyy-MM-dd") === param ? startOfDay(day) : null;
}
