import type { FilterCondition, SourceProperty } from "@/lib/types";

// The operators a table filter offers for each kind of table property, in menu order, and the
// pure edits of a filter condition. The codes are what the service receives in `operator`.

export type ValueKind = "text" | "number" | "date" | "boolean" | "option" | "user" | "page" | "none";

export interface FilterOperator {
  code: string;
  label: string;
  kind: ValueKind;
}

const op = (code: string, label: string, kind: ValueKind): FilterOperator => ({ code, label, kind });

const EMPTINESS = [op("is_empty", "is empty", "none"), op("is_not_empty", "is not empty", "none")];

const TEXT = [
  op("contains", "contains", "text"),
  op("does_not_contain", "does not contain", "text"),
  op("equals", "is", "text"),
  op("does_not_equal", "is not", "text"),
  op("starts_with", "starts with", "text"),
  op("ends_with", "ends with", "text"),
  ...EMPTINESS,
];

const NUMBER_COMPARISONS = [
  op("equals", "=", "number"),
  op("does_not_equal", "≠", "number"),
  op("greater_than", ">", "number"),
  op("greater_than_or_equal_to", "≥", "number"),
  op("less_than", "<", "number"),
  op("less_than_or_equal_to", "≤", "number"),
];

const OPTION = [op("equals", "is", "option"), op("does_not_equal", "is not", "option"), ...EMPTINESS];
const MULTI_OPTION = [op("contains", "contains", "option"), op("does_not_contain", "does not contain", "option"), ...EMPTINESS];

const DATE = [
  op("equals", "is", "date"),
  op("before", "is before", "date"),
  op("after", "is after", "date"),
  op("on_or_before", "is on or before", "date"),
  op("on_or_after", "is on or after", "date"),
  op("past_week", "in the past week", "none"),
  op("past_month", "in the past month", "none"),
  op("past_year", "in the past year", "none"),
  op("this_week", "this week", "none"),
  op("next_week", "next week", "none"),
  op("next_month", "next month", "none"),
  op("next_year", "next year", "none"),
  ...EMPTINESS,
];

const PEOPLE = [op("contains", "contains", "user"), op("does_not_contain", "does not contain", "user"), ...EMPTINESS];
const PERSON = [op("contains", "is", "user"), op("does_not_contain", "is not", "user")];
const RELATION = [op("contains", "contains", "page"), op("does_not_contain", "does not contain", "page"), ...EMPTINESS];

/** Every filterable property type with its operators; the keys' order is the order of the types. */
export const FILTER_OPERATORS: Readonly<Record<string, readonly FilterOperator[]>> = {
  title: TEXT,
  rich_text: TEXT,
  url: TEXT,
  email: TEXT,
  phone_number: TEXT,
  number: [...NUMBER_COMPARISONS, ...EMPTINESS],
  unique_id: NUMBER_COMPARISONS,
  select: OPTION,
  status: OPTION,
  multi_select: MULTI_OPTION,
  checkbox: [op("equals", "is", "boolean"), op("does_not_equal", "is not", "boolean")],
  date: DATE,
  created_time: DATE,
  last_edited_time: DATE,
  people: PEOPLE,
  created_by: PERSON,
  last_edited_by: PERSON,
  relation: RELATION,
  files: EMPTINESS,
};

export const FILTERABLE_PROPERTY_TYPES: readonly string[] = Object.keys(FILTER_OPERATORS);

/** The option-typed properties: their values are names of the property's options. */
export const OPTION_PROPERTY_TYPES: readonly string[] = ["select", "multi_select", "status"];

export function operatorsFor(type: string | null | undefined): readonly FilterOperator[] {
  return (type && Object.prototype.hasOwnProperty.call(FILTER_OPERATORS, type) ? FILTER_OPERATORS[type] : undefined) ?? [];
}

/** The operator of a condition as its type lists it; undefined when the type does not list it. */
export function conditionOperator(condition: Pick<FilterCondition, "propertyType" | "operator">): FilterOperator | undefined {
  return operatorsFor(condition.propertyType).find((candidate) => candidate.code === condition.operator);
}

/** A condition that needs a value and has none yet; the service refuses such a filter. */
export function isIncomplete(condition: FilterCondition): boolean {
  const operator = conditionOperator(condition);
  return !operator || (operator.kind !== "none" && (condition.value === undefined || condition.value === ""));
}

function withoutValue(condition: FilterCondition): FilterCondition {
  const { value: _value, valueLabel: _label, ...rest } = condition;
  return rest;
}

/** The condition moved onto another property: that type's first operator, and no value. */
export function withProperty(condition: FilterCondition, property: SourceProperty): FilterCondition {
  return withoutValue({
    ...condition,
    propertyId: property.id,
    propertyName: property.name,
    propertyType: property.type,
    operator: operatorsFor(property.type)[0]?.code ?? "",
  });
}

export function withOperator(condition: FilterCondition, operator: string): FilterCondition {
  return withoutValue({ ...condition, operator });
}

/** The condition with a value entered; an absent value (an emptied field) removes value and label. */
export function withValue(condition: FilterCondition, value: FilterCondition["value"], label?: string): FilterCondition {
  const next = withoutValue(condition);
  if (value === undefined) return next;
  return label === undefined ? { ...next, value } : { ...next, value, valueLabel: label };
}

/**
 * The condition "Add condition" appends: on the table's first "people" property, else on its
 * first filterable property, with the type's first operator; null when nothing can be filtered.
 */
export function newCondition(schema: readonly SourceProperty[]): FilterCondition | null {
  const property =
    schema.find((candidate) => candidate.type === "people") ??
    schema.find((candidate) => FILTERABLE_PROPERTY_TYPES.includes(candidate.type));
  if (!property) return null;
  return {
    propertyId: property.id,
    propertyName: property.name,
    propertyType: property.type,
    operator: operatorsFor(property.type)[0].code,
  };
}

/** What a number field stores: a finite number (0 included), or nothing for an empty or unreadable field. */
export function numberFieldValue(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const number = Number(text);
  return Number.isFinite(number) ? number : undefined;
}

/** How a boolean condition's stored value reads: "true" for true or "true", "false" for another value, "" when absent. */
export function booleanFieldValue(value: FilterCondition["value"]): "" | "true" | "false" {
  if (value === undefined) return "";
  return value === true || value === "true" ? "true" : "false";
}

/** A property type as the property list shows it, every "_" a blank. */
export function propertyTypeLabel(type: string): string {
  return type.replaceAll("_", " ");
}
