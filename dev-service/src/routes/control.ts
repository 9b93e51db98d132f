import type { Context } from "../server.ts";
import { errorReply, json, type Router } from "../http.ts";
import { filterLog, type Faults, type RequestLogEntry } from "../control.ts";
import { signJwt } from "../jwt.ts";
import type { Data } from "../store.ts";
import { registerAccountControlRoutes } from "./account.ts";
import { registerAuthControlRoutes } from "./auth.ts";

/** The collections whose records belong to one user each. */
const USER_COLLECTIONS = [
  "tags", "tasks", "calendarEvents", "calendarConnections", "dailyRituals", "focusSessions", "taskSeries",
  "integrationConnections", "sourceConfigs", "projectMappings",
] as const;

/** What the stand-in's outside tools hold: records of a connection (`connectionId`), not of a user. */
const OUTSIDE_COLLECTIONS = ["jiraIssues", "notionTables", "notionRows", "notionPeople"] as const;

const KNOWN_FIELDS = new Set<string>(["userId", "users", "settings", ...USER_COLLECTIONS, ...OUTSIDE_COLLECTIONS]);

interface ControlState {
  faults: Faults;
  log: RequestLogEntry[];
}

/**
 * The tests' handle on the service:
 *   POST /__test/reset              back to the seeded demo account
 *   POST /__test/seed               replace collections (shapes below, at the route); with {userId} only that
 *                                   user's records are replaced (each given record gets the userId, settings is
 *                                   that user's object, outside records those of the user's connections), so test
 *                                   files that run side by side keep their own data
 *   GET  /__test/data               the whole store
 *   POST /__test/fault              {method?, path, status?, body?, delayMs?, delayAnswerMs?, drop?, times?, userId?}:
 *                                   fail or delay matching requests (only that signed-in user's with userId);
 *                                   delayAnswerMs carries the request out and holds its answer back; drop
 *                                   ("before" | "after") cuts the connection before or after carrying it out
 *   POST /__test/fault/clear        {userId?}: forgets that user's fault rules (those for every user without it)
 *   GET  /__test/requests           the request log, oldest first (?userId=, ?method=, ?path= keep the entries
 *                                   of that signed-in user, method, exact path); DELETE empties it
 *   POST /__test/token              {userId?, lifetimeSeconds?}: a signed token for a user
 *   POST /__test/oauth/authorize    {authorizationUrl, email, name?, picture?}: Google's consent, answered with a code
 */
