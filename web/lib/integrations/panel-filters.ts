import { endOfWeek, isAfter, isBefore, isSameDay, isValid, parseISO, startOfDay } from "date-fns";

import { priorityRank } from "./priority";
import type { ExternalItem } from "@/lib/types";

// The side panel's sort and filters of an outside tool's items: the record kept per provider, its
// defensive loading, the sprint and date tests, the shown list and the menus' labels.

export type SprintFilter = "all" | "active" | "in_sprint" | "no_sprint";
export type DateFilter = "overdue" | "today" | "this_week" | "later" | "no_date";
export type DateFilterChoice = DateFilter | "all";

export interface IntegrationFilters {
  /** "updated", "priority", or "date:" followed by a property id. */
  sort: string;
  sprint: SprintFilter;
  /** Project (or table) names; empty means every project. */
  projects: string[];
  /** Property id → date filter; no entry means all. */
  dates: Record<string, DateFilter>;
}

export const DEFAULT_INTEGRATION_FILTERS: Readonly<IntegrationFilters> = Object.freeze({
  sort: "updated",
  sprint: "all",
  projects: [],
  dates: {},
});

export const SPRINT_FILTERS: readonly SprintFilter[] = ["all", "active", "in_sprint", "no_sprint"];
export const DATE_FILTER_CHOICES: readonly DateFilterChoice[] = ["all", "overdue", "today", "this_week", "later", "no_date"];

export const SPRINT_LABELS: Record<SprintFilter, string> = {
  all: "All",
  active: "Active sprint",
  in_sprint: "In a sprint",
  no_sprint: "No sprint",
};

export const DATE_FILTER_LABELS: Record<DateFilterChoice, string> = {
  all: "All",
  overdue: "Overdue",
  today: "Today",
  this_week: "This week",
  later: "Later",
  no_date: "No date",
};

export function filtersStorageKey(providerId: string): string {
  return `quorvel-integration-filters-${providerId}`;
}

const DATE_SORT_PREFIX = "date:";

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * The filters stored as `raw`, read field by field: a field that is missing or holds an unknown value
 * takes its default, and a text that does not read as JSON, or reads as anything but an object, gives
 * the defaults.
 */
export function loadFilters(raw: string | null | undefined): IntegrationFilters {
  let stored: unknown;
  try {
    stored = raw ? JSON.parse(raw) : null;
  } catch {
    stored = null;
  }
  if (!isObject(stored)) return { ...DEFAULT_INTEGRATION_FILTERS, projects: [], dates: {} };

  const { sort, sprint, projects, dates } = stored;
  const dateEntries = isObject(dates)
    ? Object.entries(dates).filter(
        (entry): entry is [string, DateFilter] =>
          typeof entry[1] === "string" && entry[1] !== "all" && (DATE_FILTER_CHOICES as readonly string[]).includes(entry[1]),
      )
    : [];
  return {
    sort:
      sort === "priority" || (typeof sort === "string" && sort.startsWith(DATE_SORT_PREFIX) && sort.length > DATE_SORT_PREFIX.length)
        ? sort
        : "updated",
    sprint: sprint === "active" || sprint === "in_sprint" || sprint === "no_sprint" ? sprint : "all",
    projects: Array.isArray(projects) ? projects.filter((name): name is string => typeof name === "string") : [],
    dates: Object.fromEntries(dateEntries),
  };
}

/** True when a filter narrows the list (the sort is no filter). */
export function hasActiveFilter(filters: IntegrationFilters): boolean {
  return filters.sprint !== "all" || filters.projects.length > 0 || Object.keys(filters.dates).length > 0;
}

// ---- Dates ---------------------------------------------------------------------------

const DATE_PROPERTY_TYPES = new Set(["date", "created_time", "last_edited_time", "formula"]);

export interface DateProperty {
  id: string;
  name: string;
}

/** The properties of the items' chips that carry a date, once each, in their order of first appearance. */
export function dateProperties(items: readonly ExternalItem[]): DateProperty[] {
  const found = new Map<string, DateProperty>();
  for (const item of items) {
    for (const chip of item.chips ?? []) {
      if (DATE_PROPERTY_TYPES.has(chip.type) && chip.rawValue && !found.has(chip.id)) found.set(chip.id, { id: chip.id, name: chip.name });
    }
  }
  return [...found.values()];
}

/**
 * Reads an ISO date or instant. A bare day ("2024-05-10") is that day on the machine's calendar, so that
 * it never falls on the day before west of Greenwich.
 */
export function readIsoDate(value: string | null | undefined): Date | null {
  if (typeof value !== "string" || value === "") return null;
  const date = parseISO(value);
  return isValid(date) ? date : null;
}

