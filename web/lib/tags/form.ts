import { changedFields } from "@/lib/changed-fields";
import type { Tag } from "@/lib/types";

/** The colour of a new tag; not one of the offered swatches, so none is selected until the user picks one. */
export const DEFAULT_TAG_COLOR = "#E17C4F";

export const TAG_COLORS = [
  "#E91E63", "#EC407A", "#CE93D8", "#9C27B0", "#7E57C2", "#673AB7", "#42A5F5", "#2196F3", "#757575",
  "#26C6DA", "#00ACC1", "#00897B", "#00796B", "#009688", "#4CAF50", "#66BB6A", "#8BC34A", "#FDD835",
  "#FFB300", "#FF9800", "#FF6F00", "#FF5722", "#F4511E", "#E64A19", "#8D6E63", "#6D4C41",
] as const;

export type TagMode = "context" | "channel";

export interface TagForm {
  name: string;
  color: string;
  isPersonal: boolean;
  isDefault: boolean;
}

/** What the dialog's form starts from: the edited tag's values, or an empty new tag. */
export function initialTagForm(tag: Tag | null | undefined): TagForm {
  if (!tag) return { name: "", color: DEFAULT_TAG_COLOR, isPersonal: false, isDefault: false };
  return { name: tag.name, color: tag.color, isPersonal: tag.isPersonal, isDefault: tag.isDefault };
}

/** A dialog is for a context when its mode says so or it has no parent to file the tag under. */
export function isContextDialog(mode: TagMode, parentId: string | null | undefined): boolean {
  return mode === "context" || !parentId;
}

export interface TagRequestBody {
  name: string;
  color: string;
  isPersonal: boolean;
  isDefault: boolean;
  parentId: string | null;
}

/**
 * The body of a create or an edit. Only contexts carry the flags, and a tag keeps its
 * parent for life: an edit sends the parent it already has.
 */
export function tagRequestBody(form: TagForm, parentId: string | null | undefined, isContext: boolean): TagRequestBody {
  return {
    name: form.name.trim(),
    color: form.color,
    isPersonal: isContext ? form.isPersonal : false,
    isDefault: isContext ? form.isDefault : false,
    parentId: isContext ? null : (parentId ?? null),
  };
}

const sameName = (a: string, b: string) => a.trim().normalize("NFC").toLowerCase() === b.trim().normalize("NFC").toLowerCase();

/**
 * Why a name cannot be saved because a sibling has it (two contexts, or two channels of one context,
 * never share a name, trimmed and whatever the case); null when it is free. `ownId` is the edited tag.
 */
export function duplicateNameError(
  name: string,
  tree: readonly Tag[] | undefined,
  parentId: string | null,
  ownId: string | null = null,
): string | null {
  if (name.trim() === "") return null;
  const siblings = parentId === null ? (tree ?? []) : ((tree ?? []).find((t) => t.id === parentId)?.children ?? []);
  const taken = siblings.find((t) => t.id !== ownId && sameName(t.name, name));
  if (!taken) return null;
  return parentId === null ? `A context named "${taken.name}" already exists` : `This context already has a channel named "${taken.name}"`;
}

/**
 * The body of an edit: only the fields whose value differs from the tag as the dialog loaded
 * it, so that a stale dialog never writes back what the user did not change.
 */
export function changedTagFields(form: TagForm, tag: Tag, isContext: boolean): Partial<TagRequestBody> {
  return changedFields(tagRequestBody(form, tag.parentId, isContext), tagRequestBody(initialTagForm(tag), tag.parentId, isContext));
}
