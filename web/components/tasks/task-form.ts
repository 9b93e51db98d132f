import { format, isValid, parseISO } from "date-fns";
import { formatInTimeZone } from "date-fns-tz";

import type { IntegrationConnection } from "@/lib/types";
import type { CalendarEvent, Horizon, Tag, Task, TaskStatus, TaskUpdate } from "@/lib/types";
import { minutesBetween } from "@/lib/text";

// The task dialog's form as plain data: loaded from a task, turned into the update that
// "Save changes" sends. The component only holds it.

export const HORIZON_OPTIONS: readonly { value: Horizon; label: string }[] = [
  { value: "next_3_days", label: "Next 3 Days" },
  { value: "next_week", label: "Next 7 Days" },
  { value: "next_month", label: "Next Month" },
  { value: "next_quarter", label: "Next Quarter" },
  { value: "next_year", label: "Next Year" },
  { value: "no_date", label: "No Date" },
];

export const DURATION_OPTIONS: readonly { value: string; label: string }[] = [
  { value: "15", label: "15 min" },
  { value: "30", label: "30 min" },
  { value: "45", label: "45 min" },
  { value: "60", label: "1 hour" },
  { value: "90", label: "1.5 hours" },
  { value: "120", label: "2 hours" },
  { value: "180", label: "3 hours" },
  { value: "240", label: "4 hours" },
  { value: "480", label: "8 hours" },
];

export const DEFAULT_HORIZON: Horizon = "next_3_days";

export interface TaskForm {
  title: string;
  description: string;
  /** Minutes as text; the empty text when the user cleared it. */
  duration: string;
  done: boolean;
  tag: Tag | null;
  dateMode: boolean;
  /** The picked day, as a local date (midnight on the machine's calendar). */
  date: Date | undefined;
  horizon: Horizon;
}

const DAY_ONLY = /^\d{4}-\d{2}-\d{2}$/;

/**
 * The day a scheduled task sits on, as a local date: the "yyyy-MM-dd" of its scheduledDate
 * seen in the user's zone, the day the boards show it on. Reading it on the machine's clock
 * instead would move the task a day on an unchanged save from a machine west of the zone.
 */
export function scheduledDay(scheduledDate: string | null | undefined, zone: string): Date | undefined {
  if (!scheduledDate) return undefined;
  if (DAY_ONLY.test(scheduledDate)) return parseISO(scheduledDate);
  const instant = parseISO(scheduledDate);
  if (!isValid(instant)) return undefined;
  return parseISO(formatInTimeZone(instant, zone, "yyyy-MM-dd"));
}

/** The form of a task as the dialog opens on it; a dated task keeps the horizon it had before. */
export function loadTaskForm(task: Task, zone: string, previousHorizon: Horizon = DEFAULT_HORIZON): TaskForm {
  const date = scheduledDay(task.scheduledDate, zone);
  return {
    title: task.title ?? "",
    description: task.description ?? "",
    duration: String(task.duration || 30),
    done: task.status === "done",
    tag: task.tag ?? null,
    dateMode: date !== undefined,
    date,
    horizon: date !== undefined ? previousHorizon : (task.deadlineType ?? DEFAULT_HORIZON),
  };
}

/** Whether "Save changes" may send: a title with more than white space. */
export function canSave(form: Pick<TaskForm, "title">): boolean {
  return form.title.trim() !== "";
}

/** What "Save changes" sends for the form; null when the title is empty. */
export function buildTaskUpdate(form: TaskForm, task: Pick<Task, "id" | "status">): TaskUpdate | null {
  if (!canSave(form)) return null;
  const description = form.description.trim();
  const duration = form.duration.trim();
  const parsed = Number.parseInt(duration, 10);
  const status: TaskStatus | "" = form.done ? "done" : task.status;
  return {
    id: task.id,
    title: form.title.trim(),
    description: description === "" ? null : description,
    deadlineType: form.dateMode ? null : form.horizon,
    scheduledDate: form.dateMode && form.date ? format(form.date, "yyyy-MM-dd") : null,
    duration: duration === "" || Number.isNaN(parsed) ? null : parsed,
    status,
    tagId: form.tag?.id ?? null,
  };
}

/** Planned minutes of a task made from an event: 30 for an all-day event, else its whole minutes, at least 1. */
export function eventTaskDuration(event: Pick<CalendarEvent, "isAllDay" | "startTime" | "endTime">): number {
  if (event.isAllDay) return 30;
  return Math.max(1, minutesBetween(event.startTime, event.endTime));
}

function originOf(address: string | null | undefined): string | null {
  if (!address) return null;
  try {
    const url = new URL(address);
    return url.protocol === "http:" || url.protocol === "https:" ? url.origin : null;
  } catch {
    return null;
  }
}

/**
 * The connection an imported task was read through: among the provider's active
 * connections the one on the task's site (same origin as `externalUrl`), else the first.
 */
export function findTaskConnection(
  connections: readonly IntegrationConnection[] | undefined,
  provider: string,
  externalUrl: string | null | undefined,
): IntegrationConnection | null {
  const active = (connections ?? []).filter((c) => c.provider === provider && c.isActive);
  const taskOrigin = originOf(externalUrl);
  const onSite = taskOrigin === null ? undefined : active.find((c) => originOf(c.metadata?.siteUrl) === taskOrigin);
  return onSite ?? active[0] ?? null;
}
