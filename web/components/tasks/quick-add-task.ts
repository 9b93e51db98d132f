import { dayFromKey, dayKey, dayStartInZone, todayKeyInZone } from "@/lib/dates/day";

import { deadlineBucketLabels } from "@/lib/tasks/rules";
import type { Horizon, Tag, TaskCreate } from "@/lib/types";

// What quick add builds and what its two windows say to each other. The panel
// has no dashboard: it sends the new task to the main window ("create-task"),
// which creates it and answers ("task-created").

export const HORIZONS: readonly Horizon[] = ["next_3_days", "next_week", "next_month", "next_quarter", "next_year", "no_date"];
export const HORIZON_LABELS: Readonly<Record<Horizon, string>> = deadlineBucketLabels;

// The same durations as the task dialog.
export { DURATION_OPTIONS } from "./task-form";

/** How long the panel waits for the main window's answer before it gives up (keeping what was typed). */
export const MAIN_WINDOW_ANSWER_TIMEOUT_MS = 15_000;

export const FAILED_TO_CREATE = "Failed to create task";
export const MAIN_WINDOW_SILENT =
  "The main window did not answer: make sure Quorvel is open and signed in, then try again";
export const MAIN_WINDOW_SIGNED_OUT = "Quorvel's main window is signed out: sign in there, then try again";

export interface QuickAddForm {
  title: string;
  horizon: Horizon;
  dateMode: boolean;
  pickedDate: Date | null;
  /** Minutes, as the select holds them. */
  duration: string;
  detailsOpen: boolean;
  /** The editor's HTML. */
  description: string;
  tag: Tag | null;
}

export const EMPTY_FORM: QuickAddForm = {
  title: "",
  horizon: "next_3_days",
  dateMode: false,
  pickedDate: null,
  duration: "30",
  detailsOpen: false,
  description: "",
  tag: null,
};

/** The "yyyy-MM-dd" of a picked calendar day: the day the user picked, as a day, never an instant. */
export function dayText(date: Date): string {
  return dayKey(date);
}

// The editor answers an empty paragraph for an empty text.
function descriptionText(html: string): string | null {
  const trimmed = html.trim();
  if (trimmed === "" || /^(<p>\s*<\/p>)+$/.test(trimmed)) return null;
  return trimmed;
}

/**
 * The new task of the form: plain, or in the focus form (scheduled on the user's today, no
 * description, no horizon). Its day is a "yyyy-MM-dd" text, as the panel hands it to the
 * main window; `forService` turns it into what is posted.
 */
export function buildNewTask(form: QuickAddForm, focusForm: boolean, zone: string, now: Date = new Date()): TaskCreate {
  const task: TaskCreate = { title: form.title.trim() };
  if (focusForm) {
    task.scheduledDate = todayKeyInZone(zone, now);
  } else {
    const description = descriptionText(form.description);
    if (description !== null) task.description = description;
    if (!form.dateMode) task.deadlineType = form.horizon;
    else if (form.pickedDate) task.scheduledDate = dayText(form.pickedDate);
  }
  task.duration = Number.parseInt(form.duration, 10);
  task.tagId = form.tag?.id ?? null;
  return task;
}

/**
 * The task as it is posted: a "yyyy-MM-dd" day becomes the start of that day in the user's
 * zone, written with its offset, so that the service stores the user's day whatever zone
 * it would read a bare day in.
 */
export function forService(task: TaskCreate, zone: string): TaskCreate {
  if (typeof task.scheduledDate !== "string" || !isDayText(task.scheduledDate)) return task;
  return { ...task, scheduledDate: dayStartInZone(task.scheduledDate, zone) };
}

/** The default context: the first top-level tag marked as default. */
export function defaultContext(tags: readonly Tag[] | undefined): Tag | null {
  return tags?.find((tag) => !tag.parentId && tag.isDefault) ?? null;
}

export type CreateTaskPayload = TaskCreate & { startFocus: boolean };

export type TaskCreatedPayload = { success: true } | { success: false; error: string };

/** "yyyy-MM-dd" of a real calendar day. */
export function isDayText(value: unknown): value is string {
  return typeof value === "string" && dayFromKey(value) !== null;
}

function isHorizon(value: unknown): value is Horizon {
  return typeof value === "string" && (HORIZONS as readonly string[]).includes(value);
}

/**
 * Reads a "create-task" payload as the main window receives it: the task to create and
 * whether to focus it, or why it cannot be created. Fields other than the known ones are
 * dropped; `scheduledDate` stays the "yyyy-MM-dd" text it came as.
 */
export function readCreateTaskPayload(payload: unknown): { task: TaskCreate; startFocus: boolean } | { error: string } {
  const invalid = (why: string) => ({ error: `Invalid task: ${why}` });
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return invalid("not an object");
  const fields = payload as Record<string, unknown>;
  const { title, description, deadlineType, scheduledDate, duration, tagId, startFocus } = fields;

  if (typeof title !== "string" || title.trim() === "") return invalid("the title is empty");
  if (description !== undefined && description !== null && typeof description !== "string") {
    return invalid("the description is not a text");
  }
  if (deadlineType !== undefined && deadlineType !== null && !isHorizon(deadlineType)) {
    return invalid("the horizon is unknown");
  }
  if (scheduledDate !== undefined && scheduledDate !== null && !isDayText(scheduledDate)) {
    return invalid('the day is not "yyyy-MM-dd"');
  }
  if (typeof duration !== "number" || !Number.isSafeInteger(duration) || duration <= 0) {
    return invalid("the duration is not a whole number of minutes");
  }
  if (tagId !== undefined && tagId !== null && typeof tagId !== "string") return invalid("the tag id is not a text");
  if (startFocus !== undefined && typeof startFocus !== "boolean") return invalid("startFocus is not a boolean");

  const task: TaskCreate = { title: title.trim(), duration, tagId: (tagId as string | null | undefined) ?? null };
  if (typeof description === "string") task.description = description;
  if (deadlineType) task.deadlineType = deadlineType;
  if (scheduledDate) task.scheduledDate = scheduledDate;
  return { task, startFocus: startFocus === true };
}

/** Reads a "task-created" payload; null for anything that is not one. */
export function readTaskCreatedPayload(payload: unknown): TaskCreatedPayload | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { success, error } = payload as { success?: unknown; error?: unknown };
  if (success === true) return { success: true };
  if (success === false) return { success: false, error: typeof error === "string" && error !== "" ? error : FAILED_TO_CREATE };
  return null;
}

/** The answer's error text: the error's message, or the fixed text when it has none. */
export function failureText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error !== "") return error;
  return FAILED_TO_CREATE;
}
