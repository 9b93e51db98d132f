// The Notion tables a user picked ("sources"), their settings and value mappings, and
// the searches of the add dialog and the value pickers.
import type { Context } from "../server.ts";
import { HttpError, json, type Router } from "../http.ts";
import { bodyObject, bool, listOf, nonEmptyText, nullable, object, oneOf, queryParam, readFields, text } from "../fields.ts";
import type { Data } from "../store.ts";
import { newId } from "../store.ts";
import { decodeCursor, encodeCursor } from "../integrations/items.ts";
import type { FilterCondition, SourceConfigRecord, SourceSettings } from "../integrations/model.ts";
import { signedIn } from "./auth-guard.ts";
import { checkTag, ownConnection, presentTagOf, providerOf, requireWorking } from "./integrations.ts";

/** Values in one page of a property-values answer. */
export const VALUES_PAGE_SIZE = 10;
const MAX_DISPLAY_PROPERTIES = 3;

/** The filter operators that take no value; every other one needs one. */
const OPERATORS_WITHOUT_VALUE = new Set([
  "is_empty", "is_not_empty", "past_week", "past_month", "past_year", "this_week", "next_week", "next_month", "next_year",
]);

function presentConfig(data: Data, config: SourceConfigRecord) {
  const connection = data.integrationConnections.find((c) => c.id === config.connectionId);
  return {
    id: config.id, sourceId: config.sourceId, parentId: config.parentId, title: config.title, url: config.url ?? undefined,
    connectionId: config.connectionId, connectionName: connection?.displayName ?? "", isActive: config.isActive,
    mode: config.mode, defaultTagId: config.defaultTagId, schema: config.schema,
    valueMappings: config.valueMappings.map((m) => ({ valueId: m.valueId, valueName: m.valueName, tag: presentTagOf(data, config.userId, m.tagId) })),
    settings: config.settings,
  };
}

function ownConfig(data: Data, userId: string, provider: string, id: string): SourceConfigRecord {
  const config = data.sourceConfigs.find((c) => c.id === id && c.userId === userId && c.provider === provider);
  if (!config) throw new HttpError(404, "Table not found");
  return config;
}

const ref = (value: unknown, name: string) => {
  const fields = object(value, name);
  if (typeof fields.propertyId !== "string" || fields.propertyId === "") throw new HttpError(400, `Invalid ${name}: propertyId is required`);
  return fields;
};

/** The settings as the dialog saves them: checked for shape; what they mean is applied when listing. */
function readSettings(value: unknown): SourceSettings {
  const settings = object(value, "settings");
  const out: SourceSettings = {};
  for (const [key, entry] of Object.entries(settings)) {
    switch (key) {
      case "filter":
        out.filter = listOf((c, name) => {
          const condition = ref(c, name);
          if (typeof condition.operator !== "string" || condition.operator === "") throw new HttpError(400, `Invalid ${name}: operator is required`);
          const value = condition.value;
          if (!OPERATORS_WITHOUT_VALUE.has(condition.operator) && (value === undefined || value === null || value === "")) {
            const property = typeof condition.propertyName === "string" && condition.propertyName ? condition.propertyName : condition.propertyId;
            throw new HttpError(400, `The condition on ${property} needs a value`);
          }
          return condition as unknown as FilterCondition;
        })(entry, "settings.filter");
        break;
      case "displayPropertyIds":
        out.displayPropertyIds = listOf(text)(entry, "settings.displayPropertyIds");
        if (out.displayPropertyIds.length > MAX_DISPLAY_PROPERTIES) {
          throw new HttpError(400, `At most ${MAX_DISPLAY_PROPERTIES} properties are shown on a card`);
        }
        break;
      case "channel": case "doneDate":
        out[key] = entry === null ? null : (ref(entry, `settings.${key}`) as never);
        break;
      case "estimate": case "time": {
        if (entry === null) {
          out[key] = null;
          break;
        }
        const unitRef = ref(entry, `settings.${key}`);
        oneOf("hours", "minutes")(unitRef.unit, `settings.${key}.unit`);
        out[key] = unitRef as never;
        break;
      }
      case "status": {
        if (entry === null) {
          out.status = null;
          break;
        }
        const status = ref(entry, "settings.status");
        if (status.doneValue !== undefined) text(status.doneValue, "settings.status.doneValue");
        if (status.doneValues !== undefined) listOf(text)(status.doneValues, "settings.status.doneValues");
        out.status = status as never;
        break;
      }
      default:
        throw new HttpError(400, `Unknown setting: ${key}`);
    }
  }
  return out;
}

