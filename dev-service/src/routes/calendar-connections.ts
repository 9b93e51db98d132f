import type { Context } from "../server.ts";
import { errorReply, json, type Request, type Router } from "../http.ts";
import type { CalendarConnectionRecord } from "../records.ts";
import { settingsOf } from "../store.ts";
import { signedIn } from "./auth-guard.ts";
import { rangeBound } from "../days.ts";

// The user's calendar connections (one per calendar of a connected Google
// account) and the calendar sync. Connecting an account is in
// auth-google-calendar.ts.

export function presentConnection(connection: CalendarConnectionRecord) {
  const { userId: _owner, ...rest } = connection;
  return rest;
}

const connectionsOf = (context: Context, userId: string) =>
  context.data.calendarConnections.filter((c) => c.userId === userId);

const CHANGEABLE = new Set(["isActive", "isExportTarget"]);

/** The changes of a PATCH body, or the reason it is refused. */
function connectionChanges(body: unknown): { id: string; isActive?: boolean; isExportTarget?: true } | string {
  if (!body || typeof body !== "object" || Array.isArray(body)) return "Expected an object with id and the changed fields";
  const { id, ...changes } = body as Record<string, unknown>;
  if (typeof id !== "string" || !id) return "id is required";
  const names = Object.keys(changes);
  if (names.length === 0) return "Nothing to change: send isActive or isExportTarget";
  const unknown = names.find((name) => !CHANGEABLE.has(name));
  if (unknown) return `Unknown field: ${unknown}`;
  if ("isActive" in changes && typeof changes.isActive !== "boolean") return "isActive must be a boolean";
  // A connection becomes the export target; the mark leaves it only when another one takes it.
  if ("isExportTarget" in changes && changes.isExportTarget !== true) return "isExportTarget can only be set to true";
  return { id, ...(changes as { isActive?: boolean; isExportTarget?: true }) };
}

export type SyncRange = { startDate: number; endDate: number } | null;

/** The range of a sync request: null for no body or {} (the service picks), else both bounds. */
export function syncRange(req: Request, zone: string): SyncRange | string {
  const body = req.body;
  if (body === undefined) return null;
  if (!body || typeof body !== "object" || Array.isArray(body)) return "Expected an object: {} or {startDate, endDate}";
  const { startDate, endDate, ...rest } = body as Record<string, unknown>;
  const unknown = Object.keys(rest)[0];
  if (unknown) return `Unknown field: ${unknown}`;
  if (startDate === undefined && endDate === undefined) return null;
  if (typeof startDate !== "string" || typeof endDate !== "string") return "startDate and endDate go together";
  const start = rangeBound(startDate, "start", zone);
  const end = rangeBound(endDate, "end", zone);
  if (start === null || end === null) return "startDate and endDate must be ISO-8601 instants or yyyy-MM-dd days";
  if (start > end) return "startDate must not be after endDate";
  return { startDate: start, endDate: end };
}

export function registerCalendarConnectionRoutes(router: Router, context: Context) {
  router.get("/api/calendar-connections", signedIn(context, (_req, userId) =>
    json(connectionsOf(context, userId).map(presentConnection))));

  router.patch("/api/calendar-connections", signedIn(context, (req, userId) => {
    const changes = connectionChanges(req.body);
    if (typeof changes === "string") return errorReply(400, changes);
    const own = connectionsOf(context, userId);
    const connection = own.find((c) => c.id === changes.id);
    if (!connection) return errorReply(404, "Calendar connection not found");
    if (changes.isActive !== undefined) connection.isActive = changes.isActive;
    if (changes.isExportTarget) {
      // One export target per user: taking the mark clears it everywhere else.
      for (const other of own) other.isExportTarget = other === connection;
    }
    return json(presentConnection(connection));
  }));

  router.delete("/api/calendar-connections", signedIn(context, (req, userId) => {
    const id = req.query.get("id");
    if (!id) return errorReply(400, "id is required");
    const index = context.data.calendarConnections.findIndex((c) => c.id === id && c.userId === userId);
    if (index < 0) return errorReply(404, "Calendar connection not found");
    context.data.calendarConnections.splice(index, 1);
    // The calendar's events go with it; the program's own events and the tasks stay.
    context.data.calendarEvents = context.data.calendarEvents.filter((e) => !(e.userId === userId && e.calendarConnectionId === id));
    return { status: 204, empty: true };
  }));

  // Syncs every active connection. The stand-in imports nothing new: its calendars' events are the
  // seeded ones. A connection whose authorisation expired reports "auth_error".
  router.post("/api/calendar-sync", signedIn(context, (req, userId) => {
    const range = syncRange(req, settingsOf(context.data, userId).timezone);
    if (typeof range === "string") return errorReply(400, range);
    const active = connectionsOf(context, userId).filter((c) => c.isActive);
    const results = active.map((c) => ({
      connectionId: c.id,
      connectionName: c.name,
      status: c.needsReauth ? "auth_error" : "success",
    }));
    const syncedCount = results.filter((r) => r.status === "success").length;
    return json({
      hasAuthErrors: results.some((r) => r.status === "auth_error"),
      results,
      syncedCount,
      totalCount: results.length,
    });
  }));
}
