import type { Context } from "../server.ts";
import { HttpError, json, type Router } from "../http.ts";
import type { DeadlineType, TaskRecord } from "../records.ts";
import { scheduledInstant, todayStart, zoneDayOf, zoneDayStart } from "../days.ts";
import {
  bodyObject, day, listOf, nonEmptyText, nullable, oneOf, queryParam, readFields, text, wholeNumber, type Reader,
} from "../fields.ts";
import { importChannel, syncBack, type ExternalSyncResult } from "../integrations/sync.ts";
import { materializeSeries } from "../series.ts";
import { newId, settingsOf } from "../store.ts";
import { signedIn } from "./auth-guard.ts";
import { eventsOfTask } from "./calendar-events.ts";

/** A tag without its owner, as it is embedded in the records the pages read. */
export function presentTagFlat<T extends { userId: string }>(tag: T) {
  const { userId: _owner, ...rest } = tag;
  return rest;
}

/** A task as the pages read it: the owner left out, the tag and its own calendar events embedded. */
export function presentTask(context: Context, task: TaskRecord) {
  const { userId: _owner, ...rest } = task;
  const tag = context.data.tags.find((t) => t.id === task.tagId && t.userId === task.userId);
  return { ...rest, tag: tag ? presentTagFlat(tag) : null, calendarEvents: eventsOfTask(context, task.userId, task.id) };
}

export function ownTask(context: Context, userId: string, id: string): TaskRecord {
  const task = context.data.tasks.find((t) => t.id === id && t.userId === userId);
  if (!task) throw new HttpError(404, "Task not found");
  return task;
}

function checkTag(context: Context, userId: string, tagId: string | null | undefined) {
  if (tagId && !context.data.tags.some((t) => t.id === tagId && t.userId === userId)) throw new HttpError(400, "Unknown tagId");
}

const HORIZONS: DeadlineType[] = ["next_3_days", "next_week", "next_month", "next_quarter", "next_year", "no_date"];

/** The fields of `TaskCreate`; a PATCH takes the same ones (all optional), `status` "" and `deleteEventIds`. */
const TASK_FIELDS = {
  title: nonEmptyText,
  description: nullable(text),
  deadlineType: nullable(oneOf(...HORIZONS)),
  // Checked against the user's zone by the route: an instant, a zone day start or a "yyyy-MM-dd" day.
  scheduledDate: nullable(text),
  duration: nullable(wholeNumber(1, 7 * 24 * 60)),
  tagId: nullable(text),
  status: oneOf("backlog", "planned", "done"),
  type: oneOf("normal", "highlight"),
  externalSource: nullable(oneOf("jira", "notion")),
  externalKey: nullable(text),
  externalUrl: nullable(text),
  externalConfigId: nullable(text),
};

const UPDATE_FIELDS = {
  ...TASK_FIELDS,
  status: oneOf("backlog", "planned", "done", "") as Reader<"backlog" | "planned" | "done" | "">,
  deleteEventIds: listOf(text),
};

function readScheduled(context: Context, userId: string, value: string | null | undefined): string | null | undefined {
  if (value === undefined || value === null) return value;
  const stored = scheduledInstant(value, settingsOf(context.data, userId).timezone);
  if (stored === null) throw new HttpError(400, "Invalid scheduledDate: expected an ISO-8601 instant with its zone or a yyyy-MM-dd day");
  return stored;
}

/** An open task is "planned" while it has a day and "backlog" without one; "done" stays until the status is changed. */
const openStatus = (task: Pick<TaskRecord, "scheduledDate">) => (task.scheduledDate ? "planned" : "backlog");

/** A day has one Highlight: a task that becomes it turns the day's former one into a normal task. */
function keepOneHighlight(context: Context, userId: string, highlight: TaskRecord) {
  if (highlight.type !== "highlight" || !highlight.scheduledDate) return;
  const zone = settingsOf(context.data, userId).timezone;
  const day = zoneDayOf(Date.parse(highlight.scheduledDate), zone);
  for (const task of context.data.tasks) {
    if (task === highlight || task.userId !== userId || task.type !== "highlight" || !task.scheduledDate) continue;
    if (zoneDayOf(Date.parse(task.scheduledDate), zone) === day) task.type = "normal";
  }
}

