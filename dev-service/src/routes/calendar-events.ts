import type { Context } from "../server.ts";
import { errorReply, HttpError, json, type Router } from "../http.ts";
import type { CalendarEventRecord } from "../records.ts";
import { rangeBound } from "../days.ts";
import { bodyObject, bool, color, instant, nonEmptyText, nullable, queryParam, readFields, text } from "../fields.ts";
import { newId, settingsOf } from "../store.ts";
import { signedIn } from "./auth-guard.ts";
import { ownTask, presentTask } from "./tasks.ts";

/** An event as the pages read it, without its owner; `task` is embedded only where asked. */
export function presentEvent(event: CalendarEventRecord) {
  const { userId: _owner, calendarConnectionId: _calendar, ...rest } = event;
  return rest;
}

/**
 * Whether the user sees an event: the program's own always; an imported one while its calendar is
 * still connected and switched on.
 */
export function isShownEvent(context: Context, event: CalendarEventRecord): boolean {
  if (!event.calendarConnectionId) return true;
  const calendar = context.data.calendarConnections.find((c) => c.id === event.calendarConnectionId && c.userId === event.userId);
  return calendar !== undefined && calendar.isActive;
}

/** The task's own calendar events, for embedding in the task. */
export function eventsOfTask(context: Context, userId: string, taskId: string) {
  return context.data.calendarEvents
    .filter((e) => e.userId === userId && e.taskId === taskId && isShownEvent(context, e))
    .sort((a, b) => Date.parse(a.startTime) - Date.parse(b.startTime))
    .map(presentEvent);
}

/** The fields a page may set on an event; `id` names the event in a PATCH. */
const EVENT_FIELDS = {
  title: nonEmptyText,
  description: nullable(text),
  startTime: instant,
  endTime: instant,
  isAllDay: bool,
  taskId: nullable(text),
  color: nullable(color),
  isCompleted: bool,
};

function ownEvent(context: Context, userId: string, id: string): CalendarEventRecord {
  const event = context.data.calendarEvents.find((e) => e.id === id && e.userId === userId);
  if (!event) throw new HttpError(404, "Event not found");
  return event;
}

function presentWithTask(context: Context, userId: string, event: CalendarEventRecord) {
  const task = event.taskId ? context.data.tasks.find((t) => t.id === event.taskId && t.userId === userId) : undefined;
  return { ...presentEvent(event), task: task ? presentTask(context, task) : null };
}

export function registerCalendarEventRoutes(router: Router, context: Context) {
  // Every event that overlaps the range (both ends included), earliest first, each with its task.
  router.get("/api/calendar-events", signedIn(context, (req, userId) => {
    const zone = settingsOf(context.data, userId).timezone;
    const bounds: Record<"startDate" | "endDate", number | null> = { startDate: null, endDate: null };
    for (const name of ["startDate", "endDate"] as const) {
      const value = req.query.get(name);
      if (value === null) continue;
      const bound = rangeBound(value, name === "startDate" ? "start" : "end", zone);
      if (bound === null) return errorReply(400, `Invalid ${name}: expected an ISO-8601 instant or a yyyy-MM-dd day`);
      bounds[name] = bound;
    }
    const events = context.data.calendarEvents
      .filter((e) => e.userId === userId && isShownEvent(context, e))
      .filter((e) => bounds.startDate === null || Date.parse(e.endTime) >= bounds.startDate)
      .filter((e) => bounds.endDate === null || Date.parse(e.startTime) <= bounds.endDate)
      .sort((a, b) => Date.parse(a.startTime) - Date.parse(b.startTime));
    return json(events.map((e) => presentWithTask(context, userId, e)));
  }));

  // The program's own event, on a task's behalf or alone.
  router.post("/api/calendar-events", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), EVENT_FIELDS, ["title", "startTime", "endTime"]);
    if (fields.taskId) ownTask(context, userId, fields.taskId);
    if (Date.parse(fields.endTime!) < Date.parse(fields.startTime!)) throw new HttpError(400, "endTime is before startTime");
    const event: CalendarEventRecord = {
      id: newId("event"), userId, title: fields.title!, description: fields.description ?? null,
      startTime: fields.startTime!, endTime: fields.endTime!, isAllDay: fields.isAllDay ?? false, taskId: fields.taskId ?? null,
      externalId: null, externalRecurringId: null, source: "quorvel", color: fields.color ?? null,
      isTimeTracking: false, isCompleted: fields.isCompleted ?? false,
    };
    context.data.calendarEvents.push(event);
    return json(presentWithTask(context, userId, event), 201);
  }));

  // Moves, resizes, renames or links an event (an imported one too: "Add to Tasks" links it).
  router.patch("/api/calendar-events", signedIn(context, (req, userId) => {
    const body = bodyObject(req);
    const { id, ...changes } = body;
    if (typeof id !== "string" || id === "") throw new HttpError(400, "id is required");
    const event = ownEvent(context, userId, id);
    const fields = readFields(changes, EVENT_FIELDS);
    if (fields.taskId) ownTask(context, userId, fields.taskId);
    const start = fields.startTime ?? event.startTime;
    const end = fields.endTime ?? event.endTime;
    if (Date.parse(end) < Date.parse(start)) throw new HttpError(400, "endTime is before startTime");
    Object.assign(event, fields);
    return json(presentWithTask(context, userId, event));
  }));

  router.delete("/api/calendar-events", signedIn(context, (req, userId) => {
    const event = ownEvent(context, userId, queryParam(req, "id"));
    context.data.calendarEvents = context.data.calendarEvents.filter((e) => e !== event);
    return json({ success: true });
  }));
}
