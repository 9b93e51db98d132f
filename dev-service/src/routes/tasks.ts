import type { Context } from "../server.ts";
import { json, type Router } from "../http.ts";
import type { TaskRecord } from "../records.ts";
import { signedIn } from "./auth-guard.ts";
import { eventsOfTask } from "./calendar-events.ts";

/** A task as the pages read it: the owner left out, the tag and its own calendar events embedded. */
export function presentTask(context: Context, task: TaskRecord) {
  const { userId: _owner, ...rest } = task;
  const tag = context.data.tags.find((t) => t.id === task.tagId && t.userId === task.userId);
  return { ...rest, tag: tag ? presentTagFlat(tag) : null, calendarEvents: eventsOfTask(context, task.userId, task.id) };
}

function presentTagFlat<T extends { userId: string }>(tag: T) {
  const { userId: _owner, ...rest } = tag;
  return rest;
}

export function registerTaskRoutes(router: Router, context: Context) {
  router.get("/api/tasks", signedIn(context, (_req, userId) =>
    json(context.data.tasks.filter((t) => t.userId === userId).map((t) => presentTask(context, t)))));
}
