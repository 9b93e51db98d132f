// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildExternalItemDragData, readExternalItemDragData } from "@/lib/integrations/item-drag-data";
import type { Task } from "@/lib/types";
import { canDropOnDay, readDayDrop, readMovableTaskDrag, readTaskDragData, taskDragData } from "./drag-data";

const task = (fields: Partial<Task> = {}) =>
  ({ id: "t1", title: "Write <b>notes</b>", status: "planned", duration: 45, tag: { id: "g", name: "Work", color: "#3B82F6" }, ...fields }) as Task;

// An outside item as the integration panel drags it.
const item: Record<string, unknown> = {
  ...buildExternalItemDragData("jira", {
    id: "10012", connectionId: "conn-a", key: "QV-12", url: "https://jira.example/browse/QV-12", title: "Fix login", estimateMinutes: 90,
  }),
};
// A Notion row the tool gave no address.
const row: Record<string, unknown> = {
  ...buildExternalItemDragData("notion", { id: "row-1", connectionId: "conn-n", key: "row-1", title: "Write the post", configId: "cfg-1" }),
};

describe("taskDragData", () => {
  it("carries the fields in their order, without a source on the board", () => {
    const data = taskDragData(task());
    expect(Object.keys(data)).toEqual(["taskId", "taskTitle", "taskStatus", "taskDuration", "taskTagColor"]);
    expect(data).toEqual({ taskId: "t1", taskTitle: "Write <b>notes</b>", taskStatus: "planned", taskDuration: 45, taskTagColor: "#3B82F6" });
    expect(taskDragData(task(), "backlog").source).toBe("backlog");
  });

  it.each([
    [{ duration: null }, 30, "#3B82F6"],
    [{ duration: 0 }, 30, "#3B82F6"],
    [{ tag: null }, 45, null],
    [{ tag: { id: "g", name: "Odd", color: "blue" } }, 45, null],
  ] as [Partial<Task>, number, string | null][])("%j → %s minutes, colour %s", (fields, minutes, color) => {
    const data = taskDragData(task(fields));
    expect(data.taskDuration).toBe(minutes);
    expect(data.taskTagColor).toBe(color);
  });
});

describe("reading a drop", () => {
  const board = { ...taskDragData(task()) };
  it.each<[string, Record<string, unknown>, ReturnType<typeof readDayDrop>]>([
    ["a task of the board", board, { kind: "task", taskId: "t1" }],
    ["a task of the backlog", { ...board, source: "backlog" }, { kind: "task", taskId: "t1", source: "backlog" }],
    ["a done task", { ...board, taskStatus: "done" }, null],
    ["an optimistic row", { ...board, taskId: "temp-1700000000000" }, null],
    ["no task id", { ...board, taskId: undefined }, null],
    ["an id that is not text", { ...board, taskId: 7 }, null],
    ["an unknown status", { ...board, taskStatus: "archived" }, null],
    ["an outside item", item, { kind: "external", item: item as never }],
    ["a row without address", row, { kind: "external", item: row as never }],
    ["an outside item of an unknown tool", { ...item, provider: "trello" }, null],
    ["an outside item without key", { ...item, externalKey: "" }, null],
    ["something else entirely", { files: ["a.txt"] }, null],
  ])("%s", (_name, data, expected) => {
    expect(readDayDrop(data)).toEqual(expected);
    expect(canDropOnDay(data)).toBe(expected !== null);
  });

  it("reads a done task's data but never lets it move", () => {
    const done = { ...board, taskStatus: "done" };
    expect(readTaskDragData(done)?.taskStatus).toBe("done");
    expect(readMovableTaskDrag(done)).toBeNull();
    expect(readTaskDragData(item)).toBeNull();
  });

  it("keeps an outside item's estimate only when it is a positive number, and its table configuration", () => {
    expect(readExternalItemDragData({ ...item, estimateMinutes: 0 })?.estimateMinutes).toBeUndefined();
    expect(readExternalItemDragData({ ...item, provider: "notion", configId: "cfg-1" })?.configId).toBe("cfg-1");
  });
});
