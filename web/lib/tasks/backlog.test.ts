// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Tag, Task } from "@/lib/types";
import {
  activeBacklogFilterCount, activeFiltersText, applyBacklogFilters, backlogCounts, backlogFilterSummary, buildTagTree,
  contextCheckState, contextCount, DEFAULT_BACKLOG_FILTERS, groupBacklog, parseStoredBacklogFilters, pruneBacklogFilters,
  searchTagTree, toggleTagSelection, type BacklogFilters,
} from "./backlog";

const tag = (id: string, name: string, parentId: string | null = null, children?: Tag[]): Tag => ({
  id, name, color: "#3b82f6", isPersonal: false, isDefault: false, parentId, ...(children ? { children } : {}),
});
const design = tag("design", "Design", "work");
const review = tag("review", "Code review", "work");
const work = tag("work", "Work", null, [design, review]);
const home = tag("home", "Home");
const tree = buildTagTree([work, home]);

const task = (id: string, fields: Partial<Task> = {}): Task => ({
  id, title: id, description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration: null, tag: null, createdAt: "", updatedAt: "", completedAt: null, seriesId: null,
  externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
});
const filters = (f: Partial<BacklogFilters>): BacklogFilters => ({ ...DEFAULT_BACKLOG_FILTERS, ...f });
const ids = (tasks: Task[]) => tasks.map((t) => t.id);

describe("applyBacklogFilters", () => {
  const tasks = [
    task("plain"),
    task("unplanned", { status: "backlog" }),
    task("done", { status: "done" }),
    task("highlight", { type: "highlight" }),
    task("blank", { status: "" as Task["status"] }),
    task("work", { status: "backlog", tag: work }),
    task("design", { tag: design }),
    task("home", { tag: home }),
  ];
  it.each<[string, Partial<BacklogFilters>, string[]]>([
    ["default keeps every open task", {}, ["plain", "unplanned", "work", "design", "home"]],
    ["planned", { status: "planned" }, ["plain", "design", "home"]],
    ["unplanned", { status: "unplanned" }, ["unplanned", "work"]],
    ["a channel", { tagIds: ["design"] }, ["design"]],
    ["untagged alone", { includeUntagged: true }, ["plain", "unplanned"]],
    ["untagged with a tag", { includeUntagged: true, tagIds: ["home"] }, ["plain", "unplanned", "home"]],
    ["status and tags", { status: "unplanned", tagIds: ["work", "design"] }, ["work"]],
  ])("%s", (_name, f, expected) => {
    expect(ids(applyBacklogFilters(tasks, filters(f)))).toEqual(expected);
  });
});

describe("tag groups", () => {
  it("ticks a context with its channels, leaves it indeterminate when one goes, and ticks the rest again", () => {
    let selected = toggleTagSelection([], "work", tree);
    expect(selected).toEqual(["work", "design", "review"]);
    expect(contextCheckState(tree[0], selected)).toBe("checked");
    selected = toggleTagSelection(selected, "design", tree);
    expect(selected).toEqual(["work", "review"]);
    expect(contextCheckState(tree[0], selected)).toBe("indeterminate");
    selected = toggleTagSelection(selected, "work", tree);
    expect(selected).toEqual(["work", "review", "design"]);
    expect(toggleTagSelection(selected, "work", tree)).toEqual([]);
    expect(contextCheckState(tree[0], [])).toBe("unchecked");
  });

  it("prunes ids missing from the tree and keeps the same object when nothing goes", () => {
    const kept = filters({ tagIds: ["design", "home"] });
    expect(pruneBacklogFilters(kept, tree)).toBe(kept);
    expect(pruneBacklogFilters(filters({ tagIds: ["gone", "design"] }), tree).tagIds).toEqual(["design"]);
  });
});

describe("stored filters", () => {
  it.each<[string, string | null, BacklogFilters]>([
    ["absent", null, DEFAULT_BACKLOG_FILTERS],
    ["whole", '{"status":"planned","tagIds":["a"],"includeUntagged":true}', { status: "planned", tagIds: ["a"], includeUntagged: true }],
    ["unknown status, non-string ids, truthy untagged", '{"status":"done","tagIds":["a",3,null,"a"],"includeUntagged":"yes"}', { status: "all", tagIds: ["a"], includeUntagged: false }],
    ["not a list", '{"tagIds":"a"}', DEFAULT_BACKLOG_FILTERS],
    ["not an object", "[1]", DEFAULT_BACKLOG_FILTERS],
    ["null", "null", DEFAULT_BACKLOG_FILTERS],
  ])("%s", (_name, raw, expected) => {
    expect(parseStoredBacklogFilters(raw)).toEqual(expected);
  });
  it("throws on text that is not JSON", () => {
    expect(() => parseStoredBacklogFilters("{")).toThrow();
  });
});

