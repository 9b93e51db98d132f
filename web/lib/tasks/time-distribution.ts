import { isOnDayInZone } from "@/lib/dates/day";
import type { Tag, Task } from "@/lib/types";
import { plannedMinutes } from "./card-labels";

// How the minutes of the tasks finished on a day divide between contexts (inner ring) and
// their channels (outer ring). Pure, for the wrap-up's chart.

export const UNTAGGED_KEY = "untagged";
export const UNKNOWN_COLOR = "#6b7280";
const UNKNOWN_NAME = "Unknown";

export interface RingSegment {
  /** The context or channel key. */
  name: string;
  value: number;
  fill: string;
  /** The context key this outer segment belongs to; absent on the inner ring and for unlinked segments. */
  parentKey?: string;
}

export interface TimeDistribution {
  /** Tasks finished on the day, also those planned at 0 minutes. */
  finishedCount: number;
  totalMinutes: number;
  inner: RingSegment[];
  outer: RingSegment[];
  /** Every key's display name. */
  labels: Record<string, string>;
}

interface Total {
  minutes: number;
  name: string;
  color: string;
  link?: string;
}

/** Every tag of the list and of the `children` lists below it, by id; a tag met twice is walked once. */
export function indexTags(tags: readonly Tag[]): Map<string, Tag> {
  const index = new Map<string, Tag>();
  const stack = [...tags];
  while (stack.length > 0) {
    const tag = stack.pop()!;
    // The service's tree has two levels; a cycle in a broken answer must not loop forever.
    if (!tag || typeof tag.id !== "string" || index.has(tag.id)) continue;
    index.set(tag.id, tag);
    if (Array.isArray(tag.children)) stack.push(...tag.children);
  }
  return index;
}

function add(totals: Map<string, Total>, key: string, minutes: number, name: string, color: string, link?: string) {
  const entry = totals.get(key);
  if (entry) entry.minutes += minutes;
  else totals.set(key, { minutes, name, color, ...(link !== undefined ? { link } : {}) });
}

const byMinutes = (a: [string, Total], b: [string, Total]) => b[1].minutes - a[1].minutes;

/** The done tasks whose completion falls on `day` in `zone`. */
export function finishedOnDay(tasks: readonly Task[], day: Date, zone: string): Task[] {
  return tasks.filter((t) => t.status === "done" && t.completedAt && isOnDayInZone(t.completedAt, day, zone));
}

export function deriveTimeDistribution(tasks: readonly Task[], tags: readonly Tag[], day: Date, zone: string): TimeDistribution {
  const index = indexTags(tags);
  const contexts = new Map<string, Total>();
  const channels = new Map<string, Total>();
  const finished = finishedOnDay(tasks, day, zone);

  for (const task of finished) {
    const minutes = plannedMinutes(task);
    const tagId = task.tag?.id ?? task.tagId ?? null;
    const name = task.tag?.name ?? UNKNOWN_NAME;
    const color = task.tag?.color ?? UNKNOWN_COLOR;
    if (tagId === null) {
      add(contexts, UNTAGGED_KEY, minutes, "No channel", UNKNOWN_COLOR);
      add(channels, UNTAGGED_KEY, minutes, "No channel", UNKNOWN_COLOR);
      continue;
    }
    const parentId = index.get(tagId)?.parentId;
    if (parentId) {
      const parent = index.get(parentId);
      add(contexts, parentId, minutes, parent?.name ?? UNKNOWN_NAME, parent?.color ?? UNKNOWN_COLOR);
      add(channels, tagId, minutes, name, color, parentId);
    } else {
      add(contexts, tagId, minutes, name, color);
      add(channels, tagId, minutes, name, color);
    }
  }

  const innerEntries = [...contexts].sort(byMinutes);
  const inner = innerEntries.map(([key, t]) => ({ name: key, value: t.minutes, fill: t.color }));
  const outer: RingSegment[] = [];
  for (const [contextKey, context] of innerEntries) {
    const members = [...channels].filter(([key, t]) => (t.link ?? key) === contextKey).sort(byMinutes);
    if (members.length === 0) outer.push({ name: contextKey, value: context.minutes, fill: context.color });
    else if (members.length === 1 && members[0][0] === contextKey) outer.push({ name: contextKey, value: members[0][1].minutes, fill: members[0][1].color });
    else for (const [key, t] of members) outer.push({ name: key, value: t.minutes, fill: t.color, parentKey: contextKey });
  }

  const labels: Record<string, string> = {};
  for (const [key, t] of contexts) labels[key] = t.name;
  for (const [key, t] of channels) labels[key] ??= t.name;
  return { finishedCount: finished.length, totalMinutes: innerEntries.reduce((sum, [, t]) => sum + t.minutes, 0), inner, outer, labels };
}

/** 45min, 2h, 1h30m. */
export function formatChartMinutes(minutes: number): string {
  if (minutes < 60) return `${minutes}min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h${rest}m`;
}

export type ChartHover = { ring: "parent" | "child"; index: number; name: string } | null;

/** Whether outer segment `segment` belongs to the context `contextKey`. */
const related = (segment: RingSegment, contextKey: string) => segment.parentKey === contextKey || segment.name === contextKey;

export function innerEmphasis(dist: TimeDistribution, i: number, hover: ChartHover): { opacity: number; grown: boolean } {
  if (!hover) return { opacity: 1, grown: false };
  const key = dist.inner[i].name;
  if (hover.ring === "parent") return { opacity: hover.index === i ? 1 : 0.4, grown: hover.index === i };
  const segment = dist.outer[hover.index];
  const on = segment !== undefined && related(segment, key);
  return { opacity: on ? 1 : 0.4, grown: on };
}

export function outerEmphasis(dist: TimeDistribution, j: number, hover: ChartHover): { opacity: number; grown: boolean } {
  if (!hover) return { opacity: 1, grown: false };
  if (hover.ring === "child") return { opacity: hover.index === j ? 1 : 0.4, grown: hover.index === j };
  const context = dist.inner[hover.index];
  return { opacity: context !== undefined && related(dist.outer[j], context.name) ? 1 : 0.4, grown: false };
}
