// @vitest-environment node
import { describe, expect, it } from "vitest";

import { chipCardValue, detailPropertyRows, detailPropertyText, dueText, sprintDetailText } from "./item-text";

describe("item values as text", () => {
  it.each([
    [{ displayValue: "Ops" }, "Ops"],
    [{ displayValue: "March 12, 2026", rawValue: "2026-03-12" }, "Mar 12"],
    [{ displayValue: "2026-03-12 → 2026-04-02", rawValue: "2026-03-12" }, "Mar 12 → Apr 2"],
    [{ displayValue: "2026-03-12 → later", rawValue: "2026-03-12" }, "Mar 12 → later"],
    [{ displayValue: "soon", rawValue: "soon" }, "soon"],
  ])("a card chip %j reads %s", (chip, text) => {
    expect(chipCardValue(chip)).toBe(text);
  });

  it.each([
    [{ type: "select", displayValue: "Ops" }, "Ops"],
    [{ type: "date", displayValue: "2026-03-12" }, "Mar 12, 2026"],
    [{ type: "last_edited_time", displayValue: "2026-01-05T10:00:00" }, "Jan 5, 2026"],
    [{ type: "date", displayValue: "2026-03-12 → 2026-04-02" }, "Mar 12 → Apr 2, 2026"],
    [{ type: "formula", displayValue: "2026-12-31", rawValue: "2026-12-31" }, "Dec 31, 2026"],
    [{ type: "date", displayValue: "whenever" }, "whenever"],
  ])("a detail property %j reads %s", (property, text) => {
    expect(detailPropertyText(property)).toBe(text);
  });

  it.each([
    [{ state: "active", startDate: "2026-03-02", endDate: "2026-03-15" }, "In progress · Mar 2 → Mar 15"],
    [{ state: "future", startDate: "2026-03-16" }, "Upcoming · starts Mar 16"],
    [{ state: "future" }, "Upcoming"],
    [{ state: "closed", startDate: "2026-01-01", endDate: "2026-01-14" }, null],
  ])("the sprint %j reads %s", (sprint, text) => {
    expect(sprintDetailText(sprint)).toBe(text);
  });

  it("writes a due day on the machine's calendar", () => {
    expect([dueText("2026-03-01"), dueText(null), dueText("someday")]).toEqual(["Mar 1, 2026", null, "someday"]);
  });
});

describe("the detail's property rows", () => {
  // A Notion row as the detail lists it: every property with its value.
  const properties = [
    { id: "status", name: "Status", type: "status", displayValue: "In progress" },
    { id: "assignee", name: "Assignee", type: "people", displayValue: "Demo User" },
    { id: "due", name: "Due", type: "date", displayValue: "2026-03-12" },
    { id: "effort", name: "Effort", type: "number", displayValue: "" },
    { id: "owner", name: "Owner", type: "people", displayValue: "Ana Costa" },
  ];
  const names = (rows: { name: string }[]) => rows.map((row) => row.name);

  it.each<[string, { status?: string | null; factLabels: string[] }, string[]]>([
    ["the status pill and the assignee fact shown", { status: "In progress", factLabels: ["Table", "Assignee"] }, ["Due", "Owner"]],
    ["fact labels matched whatever their case", { status: "In progress", factLabels: ["assignee ", "DUE"] }, ["Owner"]],
    ["no status pill: the status property stays", { status: null, factLabels: ["Assignee"] }, ["Status", "Due", "Owner"]],
    ["a pill of another status: the property stays", { status: "Done", factLabels: [] }, ["Status", "Assignee", "Due", "Owner"]],
  ])("%s", (_name, shown, expected) => {
    expect(names(detailPropertyRows(properties, shown))).toEqual(expected);
  });

  it("keeps a Jira detail without properties empty", () => {
    expect(detailPropertyRows(undefined, { status: "To Do", factLabels: ["Type"] })).toEqual([]);
  });
});
