import type { Context } from "../server.ts";
import { json, type Router } from "../http.ts";
import { bodyObject, nonEmptyText, oneOf, queryParam, readFields } from "../fields.ts";
import { createSeries, stopSeries } from "../series.ts";
import { signedIn } from "./auth-guard.ts";

export function registerTaskSeriesRoutes(router: Router, context: Context) {
  // {eventId, scope: "following" | "all"} -> {series, occurrenceCount}
  router.post("/api/task-series", signedIn(context, (req, userId) => {
    const fields = readFields(bodyObject(req), { eventId: nonEmptyText, scope: oneOf("following", "all") }, ["eventId", "scope"]);
    const { series, occurrenceCount } = createSeries(context, userId, fields.eventId!, fields.scope!);
    const { userId: _owner, ...presented } = series;
    return json({ series: presented, occurrenceCount }, 201);
  }));

  // -> {deletedCount, keptCount}
  router.delete("/api/task-series", signedIn(context, (req, userId) =>
    json(stopSeries(context, userId, queryParam(req, "id")))));
}
