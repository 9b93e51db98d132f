// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { FilterCondition, SourceProperty } from "@/lib/types";
import {
  booleanFieldValue,
  FILTERABLE_PROPERTY_TYPES,
  isIncomplete,
  newCondition,
  numberFieldValue,
  operatorsFor,
  propertyTypeLabel,
  withOperator,
  withProperty,
  withValue,
} from "./filter-operators";

const menu = (type: string) => operatorsFor(type).map((op) => `${op.code}:${op.label}:${op.kind}`);

describe("FILTER_OPERATORS", () => {
  it("lists the filterable types in their order", () => {
    expect(FILTERABLE_PROPERTY_TYPES).toEqual([
      "title", "rich_text", "url", "email", "phone_number", "number", "unique_id", "select", "status", "multi_select",
      "checkbox", "date", "created_time", "last_edited_time", "people", "created_by", "last_edited_by", "relation", "files",
    ]);
  });

  it.each([
    ["title", ["contains:contains:text", "does_not_contain:does not contain:text", "equals:is:text", "does_not_equal:is not:text",
      "starts_with:starts with:text", "ends_with:ends with:text", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["number", ["equals:=:number", "does_not_equal:≠:number", "greater_than:>:number", "greater_than_or_equal_to:≥:number",
      "less_than:<:number", "less_than_or_equal_to:≤:number", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["unique_id", ["equals:=:number", "does_not_equal:≠:number", "greater_than:>:number", "greater_than_or_equal_to:≥:number",
      "less_than:<:number", "less_than_or_equal_to:≤:number"]],
    ["status", ["equals:is:option", "does_not_equal:is not:option", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["multi_select", ["contains:contains:option", "does_not_contain:does not contain:option", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["checkbox", ["equals:is:boolean", "does_not_equal:is not:boolean"]],
    ["last_edited_time", ["equals:is:date", "before:is before:date", "after:is after:date", "on_or_before:is on or before:date",
      "on_or_after:is on or after:date", "past_week:in the past week:none", "past_month:in the past month:none",
      "past_year:in the past year:none", "this_week:this week:none", "next_week:next week:none", "next_month:next month:none",
      "next_year:next year:none", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["people", ["contains:contains:user", "does_not_contain:does not contain:user", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["created_by", ["contains:is:user", "does_not_contain:is not:user"]],
    ["relation", ["contains:contains:page", "does_not_contain:does not contain:page", "is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["files", ["is_empty:is empty:none", "is_not_empty:is not empty:none"]],
    ["formula", []],
    ["constructor", []],
  ])("%s offers its operators in menu order", (type, expected) => {
    expect(menu(type)).toEqual(expected);
  });

  it("gives url, email and phone the text operators, select those of status, the time stamps those of date", () => {
    for (const type of ["rich_text", "url", "email", "phone_number"]) expect(menu(type)).toEqual(menu("title"));
    expect(menu("select")).toEqual(menu("status"));
    expect(menu("created_time")).toEqual(menu("date"));
    expect(menu("last_edited_by")).toEqual(menu("created_by"));
  });
});

const schema: SourceProperty[] = [
  { id: "title", name: "Name", type: "title" },
  { id: "due", name: "Due", type: "date" },
  { id: "owner", name: "Owner", type: "people" },
  { id: "formula", name: "Score", type: "formula" },
];

describe("condition edits", () => {
  const dated: FilterCondition = {
    propertyId: "due", propertyName: "Due", propertyType: "date", operator: "before", value: "2026-03-04", valueLabel: "x",
  };

  it("moving to a people property takes its first operator and drops the value", () => {
    expect(withProperty(dated, schema[2])).toEqual({
      propertyId: "owner", propertyName: "Owner", propertyType: "people", operator: "contains",
    });
  });

  it("another operator drops the value", () => {
    expect(withOperator(dated, "after")).toEqual({ propertyId: "due", propertyName: "Due", propertyType: "date", operator: "after" });
  });

  it("an emptied value removes value and label; a picked one keeps its label", () => {
    expect(withValue(dated, undefined)).not.toHaveProperty("value");
    expect(withValue(withProperty(dated, schema[2]), "@me", "Me")).toMatchObject({ value: "@me", valueLabel: "Me" });
  });

  it.each([
    ["the first people property", schema, { propertyId: "owner", propertyType: "people", operator: "contains" }],
    ["else the first filterable one", [schema[3], schema[1]], { propertyId: "due", propertyType: "date", operator: "equals" }],
    ["nothing without a filterable property", [schema[3]], null],
  ])("Add condition uses %s", (_name, properties, expected) => {
    const condition = newCondition(properties);
    if (expected === null) {
      expect(condition).toBeNull();
    } else {
      expect(condition).toMatchObject(expected);
      expect(condition).not.toHaveProperty("value");
    }
  });

  it.each([
    [{ operator: "contains", propertyType: "people" }, true],
    [{ operator: "contains", propertyType: "people", value: "@me" }, false],
    [{ operator: "is_empty", propertyType: "people" }, false],
    [{ operator: "equals", propertyType: "checkbox", value: false }, false],
    [{ operator: "equals", propertyType: "number", value: 0 }, false],
    [{ operator: "equals", propertyType: "title", value: "" }, true],
    [{ operator: "before", propertyType: "people", value: "x" }, true],
  ])("a condition %o is incomplete: %s", (fields, expected) => {
    expect(isIncomplete({ propertyId: "p", propertyName: "P", ...fields })).toBe(expected);
  });
});

describe("value fields", () => {
  it.each([
    ["", undefined],
    ["  ", undefined],
    ["3", 3],
    ["0", 0],
    ["-1.5", -1.5],
    ["1e400", undefined],
    ["abc", undefined],
  ])("the number field %j stores %j", (text, expected) => {
    expect(numberFieldValue(text)).toBe(expected);
  });

  it.each([
    [true, "true"],
    ["true", "true"],
    [false, "false"],
    ["yes", "false"],
    [undefined, ""],
  ] as const)("a stored %j reads as %j", (value, expected) => {
    expect(booleanFieldValue(value)).toBe(expected);
  });

  it("shows a type with blanks for underscores", () => {
    expect(propertyTypeLabel("last_edited_time")).toBe("last edited time");
  });
});
