// @vitest-environment node
import { describe, expect, it } from "vitest";

import type { ExternalItem } from "@/lib/types";
import { buildExternalItemDragData, importBodyFromDragData, readExternalItemDragData } from "./item-drag-data";

const ticket: ExternalItem = {
  id: "10012", connectionId: "conn-a", key: "WEB-12", url: "https://acme.atlassian.net/browse/WEB-12", title: "Fix the login", estimateMinutes: 90,
};
const row: ExternalItem = { id: "row-1", connectionId: "conn-n", key: "row-1", title: "Write the post", configId: "cfg-1" };

describe("outside item drag data", () => {
  it("carries the item's fields in order, with the default duration when the item has no estimate", () => {
    const data = buildExternalItemDragData("jira", ticket);
    expect(Object.keys(data)).toEqual([
      "source", "provider", "externalId", "externalKey", "externalUrl", "connectionId", "configId", "estimateMinutes",
      "taskTitle", "taskDuration", "taskStatus",
    ]);
    expect(data).toMatchObject({ source: "external-item", externalKey: "WEB-12", taskDuration: 90, taskStatus: "backlog" });
    expect(buildExternalItemDragData("notion", row)).toMatchObject({ configId: "cfg-1", estimateMinutes: undefined, taskDuration: 30 });
  });

  it("reads back what it built, even through JSON", () => {
    const data = buildExternalItemDragData("notion", row);
    expect(readExternalItemDragData(JSON.parse(JSON.stringify(data)))).toEqual(data);
  });

  it.each([
    ["nothing", null],
    ["a list", []],
    ["a task drag", { source: "task", taskId: "t1" }],
    ["an unknown provider", { ...buildExternalItemDragData("jira", ticket), provider: "asana" }],
    ["no id", { ...buildExternalItemDragData("jira", ticket), externalId: "" }],
    ["a number as key", { ...buildExternalItemDragData("jira", ticket), externalKey: 12 }],
    ["an empty key", { ...buildExternalItemDragData("jira", ticket), externalKey: "" }],
    ["no title", { ...buildExternalItemDragData("jira", ticket), taskTitle: undefined }],
    ["an object as address", { ...buildExternalItemDragData("jira", ticket), externalUrl: { href: "x" } }],
  ])("refuses %s", (_what, data) => {
    expect(readExternalItemDragData(data)).toBeNull();
  });

  it("imports with the set fields only, scheduled when dropped on a day", () => {
    expect(importBodyFromDragData(buildExternalItemDragData("jira", ticket))).toEqual({
      title: "Fix the login", externalSource: "jira", externalKey: "WEB-12", externalUrl: ticket.url, duration: 90,
    });
    expect(importBodyFromDragData(buildExternalItemDragData("notion", row), "2026-03-11T00:00:00+01:00")).toEqual({
      title: "Write the post", externalSource: "notion", externalKey: "row-1", externalConfigId: "cfg-1", scheduledDate: "2026-03-11T00:00:00+01:00",
    });
  });
});
