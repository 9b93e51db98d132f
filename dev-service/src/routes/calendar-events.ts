import type { Context } from "../server.ts";
import { errorReply, json, type Router } from "../http.ts";
import type { CalendarEventRecord } from "../records.ts";
import { settingsOf } from "../store.ts";
import { signedIn } from "./auth-guard.ts";
import { presentTask } from "./tasks.ts";

/** An event as the pages read it, without its owner; `task` is embedded only where asked. */
export function presentEvent(event: CalendarEventRecord) {
  const { userId: _owner, ...rest } = event;
  return rest;
}

/** The task's own calendar events, for embedding in the task. */
export function eventsOfTask(context: Context, userId: string, taskId: string) {
  return context.data.calendarEvents
    .filter((e) => e.userId === userId && e.taskId === taskId)
    .sort((a, b) => Date.parse(a.startTime) - Date.parse(b.startTime))
    .map(presentEvent);
}

/** A "yyyy-MM-dd" text of a real calendar day as [year, month, day]; null otherwise. */
export function parseDay(text: string): [number, number, number] | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const check = new Date(Date.UTC(year, month - 1, day));
  const real = check.getUTCFullYear() === year && check.getUTCMonth() === month - 1 && check.getUTCDate() === day;
  return real ? [year, month, day] : null;
}

const ISO_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?$/;

/** How far the zone's wall clock is ahead of UTC at an instant, in milliseconds. */
function zoneOffsetMs(instant: number, zone: string): number {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit",
    hour: "2-digit", minute: "2-digit", second: "2-digit",
  }).formatToParts(new Date(instant));
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value);
  const wall = Date.UTC(part("year"), part("month") - 1, part("day"), part("hour"), part("minute"), part("second"));
  return wall - Math.floor(instant / 1000) * 1000;
}

/** The instant at which the zone's calendar day starts; the second guess settles a change of offset. */
function startOfZoneDay(year: number, month: number, day: number, zone: string): number {
  const wallMidnight = Date.UTC(year, month - 1, day);
  const first = wallMidnight - zoneOffsetMs(wallMidnight, zone);
  return wallMidnight - zoneOffsetMs(first, zone);
}

/**
 * A range bound: an instant, or a "yyyy-MM-dd" day read in the user's zone (its first
 * moment for a start, its last for an end). Null when the text is neither.
 */
export function rangeBound(text: string, edge: "start" | "end", zone: string): number | null {
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) {
    const day = parseDay(text);
    if (!day) return null;
    const [year, month, date] = day;
    return edge === "start" ? startOfZoneDay(year, month, date, zone) : startOfZoneDay(year, month, date + 1, zone) - 1;
  }
  if (!ISO_INSTANT.test(text)) return null;
  const instant = Date.parse(text);
  return Number.isNaN(instant) ? null : instant;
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
      .filter((e) => e.userId === userId)
      .filter((e) => bounds.startDate === null || Date.parse(e.endTime) >= bounds.startDate)
      .filter((e) => bounds.endDate === null || Date.parse(e.startTime) <= bounds.endDate)
      .sort((a, b) => Date.parse(a.startTime) - Date.parse(b.startTime));
    return json(events.map((e) => {
      const task = e.taskId ? context.data.tasks.find((t) => t.id === e.taskId && t.userId === userId) : undefined;
      return { ...presentEvent(e), task: task ? presentTask(context, task) : null };
    }));
  }));
}
