import type { Context } from "../server.ts";
import { errorReply, json, type Router } from "../http.ts";
import type { DailyRitualRecord } from "../records.ts";
import { parseDay } from "../days.ts";
import { bodyObject, day, instant, listOf, nullable, readFields, text } from "../fields.ts";
import { signedIn } from "./auth-guard.ts";

const present = ({ userId: _owner, ...ritual }: DailyRitualRecord) => ritual;

export function registerDailyRitualRoutes(router: Router, context: Context) {
  // The day's ritual, or null while the day has none.
  router.get("/api/daily-ritual", signedIn(context, (req, userId) => {
    const date = req.query.get("date") ?? "";
    if (!parseDay(date)) return errorReply(400, "date must be a yyyy-MM-dd day");
    const ritual = context.data.dailyRituals.find((r) => r.userId === userId && r.date === date);
    return json(ritual ? present(ritual) : null);
  }));

  // Creates the day's record or changes it; only the fields sent change. Planning sends
  // {highlightId, timeline}, the wrap-up {notes, wrapupCompletedAt} or {notes}.
  router.post("/api/daily-ritual", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), {
      date: day,
      highlightId: nullable(text),
      timeline: listOf(text),
      notes: nullable(text),
      wrapupCompletedAt: nullable(instant),
    }, ["date"]);
    let ritual = context.data.dailyRituals.find((r) => r.userId === userId && r.date === fields.date);
    if (!ritual) {
      ritual = { userId, date: fields.date!, highlightId: null, timeline: [], notes: null, wrapupCompletedAt: null };
      context.data.dailyRituals.push(ritual);
    }
    const { date: _date, ...changes } = fields;
    Object.assign(ritual, changes);
    return json(present(ritual));
  }));
}
