// The items the service lists for a provider: the Jira issues of the user's sites, and
// the rows of the Notion tables the user configured, filtered by each table's settings
// and paged per table. Newest first.
import { zoneDayOf } from "../days.ts";
import { HttpError } from "../http.ts";
import { settingsOf, type Data } from "../store.ts";
import type {
  FilterCondition, IntegrationConnectionRecord, JiraIssueRecord, NotionRowRecord, NotionValue, Provider,
  SourceConfigRecord, SourceProperty,
} from "./model.ts";

/** Rows of one table in one page of the items answer. */
export const NOTION_PAGE_SIZE = 10;
const DAY_MS = 86_400_000;

export interface Chip {
  id: string;
  name: string;
  type: string;
  displayValue: string;
  rawValue?: string;
  values?: { name: string; color?: string }[];
}

export const connectionsOf = (data: Data, userId: string, provider: Provider) =>
  data.integrationConnections.filter((c) => c.userId === userId && c.provider === provider);

/** A connection the service can reach the outside tool through. */
export const works = (connection: IntegrationConnectionRecord) => connection.isActive && !connection.needsReauth;

export const linkedTaskId = (data: Data, userId: string, provider: Provider, key: string) =>
  data.tasks.find((t) => t.userId === userId && t.externalSource === provider && t.externalKey === key)?.id;

export function encodeCursor(offset: number): string {
  return Buffer.from(`offset:${offset}`).toString("base64url");
}

export function decodeCursor(cursor: string): number {
  const match = /^offset:(\d+)$/.exec(Buffer.from(cursor, "base64url").toString("utf8"));
  if (!match) throw new HttpError(400, "Invalid cursor");
  return Number(match[1]);
}

// ---- Jira ----------------------------------------------------------------------

export function presentIssue(data: Data, userId: string, issue: JiraIssueRecord) {
  const connection = data.integrationConnections.find((c) => c.id === issue.connectionId);
  const { descriptionAdf: _adf, descriptionText: _text, assignee: _a, reporter: _r, labels: _l, ...item } = issue;
  return { ...item, siteName: connection?.metadata.siteName, linkedTaskId: linkedTaskId(data, userId, "jira", issue.key) };
}

export function issueDetail(data: Data, userId: string, issue: JiraIssueRecord) {
  return {
    ...presentIssue(data, userId, issue), properties: [], assignee: issue.assignee ?? undefined,
    reporter: issue.reporter ?? undefined, labels: issue.labels ?? [], descriptionAdf: issue.descriptionAdf ?? undefined,
    descriptionText: issue.descriptionText ?? undefined,
  };
}

// ---- Notion: values, filters, chips ----------------------------------------------

const textOf = (value: NotionValue): string => (typeof value === "string" ? value : "");
const listOfValue = (value: NotionValue): string[] => (Array.isArray(value) ? value : typeof value === "string" ? [value] : []);
const isEmptyValue = (value: NotionValue | undefined) =>
  value === null || value === undefined || value === "" || (Array.isArray(value) && value.length === 0);

function dateStart(value: NotionValue): number | null {
  if (!value || typeof value !== "object" || Array.isArray(value)) {
    return typeof value === "string" && !Number.isNaN(Date.parse(value)) ? Date.parse(value) : null;
  }
  const ms = Date.parse(value.start);
  return Number.isNaN(ms) ? null : ms;
}

const dayOfMs = (ms: number) => new Date(ms).toISOString().slice(0, 10);
const DAY_ONLY = /^\d{4}-\d{2}-\d{2}$/;

/** The day a date value falls on in the zone: a day as it stands, an instant as seen there. */
function zoneDayOfValue(value: NotionValue, zone: string): string | null {
  const text = value && typeof value === "object" && !Array.isArray(value) ? value.start : value;
  if (typeof text === "string" && DAY_ONLY.test(text)) return text;
  const start = dateStart(value);
  return start === null ? null : zoneDayOf(start, zone);
}

