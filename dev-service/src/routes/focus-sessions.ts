import type { Context } from "../server.ts";
import { HttpError, json, type Router } from "../http.ts";
import type { FocusSessionRecord } from "../records.ts";
import { bodyObject, instant, nonEmptyText, readFields, wholeNumber } from "../fields.ts";
import { syncBack } from "../integrations/sync.ts";
import { newId } from "../store.ts";
import { signedIn } from "./auth-guard.ts";
import { ownTask } from "./tasks.ts";

/** The most tracked time one task can hold: ten thousand hours. */
const MAX_TRACKED_SECONDS = 10_000 * 3600;

function present(session: FocusSessionRecord) {
  const { userId: _owner, endedAt: _ended, ...rest } = session;
  return rest;
}

function runningOf(context: Context, userId: string): FocusSessionRecord | undefined {
  return context.data.focusSessions
    .filter((s) => s.userId === userId && s.endedAt === null)
    .sort((a, b) => Date.parse(b.startedAt) - Date.parse(a.startedAt))[0];
}

function ownSession(context: Context, userId: string, id: string): FocusSessionRecord {
  const session = context.data.focusSessions.find((s) => s.id === id && s.userId === userId);
  if (!session) throw new HttpError(404, "Focus session not found");
  return session;
}

/** The seconds a task had tracked (0 when the task is gone). */
function trackedOf(context: Context, userId: string, taskId: string): number {
  return context.data.tasks.find((t) => t.id === taskId && t.userId === userId)?.trackedSeconds ?? 0;
}

/**
 * Ends a running session at `endedAt` (never before its start, never after now) and adds
 * its whole seconds to its task. Answers the task, for the write-back to its outside tool.
 */
function end(context: Context, session: FocusSessionRecord, endedAt: number) {
  const start = Date.parse(session.startedAt);
  const end = Math.min(Date.now(), Math.max(start, endedAt));
  session.endedAt = new Date(end).toISOString();
  const task = context.data.tasks.find((t) => t.id === session.taskId && t.userId === session.userId);
  if (!task) return null;
  task.trackedSeconds = Math.min(MAX_TRACKED_SECONDS, task.trackedSeconds + Math.floor((end - start) / 1000));
  task.updatedAt = new Date().toISOString();
  return task;
}

const START_FIELDS = { taskId: nonEmptyText, startedAt: instant };
const STOP_FIELDS = { sessionId: nonEmptyText, endedAt: instant };
const ADJUST_FIELDS = { taskId: nonEmptyText, totalSeconds: wholeNumber(0, MAX_TRACKED_SECONDS) };
const HEARTBEAT_FIELDS = { sessionId: nonEmptyText };

export function registerFocusSessionRoutes(router: Router, context: Context) {
  // The running session with the seconds its task had tracked before it. The pages send
  // the id of the session they last saw as knownSessionId; the answer does not depend on it.
  router.get("/api/focus-sessions/active", signedIn(context, (_req, userId) => {
    const running = runningOf(context, userId);
    if (!running) return json({ session: null, trackedSeconds: 0 });
    return json({ session: present(running), trackedSeconds: trackedOf(context, userId, running.taskId) });
  }));

  // One session runs at a time: starting ends the running one (on any task) now.
  router.post("/api/focus-sessions/start", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), START_FIELDS, ["taskId"]);
    const task = ownTask(context, userId, fields.taskId!);
    if (task.status === "done") throw new HttpError(409, "The task is done");
    const now = Date.now();
    // A page's clock may run ahead of the service's: a start is never later than now.
    const startedAt = fields.startedAt === undefined ? now : Math.min(now, Date.parse(fields.startedAt));
    const running = runningOf(context, userId);
    if (running) end(context, running, now);
    const session: FocusSessionRecord = {
      id: newId("focus"), userId, taskId: task.id, startedAt: new Date(startedAt).toISOString(),
      calendarEventId: null, endedAt: null,
    };
    context.data.focusSessions.push(session);
    return json({ session: present(session), trackedSeconds: task.trackedSeconds });
  }));

  // {} ends the running session now; {sessionId, endedAt} ends that one at that instant.
  // With nothing to end the answer still carries the task's real total, so a page that
  // missed the end never shows 0 for it.
  router.post("/api/focus-sessions/stop", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), STOP_FIELDS);
    if ((fields.sessionId === undefined) !== (fields.endedAt === undefined)) {
      throw new HttpError(400, "sessionId and endedAt go together");
    }
    const session = fields.sessionId !== undefined
      ? ownSession(context, userId, fields.sessionId)
      : runningOf(context, userId)
        ?? context.data.focusSessions
          .filter((s) => s.userId === userId)
          .sort((a, b) => Date.parse(b.endedAt ?? b.startedAt) - Date.parse(a.endedAt ?? a.startedAt))[0];
    if (!session) return json({ trackedSeconds: 0 });
    if (session.endedAt !== null) return json({ trackedSeconds: trackedOf(context, userId, session.taskId) });
    const task = end(context, session, fields.endedAt === undefined ? Date.now() : Date.parse(fields.endedAt));
    if (!task) return json({ trackedSeconds: 0 });
    return json({ trackedSeconds: task.trackedSeconds, externalSync: syncBack(context, userId, task) });
  }));

  // Sets the task's total; a session running on it counts afresh from now.
  router.post("/api/focus-sessions/adjust", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), ADJUST_FIELDS, ["taskId", "totalSeconds"]);
    const task = ownTask(context, userId, fields.taskId!);
    task.trackedSeconds = fields.totalSeconds!;
    task.updatedAt = new Date().toISOString();
    const running = runningOf(context, userId);
    const externalSync = syncBack(context, userId, task);
    if (running?.taskId !== task.id) return json({ session: null, trackedSeconds: task.trackedSeconds, externalSync });
    running.startedAt = new Date().toISOString();
    return json({ session: present(running), trackedSeconds: task.trackedSeconds, externalSync });
  }));

  // The page's sign of life for its running session: 404 for a session the user never
  // had, 409 for one that has ended (the page then reads the active focus again).
  router.post("/api/focus-sessions/heartbeat", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), HEARTBEAT_FIELDS, ["sessionId"]);
    const session = ownSession(context, userId, fields.sessionId!);
    if (session.endedAt !== null) throw new HttpError(409, "Focus session has ended");
    return json({ session: present(session), trackedSeconds: trackedOf(context, userId, session.taskId), calendarExtended: false });
  }));
}
