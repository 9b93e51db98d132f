import { dayFromKey, dayInZone, dayStartInZone } from "@/lib/dates/day";

import { isBlankNotes } from "@/components/focus/focus-texts";
import type { IntegrationConnection } from "@/lib/types";
import type { CalendarEvent, Horizon, Tag, Task, TaskStatus, TaskUpdate } from "@/lib/types";
import { changedFields } from "@/lib/changed-fields";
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
  /** The picked day of the user, as a calendar day. */
  date: Date | undefined;
  horizon: Horizon;
}

/**
 * The day a scheduled task sits on, as a calendar day: the "yyyy-MM-dd" of its scheduledDate
 * seen in the user's zone, the day the boards show it on. Reading it on the machine's clock
 * instead would move the task a day on an unchanged save from a machine in another zone.
 */
export function scheduledDay(scheduledDate: string | null | undefined, zone: string): Date | undefined {
  if (!scheduledDate) return undefined;
  return dayFromKey(scheduledDate) ?? dayInZone(scheduledDate, zone) ?? undefined;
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

/**
 * What "Save changes" sends for the form; null when the title is empty. A picked day is
 * sent as its start in the user's zone, so the service stores the day the user picked.
 */
export function buildTaskUpdate(form: TaskForm, task: Pick<Task, "id" | "status">, zone: string): TaskUpdate | null {
  if (!canSave(form)) return null;
  const description = form.description.trim();
  const duration = form.duration.trim();
  const parsed = Number.parseInt(duration, 10);
  const status: TaskStatus | "" = form.done ? "done" : task.status;
  return {
    id: task.id,
    title: form.title.trim(),
    // The editor's empty document is "<p></p>": a text typed and erased is no description.
    description: isBlankNotes(description) ? null : description,
    deadlineType: form.dateMode ? null : form.horizon,
    scheduledDate: form.dateMode && form.date ? dayStartInZone(form.date, zone) : null,
    duration: duration === "" || Number.isNaN(parsed) ? null : parsed,
    status,
    tagId: form.tag?.id ?? null,
  };
}

/**
 * What "Save changes" sends: the task's id and only the fields whose value differs from the
 * form as it was loaded, so that a window showing a stale copy never writes back what the user
 * did not change. Null when the title is empty.
 */
export function changedTaskFields(form: TaskForm, loaded: TaskForm, task: Pick<Task, "id" | "status">, zone: string): TaskUpdate | null {
  const now = buildTaskUpdate(form, task, zone);
  const before = buildTaskUpdate({ ...loaded, title: loaded.title.trim() === "" ? "-" : loaded.title }, task, zone);
  if (!now || !before) return now;
  return { ...changedFields(now, before), id: task.id };
}

const sameDay = (a: Date | undefined, b: Date | undefined) => (a && b ? a.getTime() === b.getTime() : a === b);

const FIELD_SAME: { [K in keyof TaskForm]?: (a: TaskForm[K], b: TaskForm[K]) => boolean } = {
  tag: (a, b) => (a?.id ?? null) === (b?.id ?? null),
  date: sameDay,
};

function sameField<K extends keyof TaskForm>(key: K, a: TaskForm[K], b: TaskForm[K]): boolean {
  const same = FIELD_SAME[key] as ((x: TaskForm[K], y: TaskForm[K]) => boolean) | undefined;
  return same ? same(a, b) : a === b;
}

/**
 * The form after the record was refetched underneath it (another window saved it): every field
 * the user has not touched since it was loaded takes the record's new value; a touched one keeps
 * the user's. The day, the "Set date" mode and the horizon move together.
 */
export function rebaseTaskForm(form: TaskForm, loaded: TaskForm, fresh: TaskForm): TaskForm {
  const next = { ...form };
  const untouched = <K extends keyof TaskForm>(key: K) => sameField(key, form[key], loaded[key]);
  for (const key of ["title", "description", "duration", "done", "tag"] as const) {
    if (untouched(key)) (next as Record<string, unknown>)[key] = fresh[key];
  }
  if (untouched("dateMode") && untouched("date") && untouched("horizon")) {
    next.dateMode = fresh.dateMode;
    next.date = fresh.date;
    next.horizon = fresh.horizon;
  }
  return next;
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
