import { isValid } from "date-fns";
import { parseInstant } from "@/lib/dates/day";
import type { Tag, Task } from "@/lib/types";
import { getDeadlineBucket, type BacklogBucket } from "./rules";

// What the backlog shows and how: which open tasks pass the filters, how they fall into
// horizon buckets and in what order, and the rules of the filter popover (tag groups,
// counts, search, summary). All pure; the views and the stored-filter hook use them.

export type BacklogStatusFilter = "all" | "planned" | "unplanned";

export interface BacklogFilters {
  status: BacklogStatusFilter;
  /** Contexts and channels alike. */
  tagIds: string[];
  includeUntagged: boolean;
}

export const DEFAULT_BACKLOG_FILTERS: BacklogFilters = Object.freeze({ status: "all", tagIds: [], includeUntagged: false }) as BacklogFilters;

export const BACKLOG_STATUS_FILTERS: readonly BacklogStatusFilter[] = ["all", "planned", "unplanned"];

export const backlogStatusLabels: Record<BacklogStatusFilter, string> = {
  all: "Toutes",
  planned: "Planifiées",
  unplanned: "Non planifiées",
};

export function isDefaultBacklogFilters(filters: BacklogFilters): boolean {
  return filters.status === "all" && filters.tagIds.length === 0 && !filters.includeUntagged;
}

export function activeBacklogFilterCount(filters: BacklogFilters): number {
  return (filters.status !== "all" ? 1 : 0) + filters.tagIds.length + (filters.includeUntagged ? 1 : 0);
}

export interface TagTreeNode {
  tag: Tag;
  children: Tag[];
}

/** One node per context, in the list's order, with its channels. */
export function buildTagTree(tags: readonly Tag[] | undefined): TagTreeNode[] {
  return (tags ?? []).filter((tag) => !tag.parentId).map((tag) => ({ tag, children: tag.children ?? [] }));
}

const taskTagId = (task: Pick<Task, "tag" | "tagId">): string | null => task.tag?.id ?? task.tagId ?? null;

/** Open tasks the backlog may show at all: "backlog" or "planned", never a highlight. */
export function isBacklogEligible(task: Pick<Task, "status" | "type">): boolean {
  return (task.status === "backlog" || task.status === "planned") && task.type !== "highlight";
}

function passesStatus(task: Pick<Task, "status">, status: BacklogStatusFilter): boolean {
  if (status === "planned") return task.status === "planned";
  if (status === "unplanned") return task.status === "backlog";
  return true;
}

export function applyBacklogFilters<T extends Task>(tasks: readonly T[], filters: BacklogFilters): T[] {
  const selected = new Set(filters.tagIds);
  const byTags = selected.size > 0 || filters.includeUntagged;
  return tasks.filter((task) => {
    if (!isBacklogEligible(task) || !passesStatus(task, filters.status)) return false;
    if (!byTags) return true;
    const tagId = taskTagId(task);
    return tagId === null ? filters.includeUntagged : selected.has(tagId);
  });
}

/** The ids a tick of `tagId` acts on: a context with all its channels, else the id alone. */
export function tagGroup(tagId: string, tree: readonly TagTreeNode[]): string[] {
  const node = tree.find((n) => n.tag.id === tagId);
  return node ? [node.tag.id, ...node.children.map((c) => c.id)] : [tagId];
}

/** Adds the whole group when part of it is missing, removes it when all of it is selected. */
export function toggleTagSelection(selected: readonly string[], tagId: string, tree: readonly TagTreeNode[]): string[] {
  const group = tagGroup(tagId, tree);
  const chosen = new Set(selected);
  if (group.every((id) => chosen.has(id))) return selected.filter((id) => !group.includes(id));
  return [...selected, ...group.filter((id) => !chosen.has(id))];
}

export type CheckState = "checked" | "indeterminate" | "unchecked";

export function contextCheckState(node: TagTreeNode, selected: readonly string[]): CheckState {
  const group = [node.tag.id, ...node.children.map((c) => c.id)];
  const count = group.filter((id) => selected.includes(id)).length;
  if (count === group.length) return "checked";
  return count > 0 ? "indeterminate" : "unchecked";
}

/** Removes the ids that are neither a context nor a channel of the tree; the same object when none goes. */
export function pruneBacklogFilters(filters: BacklogFilters, tree: readonly TagTreeNode[]): BacklogFilters {
  const known = new Set(tree.flatMap((node) => [node.tag.id, ...node.children.map((c) => c.id)]));
  const tagIds = filters.tagIds.filter((id) => known.has(id));
  return tagIds.length === filters.tagIds.length ? filters : { ...filters, tagIds };
}

/**
 * Reads a stored value. Only the three statuses count as a status, `includeUntagged`
 * only when it is `true`, and only the texts of a list as tag ids; anything else takes
 * the default. Throws when the text is not JSON (the hook logs it).
 */
export function parseStoredBacklogFilters(raw: string | null): BacklogFilters {
  if (raw === null) return DEFAULT_BACKLOG_FILTERS;
  const value: unknown = JSON.parse(raw);
  if (!value || typeof value !== "object" || Array.isArray(value)) return DEFAULT_BACKLOG_FILTERS;
  const record = value as Record<string, unknown>;
  const status = BACKLOG_STATUS_FILTERS.find((s) => s === record.status) ?? "all";
  const tagIds = Array.isArray(record.tagIds) ? record.tagIds.filter((id): id is string => typeof id === "string") : [];
  return { status, tagIds: [...new Set(tagIds)], includeUntagged: record.includeUntagged === true };
}