/** The first and last day (Monday and Sunday) of the calendar week of `now` in the zone, `weeks` weeks later. */
export function calendarWeek(now: number, zone: string, weeks = 0): [string, string] {
  const [year, month, day] = zoneDayOf(now, zone).split("-").map(Number);
  const sinceMonday = (new Date(Date.UTC(year, month - 1, day)).getUTCDay() + 6) % 7;
  const monday = Date.UTC(year, month - 1, day - sinceMonday + 7 * weeks);
  return [dayOfMs(monday), dayOfMs(monday + 6 * DAY_MS)];
}

/** Whether a row's value passes one condition; `me` is the connection's own account for "@me". */
function matches(
  condition: FilterCondition, property: SourceProperty | undefined, value: NotionValue | undefined, me: string, now: number, zone: string,
): boolean {
  const op = condition.operator;
  if (op === "is_empty") return isEmptyValue(value);
  if (op === "is_not_empty") return !isEmptyValue(value);
  if (value === undefined) value = null;
  const wanted = condition.value === "@me" ? me : condition.value;
  const type = property?.type ?? condition.propertyType ?? "";
  switch (type) {
    case "title": case "rich_text": case "url": case "email": case "phone_number": {
      const have = textOf(value).toLowerCase();
      const want = String(wanted ?? "").toLowerCase();
      return op === "contains" ? have.includes(want) : op === "does_not_contain" ? !have.includes(want)
        : op === "equals" ? have === want : op === "does_not_equal" ? have !== want
          : op === "starts_with" ? have.startsWith(want) : op === "ends_with" ? have.endsWith(want) : true;
    }
    case "number": case "unique_id": {
      if (typeof value !== "number" || typeof wanted !== "number") return op === "does_not_equal";
      return { equals: value === wanted, does_not_equal: value !== wanted, greater_than: value > wanted,
        greater_than_or_equal_to: value >= wanted, less_than: value < wanted, less_than_or_equal_to: value <= wanted }[op] ?? true;
    }
    case "checkbox":
      return op === "equals" ? value === (wanted === true || wanted === "true") : value !== (wanted === true || wanted === "true");
    case "select": case "status": case "multi_select": case "people": case "relation": case "created_by": case "last_edited_by": {
      const have = listOfValue(value);
      const inside = have.includes(String(wanted));
      return op === "equals" || op === "contains" ? inside : op === "does_not_equal" || op === "does_not_contain" ? !inside : true;
    }
    case "date": case "created_time": case "last_edited_time": {
      const start = dateStart(value);
      if (start === null) return false;
      const day = dayOfMs(start);
      const want = typeof wanted === "string" ? wanted : "";
      const within = (fromDays: number, toDays: number) => start >= now + fromDays * DAY_MS && start <= now + toDays * DAY_MS;
      // "This week" and "next week" are calendar weeks, Monday to Sunday, in the user's zone, as the side panel's own.
      const inWeek = (weeks: number) => {
        const [monday, sunday] = calendarWeek(now, zone, weeks);
        const valueDay = zoneDayOfValue(value, zone);
        return valueDay !== null && valueDay >= monday && valueDay <= sunday;
      };
      return { equals: day === want, before: day < want, after: day > want, on_or_before: day <= want, on_or_after: day >= want,
        past_week: within(-7, 0), past_month: within(-31, 0), past_year: within(-366, 0), this_week: inWeek(0),
        next_week: inWeek(1), next_month: within(0, 31), next_year: within(0, 366) }[op] ?? true;
    }
    default:
      return true;
  }
}

function passesFilter(config: SourceConfigRecord, row: NotionRowRecord, me: string, now: number, zone: string): boolean {
  return (config.settings.filter ?? []).every((condition) =>
    matches(condition, config.schema.find((p) => p.id === condition.propertyId), row.values[condition.propertyId], me, now, zone));
}

function optionOf(property: SourceProperty | undefined, name: string) {
  return property?.options?.find((o) => o.name === name);
}

