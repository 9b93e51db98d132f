// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { ExternalItem, ExternalItemChip } from "@/lib/types";
import {
  dateProperties, filterAndSortItems, filterLabel, loadFilters, passesDateFilter, projectCounts, sortLabel,
  DEFAULT_INTEGRATION_FILTERS, type DateFilterChoice, type IntegrationFilters,
} from "./panel-filters";

const due = (rawValue?: string): ExternalItemChip => ({ id: "due", name: "Due", type: "date", displayValue: rawValue ?? "", rawValue });
const item = (id: string, fields: Partial<ExternalItem> = {}): ExternalItem => ({ id, connectionId: "c1", key: id, title: id, ...fields });
const filters = (change: Partial<IntegrationFilters>): IntegrationFilters => ({ ...DEFAULT_INTEGRATION_FILTERS, ...change });
const ids = (items: ExternalItem[]) => items.map((i) => i.id);

describe("loadFilters", () => {
  it.each([
    ["missing", null],
    ["not JSON", "{sort:"],
    ["null", "null"],
    ["a number", "5"],
    ["a list", "[]"],
    ["a text", '"priority"'],
  ])("gives the defaults for a stored value that is %s", (_what, raw) => {
    expect(loadFilters(raw)).toEqual({ sort: "updated", sprint: "all", projects: [], dates: {} });
  });

  it("reads field by field, each unknown value falling back to its default", () => {
    const raw = JSON.stringify({ sort: "date:", sprint: "someday", projects: [4, "Website"], dates: { start: "all", due: "today", x: "soon", y: 3 } });
    expect(loadFilters(raw)).toEqual({ sort: "updated", sprint: "all", projects: ["Website"], dates: { due: "today" } });
  });

  it("keeps every known value", () => {
    const stored = { sort: "date:due", sprint: "in_sprint", projects: ["A", "B"], dates: { due: "later", start: "no_date" } };
    expect(loadFilters(JSON.stringify(stored))).toEqual(stored);
    expect(loadFilters(JSON.stringify({ sort: "priority" })).sort).toBe("priority");
    expect(loadFilters(JSON.stringify({ sort: "title", projects: "A", dates: ["today"] }))).toEqual(
      { sort: "updated", sprint: "all", projects: [], dates: {} },
    );
  });

  it("never hands out the shared defaults", () => {
    const loaded = loadFilters(null);
    loaded.projects.push("A");
    expect(loadFilters(null).projects).toEqual([]);
  });
});

describe("date tests on Wednesday 2026-03-11 (weeks run Monday to Sunday)", () => {
  const now = new Date(2026, 2, 11, 15, 30);
  const cases: [string, string | undefined, DateFilterChoice[]][] = [
    ["Tuesday", "2026-03-10", ["all", "overdue"]],
    ["today (a day)", "2026-03-11", ["all", "today", "this_week"]],
    ["today early (an instant)", new Date(2026, 2, 11, 0, 5).toISOString(), ["all", "today", "this_week"]],
    ["Sunday of the week, late", new Date(2026, 2, 15, 23, 30).toISOString(), ["all", "this_week"]],
    ["Sunday of the week", "2026-03-15", ["all", "this_week"]],
    ["next Monday", "2026-03-16", ["all", "later"]],
    ["no date", undefined, ["all", "no_date"]],
    ["an unreadable date", "next week", ["all", "no_date"]],
  ];
  it.each(cases)("%s passes exactly %j", (_what, rawValue, expected) => {
    const subject = item("x", { chips: rawValue === undefined ? [] : [due(rawValue)] });
    const passed = (["all", "overdue", "today", "this_week", "later", "no_date"] as const).filter((f) => passesDateFilter(subject, "due", f, now));
    expect(passed).toEqual(expected);
  });
});