export function registerControlRoutes(router: Router, context: Context, state: ControlState) {
  registerAuthControlRoutes(router, context);
  registerAccountControlRoutes(router, context);
  router.post("/__test/reset", () => {
    context.reset();
    return json({ ok: true });
  });

  // Records are stored as given (records.ts and integrations/model.ts):
  //   users             [{id, email, name, image, passwordHash, emailVerified}]
  //   tags              [{id, userId, name, color, isPersonal, isDefault, parentId}]
  //   tasks             [TaskRecord: every field of a Task but tag and calendarEvents, with userId]
  //   settings          {[userId]: UserSettings}
  //   calendarEvents    [CalendarEventRecord, with userId]
  //   calendarConnections [CalendarConnectionRecord, with userId]
  //   dailyRituals      [{userId, date, highlightId, timeline, notes, wrapupCompletedAt}]
  //   focusSessions     [{id, userId, taskId, startedAt, calendarEventId, endedAt}]
  //   taskSeries        [{id, userId, externalRecurringId, scope, fromStartTime, createdAt}]
  // The Jira and Notion stand-in. What the service keeps for the user:
  //   integrationConnections [{id, userId, provider: "jira"|"notion", displayName, isActive, needsReauth,
  //                            metadata: {siteName?, siteUrl?, workspaceName?}, accountId}]
  //   projectMappings   [{userId, provider, projectKey, projectName, tagId}]
  //   sourceConfigs     [{id, userId, provider, connectionId, sourceId, parentId, title, url, isActive,
  //                       mode: "sync"|"import", defaultTagId, schema, valueMappings: [{valueId, valueName, tagId}],
  //                       settings: SourceSettings, syncBackError?}]   (syncBackError: every write-back fails with it)
  // What the outside tools hold, each record reached through its connectionId:
  //   jiraIssues        [{connectionId, id, key, title, url, type?, project?, projectKey?, status?, statusCategory?,
  //                       priority?, sprint?, dueDate?, estimateMinutes?, assignee?, reporter?, labels?,
  //                       descriptionAdf?, descriptionText?, updatedAt}]
  //   notionTables      [{connectionId, id, parentId, title, url, icon?, schema: [{id, name, type, options?,
  //                       statusGroups?, relationTableId?}]}]
  //   notionRows        [{connectionId, tableId, id, url, updatedAt, values: {[propertyId]: value}, descriptionText?}]
  //   notionPeople      [{connectionId, id, name}]
  router.post("/__test/seed", (req) => {
    const body = (req.body ?? {}) as Partial<Data> & { userId?: unknown };
    const data = context.data as unknown as Record<string, unknown>;
    for (const key of Object.keys(body)) {
      if (!KNOWN_FIELDS.has(key)) return errorReply(400, `Unknown collection: ${key}`);
    }
    if (body.userId !== undefined) {
      const userId = body.userId;
      if (typeof userId !== "string" || !context.data.users.some((u) => u.id === userId)) return errorReply(404, "No such user");
      // Checked before anything changes, so a refused seed leaves the data as it was.
      const refused = USER_COLLECTIONS.find((key) => body[key] !== undefined && !Array.isArray(body[key]));
      if (refused) return errorReply(400, `${refused} must be a list`);
      if (body.settings !== undefined) context.data.settings[userId] = body.settings as unknown as Data["settings"][string];
      for (const key of USER_COLLECTIONS) {
        const given = body[key];
        if (given === undefined) continue;
        const others = (data[key] as { userId: string }[]).filter((record) => record.userId !== userId);
        data[key] = [...others, ...given.map((record) => ({ ...record, userId }))];
      }
      const own = new Set(context.data.integrationConnections.filter((c) => c.userId === userId).map((c) => c.id));
      for (const key of OUTSIDE_COLLECTIONS) {
        const given = body[key];
        if (given === undefined) continue;
        if (!Array.isArray(given)) return errorReply(400, `${key} must be a list`);
        const others = (data[key] as { connectionId: string }[]).filter((record) => !own.has(record.connectionId));
        data[key] = [...others, ...given];
      }
      return json({ ok: true });
    }
    for (const key of ["users", "settings", ...USER_COLLECTIONS, ...OUTSIDE_COLLECTIONS] as const) {
      if (body[key] !== undefined) data[key] = body[key];
    }
    return json({ ok: true });
  });

  router.get("/__test/data", () => json(context.data));

  router.post("/__test/fault", (req) => {
    const body = (req.body ?? {}) as Record<string, unknown>;
    if (typeof body.path !== "string") return errorReply(400, "path is required");
    if (body.drop !== undefined && body.drop !== "before" && body.drop !== "after") {
      return errorReply(400, 'drop is "before" or "after"');
    }
    state.faults.add({
      method: typeof body.method === "string" ? body.method.toUpperCase() : null,
      path: body.path,
      status: typeof body.status === "number" ? body.status : undefined,
      body: body.body,
      delayMs: typeof body.delayMs === "number" ? body.delayMs : undefined,
      delayAnswerMs: typeof body.delayAnswerMs === "number" ? body.delayAnswerMs : undefined,
      drop: body.drop === "before" || body.drop === "after" ? body.drop : undefined,
      times: typeof body.times === "number" ? body.times : 1,
      userId: typeof body.userId === "string" ? body.userId : undefined,
    });
    return json({ ok: true });
  });

  router.post("/__test/fault/clear", (req) => {
    const body = (req.body ?? {}) as Record<string, unknown>;
    state.faults.clearFor(typeof body.userId === "string" ? body.userId : undefined);
    return json({ ok: true });
  });

  router.get("/__test/requests", (req) => json(filterLog(state.log, req.query)));
  router.delete("/__test/requests", () => {
    state.log.length = 0;
    return json({ ok: true });
  });

  router.post("/__test/token", (req) => {
    const body = (req.body ?? {}) as { userId?: string; lifetimeSeconds?: number };
    const user = context.data.users.find((u) => u.id === (body.userId ?? context.data.users[0]?.id));
    if (!user) return errorReply(404, "No such user");
    const exp = Math.floor(Date.now() / 1000) + (body.lifetimeSeconds ?? context.options.tokenLifetimeSeconds);
    const token = signJwt({ sub: user.id, email: user.email, name: user.name, picture: user.image, exp }, context.options.jwtSecret);
    return json({ token, expiresAt: exp });
  });
}