export interface BacklogCounts {
  status: Record<BacklogStatusFilter, number>;
  /** Tasks per tag id, among the eligible tasks that pass the current status. */
  byTag: Map<string, number>;
  untagged: number;
}

export function backlogCounts(tasks: readonly Task[], status: BacklogStatusFilter): BacklogCounts {
  const eligible = tasks.filter(isBacklogEligible);
  const counts: BacklogCounts = {
    status: {
      all: eligible.length,
      planned: eligible.filter((t) => passesStatus(t, "planned")).length,
      unplanned: eligible.filter((t) => passesStatus(t, "unplanned")).length,
    },
    byTag: new Map(),
    untagged: 0,
  };
  for (const task of eligible) {
    if (!passesStatus(task, status)) continue;
    const tagId = taskTagId(task);
    if (tagId === null) counts.untagged += 1;
    else counts.byTag.set(tagId, (counts.byTag.get(tagId) ?? 0) + 1);
  }
  return counts;
}

export function contextCount(node: TagTreeNode, byTag: ReadonlyMap<string, number>): number {
  return [node.tag, ...node.children].reduce((sum, tag) => sum + (byTag.get(tag.id) ?? 0), 0);
}

export interface TagSearchRow {
  node: TagTreeNode;
  /** The context itself matches: it is listed with a check box and all its channels. */
  matches: boolean;
  channels: Tag[];
}

export function searchTagTree(tree: readonly TagTreeNode[], query: string): TagSearchRow[] {
  const q = query.trim().toLocaleLowerCase();
  if (!q) return tree.map((node) => ({ node, matches: true, channels: node.children }));
  const rows: TagSearchRow[] = [];
  for (const node of tree) {
    const contextName = node.tag.name.toLocaleLowerCase();
    if (contextName.includes(q)) {
      rows.push({ node, matches: true, channels: node.children });
      continue;
    }
    const channels = node.children.filter((channel) => {
      const name = channel.name.toLocaleLowerCase();
      return name.includes(q) || `${contextName} › ${name}`.includes(q);
    });
    if (channels.length > 0) rows.push({ node, matches: false, channels });
  }
  return rows;
}

/** The compact trigger's label: what the filters keep, or "Filtrer le backlog". */
export function backlogFilterSummary(filters: BacklogFilters): string {
  if (isDefaultBacklogFilters(filters)) return "Filtrer le backlog";
  const parts: string[] = [];
  if (filters.status !== "all") parts.push(backlogStatusLabels[filters.status]);
  if (filters.tagIds.length > 0) parts.push(`${filters.tagIds.length} tag${filters.tagIds.length > 1 ? "s" : ""}`);
  if (filters.includeUntagged) parts.push("Sans tag");
  return parts.join(" · ");
}

export function activeFiltersText(count: number): string {
  const s = count > 1 ? "s" : "";
  return `${count} filtre${s} actif${s}`;
}

export const BACKLOG_BUCKET_ORDER: readonly BacklogBucket[] = [
  "overdue", "next_3_days", "next_week", "next_month", "next_quarter", "next_year", "no_date",
];

const DAY_MS = 86_400_000;
// Fixed lengths for the order inside a bucket, not calendar months or years.
const HORIZON_MS: Record<string, number> = {
  next_3_days: 3 * DAY_MS,
  next_week: 7 * DAY_MS,
  next_month: 30 * DAY_MS,
  next_quarter: 90 * DAY_MS,
  next_year: 365 * DAY_MS,
};

function instantMs(value: string | null | undefined): number | null {
  if (!value) return null;
  const date = parseInstant(value);
  return isValid(date) ? date.getTime() : null;
}

/** When the task is due, for the order inside a bucket; infinitely late without a horizon or a day. */
export function backlogDueInstant(task: Pick<Task, "deadlineType" | "deadlineSetAt" | "scheduledDate">): number {
  const setAt = instantMs(task.deadlineSetAt);
  const length = task.deadlineType ? HORIZON_MS[task.deadlineType] : undefined;
  if (setAt !== null && length !== undefined) return setAt + length;
  return instantMs(task.scheduledDate) ?? Number.POSITIVE_INFINITY;
}

export interface BacklogGroup<T> {
  bucket: BacklogBucket;
  tasks: T[];
}

/** The non-empty buckets in their fixed order, each ordered by due instant (ties keep list order). */
export function groupBacklog<T extends Task>(tasks: readonly T[], zone: string, now: Date = new Date()): BacklogGroup<T>[] {
  const buckets = new Map<BacklogBucket, { task: T; due: number; index: number }[]>();
  tasks.forEach((task, index) => {
    const bucket = getDeadlineBucket(task, zone, now);
    const list = buckets.get(bucket) ?? [];
    list.push({ task, due: backlogDueInstant(task), index });
    buckets.set(bucket, list);
  });
  return BACKLOG_BUCKET_ORDER.filter((bucket) => buckets.has(bucket)).map((bucket) => ({
    bucket,
    tasks: buckets
      .get(bucket)!
      .sort((a, b) => (a.due === b.due ? a.index - b.index : a.due < b.due ? -1 : 1))
      .map((entry) => entry.task),
  }));
}