describe("filterAndSortItems", () => {
  const now = new Date(2026, 2, 11, 9);

  it("orders by priority, the unknown between medium and low, ties in answer order", () => {
    const list = [
      item("low", { priority: "Low" }), item("none"), item("lowest", { priority: "Lowest" }), item("medium", { priority: "Medium" }),
      item("high", { priority: "High" }), item("french", { priority: "Très haute" }), item("highest", { priority: "Highest" }),
      item("odd", { priority: "Whenever" }),
    ];
    expect(ids(filterAndSortItems(list, filters({ sort: "priority" }), now))).toEqual(
      ["french", "highest", "high", "medium", "none", "odd", "low", "lowest"],
    );
    expect(ids(filterAndSortItems(list, filters({}), now))).toEqual(ids(list));
  });

  it("orders by a date property, earliest first, the undated last in answer order", () => {
    const list = [item("a"), item("b", { chips: [due("2026-03-20")] }), item("c", { chips: [due("junk")] }), item("d", { chips: [due("2026-03-01")] })];
    expect(ids(filterAndSortItems(list, filters({ sort: "date:due" }), now))).toEqual(["d", "b", "a", "c"]);
  });

  it("keeps the items of the chosen projects, the sprint test and every date filter", () => {
    const list = [
      item("web-active", { project: "Website", sprint: { state: "active" }, chips: [due("2026-03-12")] }),
      item("web-future", { project: "Website", sprint: { state: "future" }, chips: [due("2026-03-12")] }),
      item("ops-active", { project: "Ops", sprint: { state: "active" }, chips: [due("2026-03-12")] }),
      item("web-none", { project: "Website", chips: [due("2026-03-30")] }),
      item("no-project"),
    ];
    expect(ids(filterAndSortItems(list, filters({ sprint: "active" }), now))).toEqual(["web-active", "ops-active"]);
    expect(ids(filterAndSortItems(list, filters({ sprint: "in_sprint", projects: ["Website"] }), now))).toEqual(["web-active", "web-future"]);
    expect(ids(filterAndSortItems(list, filters({ sprint: "no_sprint" }), now))).toEqual(["web-none", "no-project"]);
    expect(ids(filterAndSortItems(list, filters({ dates: { due: "this_week" }, projects: ["Website"] }), now))).toEqual(["web-active", "web-future"]);
    expect(ids(filterAndSortItems(list, filters({ projects: [""] }), now))).toEqual(["no-project"]);
  });
});

describe("date properties, projects and labels", () => {
  const list = [
    item("a", { project: "Website", chips: [{ id: "area", name: "Area", type: "select", displayValue: "Ops" }, due("2026-03-12")] }),
    item("b", { project: "Ops", chips: [{ id: "start", name: "Start", type: "formula", displayValue: "x", rawValue: "2026-01-01" }, { id: "done", name: "Done", type: "date", displayValue: "" }] }),
    item("c", { project: "Website", chips: [due("2026-03-13")] }),
  ];

  it("lists the chips that carry a date, once each, in order of appearance", () => {
    expect(dateProperties(list)).toEqual([{ id: "due", name: "Due" }, { id: "start", name: "Start" }]);
  });

  it("counts the projects in locale order", () => {
    expect(projectCounts([...list, item("d", { project: "émail" })])).toEqual(
      [{ name: "émail", count: 1 }, { name: "Ops", count: 1 }, { name: "Website", count: 2 }],
    );
  });

  it.each([
    ["updated", "Last updated"],
    ["priority", "Priority"],
    ["date:due", "Due"],
    ["date:gone", "Date"],
  ])("labels the sort %s as %s", (sort, label) => {
    expect(sortLabel(sort, dateProperties(list))).toBe(label);
  });

  it.each([
    [{}, "Filter tickets"],
    [{ sprint: "active", projects: ["A", "B"], dates: { due: "overdue" } }, "Active sprint · 2 projects · Due: overdue"],
    [{ projects: ["A"], dates: { gone: "this_week" } }, "1 project · Date: this week"],
    [{ sprint: "no_sprint" }, "No sprint"],
  ] as [Partial<IntegrationFilters>, string][])("labels the filters %j as %s", (change, label) => {
    expect(filterLabel(filters(change), { itemNoun: "ticket", groupNoun: "project" }, dateProperties(list))).toBe(label);
  });
});