export function registerIntegrationSourceRoutes(router: Router, context: Context) {
  const data = () => context.data;

  router.get("/api/integrations/:provider/sources", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    return json(data().sourceConfigs.filter((c) => c.userId === userId && c.provider === provider).map((c) => presentConfig(data(), c)));
  }));

  // The tables a connection can see whose title holds the query (every one for the empty query).
  router.get("/api/integrations/:provider/sources/search", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    const connection = ownConnection(data(), userId, queryParam(req, "connectionId"), provider);
    requireWorking(connection);
    const query = (req.query.get("q") ?? "").trim().toLowerCase();
    return json(data().notionTables
      .filter((t) => t.connectionId === connection.id && t.title.toLowerCase().includes(query))
      .map((t) => ({ id: t.id, parentId: t.parentId, title: t.title, url: t.url, icon: t.icon ?? undefined })));
  }));

  router.post("/api/integrations/:provider/sources", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    if (provider !== "notion") throw new HttpError(400, `${provider} has no tables`);
    const fields = readFields(bodyObject(req), {
      connectionId: nonEmptyText, sourceId: nonEmptyText, parentId: nullable(text), title: text, url: nullable(text),
    }, ["connectionId", "sourceId"]);
    const connection = ownConnection(data(), userId, fields.connectionId!, provider);
    requireWorking(connection);
    const table = data().notionTables.find((t) => t.connectionId === connection.id && t.id === fields.sourceId);
    if (!table) throw new HttpError(404, "The table is not shared with the integration");
    if (data().sourceConfigs.some((c) => c.userId === userId && c.sourceId === table.id)) {
      throw new HttpError(409, "This table is already added");
    }
    const config: SourceConfigRecord = {
      id: newId("config"), userId, provider, connectionId: connection.id, sourceId: table.id, parentId: table.parentId,
      title: table.title, url: table.url, isActive: true, mode: "sync", defaultTagId: null, schema: table.schema,
      valueMappings: [], settings: { filter: [], displayPropertyIds: [] }, syncBackError: null,
    };
    data().sourceConfigs.push(config);
    return json(presentConfig(data(), config), 201);
  }));

  // {isActive}, or {mode, defaultTagId, settings} (each optional).
  router.patch("/api/integrations/:provider/sources/:id", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    const fields = readFields(bodyObject(req), {
      isActive: bool, mode: oneOf("sync", "import"), defaultTagId: nullable(text), settings: readSettings,
    });
    if (fields.defaultTagId) checkTag(data(), userId, fields.defaultTagId);
    Object.assign(config, fields);
    return json(presentConfig(data(), config));
  }));

  // Imported tasks stay (they stop syncing).
  router.delete("/api/integrations/:provider/sources/:id", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    data().sourceConfigs = data().sourceConfigs.filter((c) => c !== config);
    return json({ success: true });
  }));

  // The table's properties, read from Notion again with refresh=1.
  router.get("/api/integrations/:provider/sources/:id/schema", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    if (req.query.get("refresh") === "1") {
      const connection = ownConnection(data(), userId, config.connectionId);
      requireWorking(connection);
      const table = data().notionTables.find((t) => t.connectionId === config.connectionId && t.id === config.sourceId);
      if (!table) throw new HttpError(404, "The table is no longer shared with the integration");
      config.schema = table.schema;
    }
    return json({ schema: config.schema });
  }));

  router.put("/api/integrations/:provider/sources/:id/mappings", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    const fields = readFields(bodyObject(req), { valueId: nonEmptyText, valueName: text, tagId: nonEmptyText }, ["valueId", "tagId"]);
    checkTag(data(), userId, fields.tagId!);
    const existing = config.valueMappings.find((m) => m.valueId === fields.valueId);
    if (existing) Object.assign(existing, { tagId: fields.tagId!, valueName: fields.valueName ?? existing.valueName });
    else config.valueMappings.push({ valueId: fields.valueId!, valueName: fields.valueName ?? fields.valueId!, tagId: fields.tagId! });
    return json(presentConfig(data(), config));
  }));

  router.delete("/api/integrations/:provider/sources/:id/mappings", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    const valueId = queryParam(req, "valueId");
    if (!config.valueMappings.some((m) => m.valueId === valueId)) throw new HttpError(404, "Mapping not found");
    config.valueMappings = config.valueMappings.filter((m) => m.valueId !== valueId);
    return json(presentConfig(data(), config));
  }));

  // People of the workspace, or the rows a relation links to, whose name holds q; paged.
  router.get("/api/integrations/:provider/sources/:id/property-values", signedIn(context, (req, userId) => {
    const config = ownConfig(data(), userId, providerOf(req), req.params.id);
    const propertyId = queryParam(req, "propertyId");
    const property = config.schema.find((p) => p.id === propertyId);
    if (!property) throw new HttpError(404, "Property not found");
    requireWorking(ownConnection(data(), userId, config.connectionId));
    const query = (req.query.get("q") ?? "").trim().toLowerCase();
    let values: { id: string; name: string }[];
    if (["people", "created_by", "last_edited_by"].includes(property.type)) {
      values = data().notionPeople.filter((p) => p.connectionId === config.connectionId).map((p) => ({ id: p.id, name: p.name }));
    } else if (property.type === "relation") {
      values = data().notionRows
        .filter((r) => r.connectionId === config.connectionId && r.tableId === property.relationTableId)
        .map((r) => ({ id: r.id, name: typeof r.values.title === "string" ? r.values.title : "Untitled" }));
    } else {
      throw new HttpError(400, "Only people and relation properties have values to pick");
    }
    values = values.filter((v) => v.name.toLowerCase().includes(query));
    const cursor = req.query.get("cursor");
    const from = cursor ? decodeCursor(cursor) : 0;
    const next = from + VALUES_PAGE_SIZE < values.length ? encodeCursor(from + VALUES_PAGE_SIZE) : null;
    return json({ values: values.slice(from, from + VALUES_PAGE_SIZE), nextCursor: next });
  }));

}