/** The item's date for a property: its chip's raw value; null when there is none or it does not read. */
export function itemDate(item: ExternalItem, propertyId: string): Date | null {
  const chip = item.chips?.find((candidate) => candidate.id === propertyId);
  return readIsoDate(chip?.rawValue);
}

/** Whether the item passes a date filter on one property, weeks running Monday to Sunday on the machine's clock. */
export function passesDateFilter(item: ExternalItem, propertyId: string, filter: DateFilterChoice, now: Date): boolean {
  if (filter === "all") return true;
  const date = itemDate(item, propertyId);
  if (filter === "no_date") return date === null;
  if (date === null) return false;
  const today = startOfDay(now);
  const weekEnd = endOfWeek(today, { weekStartsOn: 1 });
  switch (filter) {
    case "overdue":
      return isBefore(date, today) && !isSameDay(date, today);
    case "today":
      return isSameDay(date, today);
    case "this_week":
      return !isBefore(date, today) && !isAfter(date, weekEnd);
    case "later":
      return isAfter(date, weekEnd);
  }
}

export function passesSprintFilter(item: ExternalItem, filter: SprintFilter): boolean {
  switch (filter) {
    case "all":
      return true;
    case "active":
      return item.sprint?.state === "active";
    case "in_sprint":
      return Boolean(item.sprint);
    case "no_sprint":
      return !item.sprint;
  }
}

// ---- The shown list ----------------------------------------------------------------------

/** The items that pass the filters, in the chosen order (ties, and "updated", keep the answer's order). */
export function filterAndSortItems(items: readonly ExternalItem[], filters: IntegrationFilters, now: Date = new Date()): ExternalItem[] {
  const dateFilters = Object.entries(filters.dates);
  const shown = items.filter(
    (item) =>
      passesSprintFilter(item, filters.sprint) &&
      (filters.projects.length === 0 || filters.projects.includes(item.project ?? "")) &&
      dateFilters.every(([propertyId, filter]) => passesDateFilter(item, propertyId, filter, now)),
  );

  if (filters.sort === "priority") {
    return shown
      .map((item, index) => ({ item, index, rank: priorityRank(item.priority) }))
      .sort((a, b) => a.rank - b.rank || a.index - b.index)
      .map(({ item }) => item);
  }
  if (filters.sort.startsWith(DATE_SORT_PREFIX)) {
    const propertyId = filters.sort.slice(DATE_SORT_PREFIX.length);
    return shown
      .map((item, index) => ({ item, index, time: itemDate(item, propertyId)?.getTime() ?? null }))
      .sort((a, b) => {
        if (a.time === null || b.time === null) return a.time === b.time ? a.index - b.index : a.time === null ? 1 : -1;
        return a.time - b.time || a.index - b.index;
      })
      .map(({ item }) => item);
  }
  return shown;
}

/** Each project (or table) name of the items, in locale order, with its number of items. */
export function projectCounts(items: readonly ExternalItem[]): { name: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const item of items) if (item.project) counts.set(item.project, (counts.get(item.project) ?? 0) + 1);
  return [...counts.entries()].map(([name, count]) => ({ name, count })).sort((a, b) => a.name.localeCompare(b.name));
}

// ---- Labels ------------------------------------------------------------------------------

export function sortLabel(sort: string, properties: readonly DateProperty[]): string {
  if (sort === "priority") return "Priority";
  if (sort.startsWith(DATE_SORT_PREFIX)) {
    const id = sort.slice(DATE_SORT_PREFIX.length);
    return properties.find((property) => property.id === id)?.name ?? "Date";
  }
  return "Last updated";
}

export interface FilterLabelNouns {
  itemNoun: string;
  groupNoun: string;
}

/** The filter menu's label: what is filtered, or "Filter <items>" when nothing is. */
export function filterLabel(filters: IntegrationFilters, nouns: FilterLabelNouns, properties: readonly DateProperty[]): string {
  const parts: string[] = [];
  if (filters.sprint !== "all") parts.push(SPRINT_LABELS[filters.sprint]);
  const projects = filters.projects.length;
  if (projects > 0) parts.push(`${projects} ${nouns.groupNoun}${projects > 1 ? "s" : ""}`);
  for (const [id, filter] of Object.entries(filters.dates)) {
    const name = properties.find((property) => property.id === id)?.name ?? "Date";
    parts.push(`${name}: ${DATE_FILTER_LABELS[filter].toLowerCase()}`);
  }
  return parts.length > 0 ? parts.join(" · ") : `Filter ${nouns.itemNoun}s`;
}