/** What a row shows of one property: the display text, the date behind it, the option pills. */
export function chipOf(data: Data, row: NotionRowRecord, property: SourceProperty): Chip {
  const value = row.values[property.id] ?? null;
  const chip: Chip = { id: property.id, name: property.name, type: property.type, displayValue: "" };
  const names = (ids: string[], lookup: (id: string) => string | undefined) => ids.map((id) => lookup(id) ?? id).join(", ");
  switch (property.type) {
    case "select": case "status": case "multi_select": {
      const chosen = listOfValue(value);
      chip.values = chosen.map((name) => ({ name, color: optionOf(property, name)?.color }));
      chip.displayValue = chosen.join(", ");
      break;
    }
    case "checkbox":
      chip.displayValue = value === true ? "Yes" : "No";
      break;
    case "number": case "unique_id":
      chip.displayValue = typeof value === "number" ? String(value) : "";
      break;
    case "date": {
      if (value && typeof value === "object" && !Array.isArray(value)) {
        chip.rawValue = value.start;
        chip.displayValue = value.end ? `${value.start} → ${value.end}` : value.start;
      }
      break;
    }
    case "created_time": case "last_edited_time":
      if (typeof value === "string") chip.displayValue = chip.rawValue = value;
      break;
    case "people": case "created_by": case "last_edited_by":
      chip.displayValue = names(listOfValue(value), (id) => data.notionPeople.find((p) => p.id === id && p.connectionId === row.connectionId)?.name);
      break;
    case "relation":
      chip.displayValue = names(listOfValue(value), (id) => textOf(data.notionRows.find((r) => r.id === id)?.values.title ?? null) || undefined);
      break;
    case "files":
      chip.displayValue = listOfValue(value).join(", ");
      break;
    default:
      chip.displayValue = textOf(value);
  }
  return chip;
}

const titleProperty = (config: SourceConfigRecord) => config.schema.find((p) => p.type === "title");

function statusOfRow(config: SourceConfigRecord, row: NotionRowRecord) {
  const ref = config.settings.status;
  const property = config.schema.find((p) => (ref ? p.id === ref.propertyId : p.type === "status"));
  const name = property ? textOf(row.values[property.id] ?? null) : "";
  if (!property || !name) return {};
  const option = optionOf(property, name);
  const group = property.statusGroups?.find((g) => option && g.optionIds.includes(option.id))?.name ?? "";
  const done = (ref?.doneValues ?? []).includes(name) || /complete|done/i.test(group);
  const statusCategory = done ? "done" : /progress/i.test(group) ? "in_progress" : "todo";
  return { status: name, statusCategory, statusColor: option?.color };
}

export function presentRow(data: Data, userId: string, config: SourceConfigRecord, row: NotionRowRecord) {
  const title = titleProperty(config);
  const estimateRef = config.settings.estimate;
  const estimate = estimateRef ? row.values[estimateRef.propertyId] : undefined;
  const display = (config.settings.displayPropertyIds ?? [])
    .map((id) => config.schema.find((p) => p.id === id))
    .filter((p): p is SourceProperty => p !== undefined)
    .map((p) => chipOf(data, row, p))
    .filter((chip) => chip.displayValue !== "");
  return {
    id: row.id, connectionId: row.connectionId, key: row.id, url: row.url,
    title: (title && textOf(row.values[title.id] ?? null)) || "Untitled",
    project: config.title, configId: config.id, ...statusOfRow(config, row),
    estimateMinutes: typeof estimate === "number" ? Math.round(estimateRef!.unit === "hours" ? estimate * 60 : estimate) : undefined,
    chips: display, linkedTaskId: linkedTaskId(data, userId, "notion", row.id), updatedAt: row.updatedAt,
  };
}

export function rowDetail(data: Data, userId: string, config: SourceConfigRecord, row: NotionRowRecord) {
  const properties = config.schema.filter((p) => p.type !== "title").map((p) => chipOf(data, row, p)).filter((c) => c.displayValue !== "");
  const people = config.schema.find((p) => p.type === "people");
  const assignee = people ? chipOf(data, row, people).displayValue || undefined : undefined;
  return { ...presentRow(data, userId, config, row), properties, assignee, labels: [], descriptionText: row.descriptionText ?? undefined };
}

