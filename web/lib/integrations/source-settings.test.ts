// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { SourceConfig, SourceProperty } from "@/lib/types";
import {
  completedOptionNames,
  optionAt,
  optionValue,
  shownDisplayIds,
  statusRefFor,
  syncSummary,
  toggleDisplayProperty,
  toggleDoneValue,
  withDoneValue,
  workingCopyOf,
} from "./source-settings";

const status: SourceProperty = {
  id: "status",
  name: "Status",
  type: "status",
  options: [
    { id: "a", name: "Not started" },
    { id: "b", name: "Doing" },
    { id: "c", name: "Shipped" },
    { id: "d", name: "Archived" },
  ],
  statusGroups: [
    { name: "To-do", optionIds: ["a"] },
    { name: "In progress", optionIds: ["b"] },
    { name: "COMPLETE", optionIds: ["d", "c"] },
  ],
};

describe("the card's sync summary", () => {
  const ref = { propertyId: "p", propertyName: "P" };
  it.each([
    [{ mode: "import", settings: { time: { ...ref, unit: "hours" } } }, "Import only"],
    [{ mode: "sync", settings: { time: { ...ref, unit: "hours" }, doneDate: ref } }, "Syncs time + done"],
    [{ mode: "sync", settings: { status: { ...ref, doneValue: "", doneValues: ["Done"] } } }, "Sync back"],
    [{ mode: "sync", settings: { status: { ...ref, doneValue: "Done", doneValues: [] } } }, "Syncs done"],
    [{ mode: "sync", settings: { time: { ...ref, unit: "minutes" } } }, "Syncs time"],
    [{ mode: "sync", settings: {} }, "Sync back"],
  ] as const)("%o reads %j", (config, expected) => {
    expect(syncSummary(config as unknown as SourceConfig)).toBe(expected);
  });
});

describe("the working copy", () => {
  it("defaults a missing filter and display choice to empty lists and keeps the rest", () => {
    const copy = workingCopyOf({
      mode: "import",
      defaultTagId: undefined,
      settings: { channel: { propertyId: "area", propertyName: "Area" } },
    } as unknown as SourceConfig);
    expect(copy).toEqual({
      mode: "import",
      defaultTagId: null,
      settings: { filter: [], displayPropertyIds: [], channel: { propertyId: "area", propertyName: "Area" } },
    });
  });
});

describe("the display choice", () => {
  const schema: SourceProperty[] = ["a", "b", "c", "d"].map((id) => ({ id, name: id.toUpperCase(), type: "select" }));

  it("adds at the end up to three and removes on a second click", () => {
    let picked = toggleDisplayProperty(schema, [], "c");
    picked = toggleDisplayProperty(schema, picked, "a");
    picked = toggleDisplayProperty(schema, picked, "b");
    expect(picked).toEqual(["c", "a", "b"]);
    expect(toggleDisplayProperty(schema, picked, "d")).toEqual(["c", "a", "b"]);
    expect(toggleDisplayProperty(schema, picked, "a")).toEqual(["c", "b"]);
  });

  it("counts no property the table lost or may not show", () => {
    const withTitle = [...schema, { id: "t", name: "Name", type: "title" }];
    expect(shownDisplayIds(withTitle, ["gone", "a", "t", "b"])).toEqual(["a", "b"]);
    expect(toggleDisplayProperty(withTitle, ["gone", "a", "b"], "c")).toEqual(["gone", "a", "b", "c"]);
  });
});

describe("the status column", () => {
  it("starts with the options of the first complete or done group, in the options' order", () => {
    expect(completedOptionNames(status)).toEqual(["Shipped", "Archived"]);
    expect(statusRefFor(status)).toEqual({
      propertyId: "status", propertyName: "Status", propertyType: "status", doneValue: "", doneValues: ["Shipped", "Archived"],
    });
    expect(completedOptionNames({ ...status, statusGroups: [{ name: "Later", optionIds: ["a"] }] })).toEqual([]);
    expect(completedOptionNames({ id: "s", name: "S", type: "select", options: status.options })).toEqual([]);
  });

  it("a done value outside the group joins the done values; leaving the status alone keeps them", () => {
    const ref = statusRefFor(status);
    expect(withDoneValue(ref, "Doing").doneValues).toEqual(["Shipped", "Archived", "Doing"]);
    expect(withDoneValue(ref, "Shipped").doneValues).toEqual(["Shipped", "Archived"]);
    expect(withDoneValue(withDoneValue(ref, "Doing"), "")).toMatchObject({ doneValue: "", doneValues: ["Shipped", "Archived", "Doing"] });
    expect(toggleDoneValue(ref, "Shipped").doneValues).toEqual(["Archived"]);
    expect(toggleDoneValue(ref, "Doing").doneValues).toEqual(["Shipped", "Archived", "Doing"]);
  });
});

describe("option values of a select", () => {
  it("carry an option named with the empty text", () => {
    const options = [{ name: "" }, { name: "Done" }];
    expect(optionAt(options, optionValue(0))).toEqual({ name: "" });
    expect(optionAt(options, optionValue(1))).toEqual({ name: "Done" });
    expect(optionAt(options, "none:")).toBeUndefined();
    expect(optionAt(options, optionValue(5))).toBeUndefined();
  });
});