describe("popover rules", () => {
  it("counts statuses over eligible tasks and tags under the current status", () => {
    const tasks = [
      task("a", { tag: work }), task("b", { tag: design, status: "backlog" }), task("c", { tag: design }),
      task("d"), task("e", { status: "done", tag: work }),
    ];
    const counts = backlogCounts(tasks, "planned");
    expect(counts.status).toEqual({ all: 4, planned: 3, unplanned: 1 });
    expect([...counts.byTag]).toEqual([["work", 1], ["design", 1]]);
    expect(counts.untagged).toBe(1);
    expect(contextCount(tree[0], backlogCounts(tasks, "all").byTag)).toBe(3);
  });

  it.each<[string, string, [string, boolean, string[]][]]>([
    ["empty query lists everything", "", [["Work", true, ["Design", "Code review"]], ["Home", true, []]]],
    ["a context name", "WOR", [["Work", true, ["Design", "Code review"]]]],
    ["a channel through its context", "work › des", [["Work", false, ["Design"]]]],
    ["a channel alone", "review", [["Work", false, ["Code review"]]]],
    ["nothing", "zzz", []],
  ])("search: %s", (_name, query, expected) => {
    expect(searchTagTree(tree, query).map((r) => [r.node.tag.name, r.matches, r.channels.map((c) => c.name)])).toEqual(expected);
  });

  it.each<[Partial<BacklogFilters>, string, number]>([
    [{}, "Filtrer le backlog", 0],
    [{ status: "unplanned" }, "Non planifiées", 1],
    [{ tagIds: ["a"] }, "1 tag", 1],
    [{ status: "planned", tagIds: ["a", "b"], includeUntagged: true }, "Planifiées · 2 tags · Sans tag", 4],
  ])("summary of %j", (f, text, count) => {
    expect(backlogFilterSummary(filters(f))).toBe(text);
    expect(activeBacklogFilterCount(filters(f))).toBe(count);
  });

  it("writes the active count", () => {
    expect(activeFiltersText(1)).toBe("1 filtre actif");
    expect(activeFiltersText(3)).toBe("3 filtres actifs");
  });
});

describe("groupBacklog", () => {
  // The user's zone is the machine's own here, so the local dates below are the user's.
  const MACHINE = Intl.DateTimeFormat().resolvedOptions().timeZone;
  const now = new Date(2025, 2, 15, 10, 0);
  const daysFrom = (days: number, hour = 9) => new Date(2025, 2, 15 + days, hour).toISOString();

  it("puts buckets in their fixed order and orders each by due instant", () => {
    const tasks = [
      task("no-date-1"),
      task("scheduled-25", { scheduledDate: daysFrom(25) }),
      task("yesterday", { scheduledDate: daysFrom(-1) }),
      task("horizon-month", { deadlineType: "next_month", deadlineSetAt: daysFrom(-10) }),
      task("no-date-horizon", { deadlineType: "no_date", deadlineSetAt: daysFrom(-2) }),
      task("expired-week", { deadlineType: "next_week", deadlineSetAt: daysFrom(-9) }),
      task("today", { scheduledDate: daysFrom(0, 8) }),
      task("no-date-2"),
      task("year", { scheduledDate: daysFrom(200) }),
      task("quarter", { scheduledDate: daysFrom(70) }),
    ];
    expect(groupBacklog(tasks, MACHINE, now).map((g) => [g.bucket, ids(g.tasks)])).toEqual([
      ["overdue", ["expired-week", "yesterday"]],
      ["next_3_days", ["today"]],
      ["next_month", ["horizon-month", "scheduled-25"]],
      ["next_quarter", ["quarter"]],
      ["next_year", ["year"]],
      ["no_date", ["no-date-1", "no-date-horizon", "no-date-2"]],
    ]);
  });

  it("keeps undated tasks after dated ones inside a bucket", () => {
    const tasks = [task("plain"), task("dated", { deadlineType: "no_date", scheduledDate: daysFrom(3) })];
    expect(ids(groupBacklog(tasks, MACHINE, now)[0].tasks)).toEqual(["dated", "plain"]);
  });
});
