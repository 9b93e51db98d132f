import type { Context } from "../server.ts";
import { errorReply, json, type Router } from "../http.ts";
import { signedIn } from "./auth-guard.ts";
import { parseDay } from "./calendar-events.ts";

export function registerDailyRitualRoutes(router: Router, context: Context) {
  // The day's ritual, or null while the day has none.
  router.get("/api/daily-ritual", signedIn(context, (req, userId) => {
    const date = req.query.get("date") ?? "";
    if (!parseDay(date)) return errorReply(400, "date must be a yyyy-MM-dd day");
    const ritual = context.data.dailyRituals.find((r) => r.userId === userId && r.date === date);
    if (!ritual) return json(null);
    const { userId: _owner, ...rest } = ritual;
    return json(rest);
  }));
}