/** The rows of a configured table that its filter keeps, newest first. */
export function rowsOfConfig(data: Data, config: SourceConfigRecord, now = Date.now()): NotionRowRecord[] {
  const connection = data.integrationConnections.find((c) => c.id === config.connectionId);
  if (!connection) return [];
  const zone = settingsOf(data, config.userId).timezone;
  return data.notionRows
    .filter((r) => r.connectionId === config.connectionId && r.tableId === config.sourceId)
    .filter((r) => passesFilter(config, r, connection.accountId, now, zone))
    .sort((a, b) => Date.parse(b.updatedAt) - Date.parse(a.updatedAt));
}

// ---- The items answer -------------------------------------------------------------

export interface ItemsPage {
  connected: boolean;
  needsReauth: boolean;
  items: unknown[];
  nextCursors: Record<string, string | null>;
}

/**
 * The provider's items. For Notion one page per active table (each with its cursor), or
 * with `only` the page of that one table from the cursor on.
 */
export function listItems(data: Data, userId: string, provider: Provider, only?: { configId: string; cursor: string }): ItemsPage {
  const connections = connectionsOf(data, userId, provider);
  const reachable = new Set(connections.filter(works).map((c) => c.id));
  const page: ItemsPage = {
    connected: connections.length > 0, needsReauth: connections.some((c) => c.needsReauth), items: [], nextCursors: {},
  };
  if (provider === "jira") {
    page.items = data.jiraIssues
      .filter((i) => reachable.has(i.connectionId))
      .sort((a, b) => Date.parse(b.updatedAt) - Date.parse(a.updatedAt))
      .map((i) => presentIssue(data, userId, i));
    return page;
  }
  const configs = data.sourceConfigs.filter((c) => c.userId === userId && c.provider === provider && c.isActive && reachable.has(c.connectionId));
  if (only && !configs.some((c) => c.id === only.configId)) throw new HttpError(404, "Table not found");
  for (const config of configs) {
    if (only && config.id !== only.configId) continue;
    const from = only ? decodeCursor(only.cursor) : 0;
    const rows = rowsOfConfig(data, config);
    page.items.push(...rows.slice(from, from + NOTION_PAGE_SIZE).map((r) => presentRow(data, userId, config, r)));
    page.nextCursors[config.id] = from + NOTION_PAGE_SIZE < rows.length ? encodeCursor(from + NOTION_PAGE_SIZE) : null;
  }
  return page;
}

/**
 * One item with its details, by id or key, on the named connection (or any of the user's).
 * 409 "needs_reauth" when the connection's authorisation has expired.
 */
export function itemDetail(data: Data, userId: string, provider: Provider, itemId: string, connectionId: string | null, taskId: string | null) {
  const connections = connectionsOf(data, userId, provider).filter((c) => !connectionId || c.id === connectionId);
  if (connectionId && connections.length === 0) throw new HttpError(404, "Connection not found");
  const task = taskId ? data.tasks.find((t) => t.id === taskId && t.userId === userId) : undefined;
  for (const connection of connections) {
    if (provider === "jira") {
      const issue = data.jiraIssues.find((i) => i.connectionId === connection.id && (i.id === itemId || i.key === itemId));
      if (!issue) continue;
      if (connection.needsReauth) throw new HttpError(409, "needs_reauth", { error: "needs_reauth" });
      return issueDetail(data, userId, issue);
    }
    const row = data.notionRows.find((r) => r.connectionId === connection.id && r.id === itemId);
    if (!row) continue;
    if (connection.needsReauth) throw new HttpError(409, "needs_reauth", { error: "needs_reauth" });
    const configs = data.sourceConfigs.filter((c) => c.userId === userId && c.connectionId === connection.id && c.sourceId === row.tableId);
    const config = configs.find((c) => c.id === task?.externalConfigId) ?? configs[0];
    if (!config) throw new HttpError(404, "The item's table is not configured");
    return rowDetail(data, userId, config, row);
  }
  throw new HttpError(404, "Item not found");
}
