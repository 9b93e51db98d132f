import type { SourceConfig, SourceProperty, SourceSettings, StatusPropertyRef } from "@/lib/types";

// The pure half of a Notion table's settings: the working copy the settings dialog edits, the
// summary on the table's card, the display choice and the status column's done values.

export const MAX_DISPLAY_PROPERTIES = 3;

/** The property types offered for each role of a table's settings. */
export const MAPPING_PROPERTY_TYPES = {
  time: ["number"],
  estimate: ["number"],
  status: ["status", "select"],
  doneDate: ["date"],
  channel: ["select", "multi_select", "status", "relation", "people"],
} as const satisfies Record<string, readonly string[]>;

/** Properties never offered on a card. */
const NOT_DISPLAYABLE = new Set(["title", "files", "button", "verification"]);

export interface WorkingCopy {
  settings: SourceSettings & { filter: NonNullable<SourceSettings["filter"]>; displayPropertyIds: string[] };
  mode: SourceConfig["mode"];
  defaultTagId: string | null;
}

export const EMPTY_WORKING_COPY: WorkingCopy = {
  settings: { filter: [], displayPropertyIds: [] },
  mode: "sync",
  defaultTagId: null,
};

/** What the settings dialog edits, taken from the stored configuration when it opens. */
export function workingCopyOf(config: SourceConfig): WorkingCopy {
  const settings = config.settings ?? {};
  return {
    settings: {
      ...settings,
      filter: Array.isArray(settings.filter) ? settings.filter : [],
      displayPropertyIds: Array.isArray(settings.displayPropertyIds) ? settings.displayPropertyIds : [],
    },
    mode: config.mode === "import" ? "import" : "sync",
    defaultTagId: config.defaultTagId ?? null,
  };
}

/** The card's line: "Import only", "Syncs time + done", or "Sync back" when nothing is written back. */
export function syncSummary(config: Pick<SourceConfig, "mode" | "settings">): string {
  if (config.mode === "import") return "Import only";
  const settings = config.settings ?? {};
  const parts: string[] = [];
  if (settings.time) parts.push("time");
  if ((settings.status && settings.status.doneValue) || settings.doneDate) parts.push("done");
  return parts.length > 0 ? `Syncs ${parts.join(" + ")}` : "Sync back";
}

export function filterCount(config: Pick<SourceConfig, "settings">): number {
  const filter = config.settings?.filter;
  return Array.isArray(filter) ? filter.length : 0;
}

export function displayableProperties(schema: readonly SourceProperty[]): SourceProperty[] {
  return schema.filter((property) => !NOT_DISPLAYABLE.has(property.type));
}

/** The selected ids that still name a displayable property: only these count toward the limit. */
export function shownDisplayIds(schema: readonly SourceProperty[], selected: readonly string[]): string[] {
  const shown = new Set(displayableProperties(schema).map((property) => property.id));
  return selected.filter((id) => shown.has(id));
}

/** A click on a property of the display choice: a selected one leaves, another joins at the end while there is room. */
export function toggleDisplayProperty(schema: readonly SourceProperty[], selected: readonly string[], id: string): string[] {
  if (selected.includes(id)) return selected.filter((candidate) => candidate !== id);
  if (shownDisplayIds(schema, selected).length >= MAX_DISPLAY_PROPERTIES) return [...selected];
  return [...selected, id];
}

/** The option names of the first status group named like "complete" or "done", in the options' order. */
export function completedOptionNames(property: SourceProperty): string[] {
  const group = (property.statusGroups ?? []).find((candidate) => /complete|done/i.test(candidate.name));
  if (!group) return [];
  const ids = new Set(group.optionIds);
  return (property.options ?? []).filter((option) => ids.has(option.id)).map((option) => option.name);
}

/** The status reference a newly chosen status column starts with. */
export function statusRefFor(property: SourceProperty): StatusPropertyRef {
  return {
    propertyId: property.id,
    propertyName: property.name,
    propertyType: property.type,
    doneValue: "",
    doneValues: completedOptionNames(property),
  };
}

/** The value written when a task is done; a real option joins the done values, the empty text leaves them. */
export function withDoneValue(status: StatusPropertyRef, doneValue: string): StatusPropertyRef {
  const doneValues = status.doneValues ?? [];
  if (doneValue === "") return { ...status, doneValue, doneValues };
  return { ...status, doneValue, doneValues: doneValues.includes(doneValue) ? doneValues : [...doneValues, doneValue] };
}

export function toggleDoneValue(status: StatusPropertyRef, name: string): StatusPropertyRef {
  const doneValues = status.doneValues ?? [];
  return {
    ...status,
    doneValues: doneValues.includes(name) ? doneValues.filter((candidate) => candidate !== name) : [...doneValues, name],
  };
}

/**
 * A select's items cannot carry the empty text as their value, so option names travel as
 * their position in the list; `optionAt` reads a picked value back.
 */
export const optionValue = (index: number) => `option:${index}`;

export function optionAt<T>(options: readonly T[], value: string): T | undefined {
  const match = /^option:(\d+)$/.exec(value);
  return match ? options[Number(match[1])] : undefined;
}

/** The item value of the entry that stands for no choice (no property, leave the status alone). */
export const NONE_VALUE = "none:";
