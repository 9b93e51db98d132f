// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Tag, Task } from "@/lib/types";
import { deriveTimeDistribution, formatChartMinutes, indexTags, innerEmphasis, outerEmphasis } from "./time-distribution";

const tag = (id: string, name: string, color: string, parentId: string | null = null, children?: Tag[]): Tag => ({
  id, name, color, isPersonal: false, isDefault: false, parentId, ...(children ? { children } : {}),
});
const design = tag("design", "Design", "#8b5cf6", "work");
const ops = tag("ops", "Ops", "#f59e0b", "work");
const work = tag("work", "Work", "#3b82f6", null, [design, ops]);
const home = tag("home", "Home", "#22c55e");
const tags = [work, home];

const ZONE = "Europe/Paris";
// A machine-local day start; the tasks finish at noon UTC that day, the same day in Paris.
const DAY = new Date(2025, 2, 5);
const ON_DAY = "2025-03-05T11:00:00Z";
const task = (id: string, fields: Partial<Task> = {}): Task => ({
  id, title: id, description: null, status: "done", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration: null, tag: null, createdAt: "", updatedAt: "", completedAt: ON_DAY, seriesId: null,
  externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
});
const rings = (tasks: Task[]) => {
  const d = deriveTimeDistribution(tasks, tags, DAY, ZONE);
  return {
    total: d.totalMinutes,
    inner: d.inner.map((s) => `${d.labels[s.name]} ${s.value}`),
    outer: d.outer.map((s) => `${d.labels[s.name]} ${s.value}${s.parentKey ? ` <${d.labels[s.parentKey]}` : ""}`),
  };
};

describe("deriveTimeDistribution", () => {
  it.each<[string, Task[], { total: number; inner: string[]; outer: string[] }]>([
    ["nothing finished that day", [task("open", { status: "planned" }), task("other day", { completedAt: "2025-03-06T11:00:00Z" })], { total: 0, inner: [], outer: [] }],
    [
      "two channel tasks and an untagged one",
      [task("a", { tag: design }), task("b", { tag: design }), task("c")],
      { total: 90, inner: ["Work 60", "No channel 30"], outer: ["Design 60 <Work", "No channel 30"] },
    ],
    [
      "a context's own task beside one of its channels",
      [task("a", { tag: work, duration: 20 }), task("b", { tag: ops, duration: 45 })],
      { total: 65, inner: ["Work 65"], outer: ["Ops 45 <Work", "Work 20 <Work"] },
    ],
    [
      "a context with only its own tasks",
      [task("a", { tag: home, duration: 15 }), task("b", { tag: home, duration: 15 })],
      { total: 30, inner: ["Home 30"], outer: ["Home 30"] },
    ],
    [
      "a tag missing from the list is a context under the task's tag name",
      [task("a", { tag: tag("gone", "Old project", "#ff0000", null), duration: 50 })],
      { total: 50, inner: ["Old project 50"], outer: ["Old project 50"] },
    ],
    [
      "a channel missing from the list counts as a context too",
      [task("a", { tag: tag("stray", "Stray", "#000000", "nowhere"), duration: 10 })],
      { total: 10, inner: ["Stray 10"], outer: ["Stray 10"] },
    ],
  ])("%s", (_name, tasks, expected) => {
    expect(rings(tasks)).toEqual(expected);
  });

  it("counts a 0-minute finished task as finished", () => {
    const d = deriveTimeDistribution([task("zero", { duration: 0, tag: home })], tags, DAY, ZONE);
    expect(d.finishedCount).toBe(1);
    expect(d.totalMinutes).toBe(0);
    expect(d.inner).toEqual([{ name: "home", value: 0, fill: "#22c55e" }]);
  });

  it("names an unknown parent 'Unknown' in grey", () => {
    const stray = tag("stray", "Stray", "#000000", "nowhere");
    const d = deriveTimeDistribution([task("a", { tag: stray })], [...tags, stray], DAY, ZONE);
    expect(d.inner).toEqual([{ name: "nowhere", value: 30, fill: "#6b7280" }]);
    expect(d.labels.nowhere).toBe("Unknown");
    expect(d.outer).toEqual([{ name: "stray", value: 30, fill: "#000000", parentKey: "nowhere" }]);
  });

  it("walks a tag tree that loops back on itself once", () => {
    const loop = tag("loop", "Loop", "#111111") as Tag & { children: Tag[] };
    loop.children = [loop];
    expect([...indexTags([loop]).keys()]).toEqual(["loop"]);
  });
});

describe("emphasis", () => {
  const d = deriveTimeDistribution([task("a", { tag: design }), task("b", { tag: design }), task("c")], tags, DAY, ZONE);
  it.each<[string, Parameters<typeof innerEmphasis>[2], string[], string[]]>([
    ["no hover", null, ["1 false", "1 false"], ["1 false", "1 false"]],
    ["inner Work", { ring: "parent", index: 0, name: "work" }, ["1 true", "0.4 false"], ["1 false", "0.4 false"]],
    ["outer Design", { ring: "child", index: 0, name: "design" }, ["1 true", "0.4 false"], ["1 true", "0.4 false"]],
    ["outer No channel", { ring: "child", index: 1, name: "untagged" }, ["0.4 false", "1 true"], ["0.4 false", "1 true"]],
  ])("%s", (_name, hover, inner, outer) => {
    expect(d.inner.map((_, i) => Object.values(innerEmphasis(d, i, hover)).join(" "))).toEqual(inner);
    expect(d.outer.map((_, j) => Object.values(outerEmphasis(d, j, hover)).join(" "))).toEqual(outer);
  });
});

it.each([[45, "45min"], [60, "1h"], [90, "1h30m"], [120, "2h"], [0, "0min"]])("formatChartMinutes(%i) is %s", (minutes, text) => {
  expect(formatChartMinutes(minutes)).toBe(text);
});
