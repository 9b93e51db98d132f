import type { Tag } from "@/lib/types";

// The pure half of the task title's "#" completion and of the tag drop-down:
// the tag tree flattened into rows, the trigger at the end of a title, the rows
// a query keeps, and what a pick in the drop-down means.

/** One tag of the flattened tree: a context, or a channel right after its context. */
export interface TagRow {
  tag: Tag;
  /** The context's name, or "Context > Channel" for a channel. */
  displayName: string;
  /** 0 for a context, 1 for a channel (drawn indented). */
  depth: 0 | 1;
}

/** Each context in the list's order, directly followed by its channels in theirs. */
export function flattenTags(tags: readonly Tag[] | null | undefined): TagRow[] {
  const rows: TagRow[] = [];
  for (const context of tags ?? []) {
    if (context.parentId) continue;
    rows.push({ tag: context, displayName: context.name, depth: 0 });
    for (const channel of context.children ?? []) {
      rows.push({ tag: channel, displayName: `${context.name} > ${channel.name}`, depth: 1 });
    }
  }
  return rows;
}

// A "#" and a run of ASCII word characters closing the text. Anything else
// (a space, an accented letter) after the "#" means there is no trigger.
const TRIGGER = /#([A-Za-z0-9_]*)$/;

/** The lower-case query of the trigger that ends the text ("" for a bare "#"), or null without one. */
export function tagTriggerQuery(text: string): string | null {
  const match = TRIGGER.exec(text);
  return match ? match[1].toLowerCase() : null;
}

/** The text without the trigger that ends it; what stands before the "#" (a space included) stays. */
export function stripTagTrigger(text: string): string {
  return text.replace(TRIGGER, "");
}

/**
 * The rows the completion list offers: every row but the selected tag's, and with a
 * query only those whose name or display name holds it (so a context that matches
 * brings its channels along).
 */
export function tagCandidates(rows: readonly TagRow[], query: string, selectedTagId?: string | null): TagRow[] {
  const needle = query.toLowerCase();
  return rows.filter(
    (row) =>
      row.tag.id !== selectedTagId &&
      (needle === "" || row.tag.name.toLowerCase().includes(needle) || row.displayName.toLowerCase().includes(needle)),
  );
}

/** Values of the drop-down's two entries that are not tags. */
export const NO_TAG_VALUE = "no-tag";
export const MANAGE_TAGS_VALUE = "manage-tags";

export type TagPick =
  | { kind: "tag"; tag: Tag }
  | { kind: "no-tag" }
  | { kind: "manage" };

/**
 * What choosing `value` in the drop-down does, judged against the list as it is now. A tag the list
 * no longer holds (deleted while the menu was open) leaves the task without a tag: the old tag is
 * never kept by a pick the user made.
 */
export function resolveTagPick(value: string, rows: readonly TagRow[]): TagPick {
  if (value === NO_TAG_VALUE) return { kind: "no-tag" };
  if (value === MANAGE_TAGS_VALUE) return { kind: "manage" };
  const row = rows.find((candidate) => candidate.tag.id === value);
  return row ? { kind: "tag", tag: row.tag } : { kind: "no-tag" };
}