/** The imported task of an outside item, if the user already has one. */
export function importedTask(context: Context, userId: string, source: string, key: string): TaskRecord | undefined {
  return context.data.tasks.find((t) => t.userId === userId && t.externalSource === source && t.externalKey === key);
}

function createTask(context: Context, userId: string, body: Record<string, unknown>) {
  const fields = readFields(body, TASK_FIELDS, ["title"]);
  const scheduledDate = readScheduled(context, userId, fields.scheduledDate) ?? null;
  checkTag(context, userId, fields.tagId);
  if (fields.externalSource && !fields.externalKey) throw new HttpError(400, "externalKey is required with externalSource");

  if (fields.externalSource && fields.externalKey) {
    const existing = importedTask(context, userId, fields.externalSource, fields.externalKey);
    // 409 and not 401: the desktop build answers a 401 with a token refresh.
    if (existing) {
      throw new HttpError(409, "already_imported", { error: "already_imported", task: presentTask(context, existing) });
    }
  }

  const now = new Date().toISOString();
  const task: TaskRecord = {
    id: newId("task"), userId, title: fields.title!.trim(), description: fields.description ?? null,
    type: fields.type ?? "normal", scheduledDate, deadlineType: fields.deadlineType ?? null,
    deadlineSetAt: fields.deadlineType ? now : null, duration: fields.duration ?? 30,
    tagId: fields.tagId ?? null, createdAt: now, updatedAt: now, status: "backlog", completedAt: null,
    trackedSeconds: 0, rollupCount: 0, seriesId: null,
    externalSource: fields.externalSource ?? null, externalKey: fields.externalKey ?? null,
    externalUrl: fields.externalUrl ?? null, externalConfigId: fields.externalConfigId ?? null, externalSyncError: null,
  };
  task.status = fields.status === "done" ? "done" : openStatus(task);
  if (task.status === "done") task.completedAt = now;
  // An import without a channel gets the one its project or table maps to.
  if (task.externalSource && fields.tagId === undefined) task.tagId = importChannel(context, userId, task);
  context.data.tasks.push(task);
  keepOneHighlight(context, userId, task);
  return task;
}

function updateTask(context: Context, userId: string, body: Record<string, unknown>) {
  const { id, ...changes } = body;
  if (typeof id !== "string" || id === "") throw new HttpError(400, "id is required");
  const task = ownTask(context, userId, id);
  const fields = readFields(changes, UPDATE_FIELDS);
  checkTag(context, userId, fields.tagId);
  const scheduledDate = readScheduled(context, userId, fields.scheduledDate);
  const ownEvents = new Set(eventsOfTask(context, userId, task.id).map((e) => e.id));
  for (const eventId of fields.deleteEventIds ?? []) {
    if (!ownEvents.has(eventId)) throw new HttpError(400, `deleteEventIds: ${eventId} is not an event of the task`);
  }

  const now = new Date().toISOString();
  const { status, deleteEventIds, scheduledDate: _scheduled, deadlineType, ...rest } = fields;
  Object.assign(task, rest);
  if (rest.title !== undefined) task.title = rest.title.trim();
  if (scheduledDate !== undefined) task.scheduledDate = scheduledDate;
  if (deadlineType !== undefined) {
    // The horizon runs from when it was chosen: choosing the same one again does not restart it.
    if (deadlineType === null) task.deadlineSetAt = null;
    else if (deadlineType !== task.deadlineType || !task.deadlineSetAt) task.deadlineSetAt = now;
    task.deadlineType = deadlineType;
  }
  if (status === "done") {
    task.status = "done";
    task.completedAt ??= now;
  } else if (status !== undefined) {
    // "" un-completes; "backlog" and "planned" follow the task's day.
    task.status = openStatus(task);
    task.completedAt = null;
  } else if (task.status !== "done") {
    task.status = openStatus(task);
  }
  task.updatedAt = now;
  if (rest.type !== undefined || scheduledDate !== undefined) keepOneHighlight(context, userId, task);
  if (deleteEventIds?.length) {
    const doomed = new Set(deleteEventIds);
    context.data.calendarEvents = context.data.calendarEvents.filter((e) => !doomed.has(e.id));
  }
  // Completion is what is written back to an outside tool.
  const externalSync: ExternalSyncResult = status !== undefined
    ? syncBack(context, userId, task)
    : { status: "skipped", message: "Nothing to sync" };
  return { task, externalSync };
}

