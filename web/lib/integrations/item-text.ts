import { format } from "date-fns";

import type { ExternalItemChip, ExternalSprint } from "@/lib/types";
import { readIsoDate } from "./panel-filters";

// How the side panel writes an item's values: the chips of a card, the properties of the detail, the
// sprint and due rows. A part that does not read as a date is shown as it stands.

const RANGE = " → ";

function written(part: string, pattern: string): string {
  const date = readIsoDate(part.trim());
  return date ? format(date, pattern) : part;
}

/** A chip's value on a card: dates as "MMM d", a range as both ends so. */
export function chipCardValue(chip: Pick<ExternalItemChip, "displayValue" | "rawValue">): string {
  if (!chip.rawValue) return chip.displayValue;
  if (chip.displayValue.includes(RANGE)) return chip.displayValue.split(RANGE).map((part) => written(part, "MMM d")).join(RANGE);
  return written(chip.rawValue, "MMM d");
}

const DATE_TYPES = new Set(["date", "created_time", "last_edited_time"]);

/** A property's text in the detail: a date as "MMM d, yyyy"; a range with the year on its end only. */
export function detailPropertyText(property: Pick<ExternalItemChip, "type" | "displayValue" | "rawValue">): string {
  if (!DATE_TYPES.has(property.type) && !property.rawValue) return property.displayValue;
  const parts = property.displayValue.split(RANGE);
  if (parts.length === 1) return written(parts[0], "MMM d, yyyy");
  return [written(parts[0], "MMM d"), ...parts.slice(1).map((part) => written(part, "MMM d, yyyy"))].join(RANGE);
}

const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/**
 * The detail's property rows: those with a value, less those the detail already shows otherwise, so
 * that nothing is listed twice: the status property behind the status pill, and a property named as
 * one of the fact rows shown (a Notion "Assignee" people property beside the assignee fact).
 */
export function detailPropertyRows<P extends Pick<ExternalItemChip, "name" | "type" | "displayValue">>(
  properties: readonly P[] | undefined,
  shown: { status?: string | null; factLabels: readonly string[] },
): P[] {
  return (properties ?? []).filter((property) => {
    if (!property.displayValue) return false;
    const isStatus = property.type === "status" || sameName(property.name, "Status");
    if (isStatus && shown.status && property.displayValue === shown.status) return false;
    return !shown.factLabels.some((label) => sameName(label, property.name));
  });
}

/** The detail's sprint row; null for a closed sprint. */
export function sprintDetailText(sprint: ExternalSprint): string | null {
  if (sprint.state === "closed") return null;
  const phase = sprint.state === "active" ? "In progress" : "Upcoming";
  const start = readIsoDate(sprint.startDate);
  const end = readIsoDate(sprint.endDate);
  if (start && end) return `${phase} · ${format(start, "MMM d")}${RANGE}${format(end, "MMM d")}`;
  if (start) return `${phase} · starts ${format(start, "MMM d")}`;
  return phase;
}

/** The detail's due row, or null without a due date. */
export function dueText(dueDate: string | null | undefined): string | null {
  if (!dueDate) return null;
  return written(dueDate, "MMM d, yyyy");
}