/**
 * Moves the listed open tasks to a day (the target, or tomorrow in the user's zone) and
 * counts one more roll-over for each. Done tasks stay where they are.
 */
function rollover(context: Context, userId: string, taskIds: string[], targetDay: string | undefined) {
  const zone = settingsOf(context.data, userId).timezone;
  const target = targetDay ? zoneDayStart(targetDay, zone) : todayStart(zone, Date.now(), 1);
  const tasks = taskIds.map((id) => ownTask(context, userId, id));
  const now = new Date().toISOString();
  let count = 0;
  for (const task of new Set(tasks)) {
    if (task.status === "done") continue;
    task.scheduledDate = new Date(target).toISOString();
    task.status = "planned";
    task.rollupCount += 1;
    task.updatedAt = now;
    count += 1;
  }
  return count;
}

/**
 * Open tasks scheduled before today (in the user's zone) move to today, one more roll-over
 * each; occurrences of a series stay on their own day. Then the series' coming
 * occurrences get their tasks.
 */
function autoRollover(context: Context, userId: string) {
  const zone = settingsOf(context.data, userId).timezone;
  const today = todayStart(zone);
  const now = new Date().toISOString();
  let count = 0;
  for (const task of context.data.tasks) {
    if (task.userId !== userId || task.status === "done" || task.seriesId || !task.scheduledDate) continue;
    if (Date.parse(task.scheduledDate) >= today) continue;
    task.scheduledDate = new Date(today).toISOString();
    task.rollupCount += 1;
    task.updatedAt = now;
    count += 1;
  }
  const materializedCount = materializeSeries(context, userId).length;
  return { count, materializedCount };
}

export function registerTaskRoutes(router: Router, context: Context) {
  router.get("/api/tasks", signedIn(context, (_req, userId) =>
    json(context.data.tasks.filter((t) => t.userId === userId).map((t) => presentTask(context, t)))));

  // A new task, or the import of an outside item (409 "already_imported" with the task when it is one already).
  router.post("/api/tasks", signedIn(context, (req, userId) =>
    json(presentTask(context, createTask(context, userId, bodyObject(req))), 201)));

  router.patch("/api/tasks", signedIn(context, (req, userId) => {
    const { task, externalSync } = updateTask(context, userId, bodyObject(req));
    return json({ ...presentTask(context, task), externalSync });
  }));

  // The task's events go with it when deleteEvents is "true"; otherwise they stay, unlinked.
  router.delete("/api/tasks", signedIn(context, (req, userId) => {
    const task = ownTask(context, userId, queryParam(req, "id"));
    const withEvents = req.query.get("deleteEvents") === "true";
    context.data.tasks = context.data.tasks.filter((t) => t !== task);
    context.data.calendarEvents = context.data.calendarEvents.flatMap((e) => {
      if (e.userId !== userId || e.taskId !== task.id) return [e];
      return withEvents ? [] : [{ ...e, taskId: null }];
    });
    return json({ success: true });
  }));

  router.post("/api/tasks/rollover", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), { taskIds: listOf(text), targetDate: day }, ["taskIds"]);
    if (fields.taskIds!.length === 0) throw new HttpError(400, "taskIds is empty");
    return json({ count: rollover(context, userId, fields.taskIds!, fields.targetDate) });
  }));

  router.post("/api/tasks/auto-rollover", signedIn(context, (_req, userId) => json(autoRollover(context, userId))));

  // Writes an imported task's state to its outside tool again.
  router.post("/api/tasks/external-sync", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), { taskId: nonEmptyText }, ["taskId"]);
    const task = ownTask(context, userId, fields.taskId!);
    const externalSync = syncBack(context, userId, task);
    return json({ task: presentTask(context, task), externalSync });
  }));
}
