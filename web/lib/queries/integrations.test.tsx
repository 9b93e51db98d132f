import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { importConflictTask } from "@/lib/api/service-errors";
import type { ExternalItemList, SourceConfig } from "@/lib/types";
import {
  useAddSource, useDisconnectIntegration, useImportItem, useIntegrationConnect, useIntegrationConnections,
  useIntegrationItemDetail, useIntegrationItems, useIntegrationSources, useLoadMoreItems, usePropertyValues,
  useRemoveProjectMapping, useRemoveSource, useRemoveValueMapping, useRetryExternalSync, useSaveProjectMapping,
  useSaveValueMapping, useSourceSearch, useUpdateSource,
} from "./integrations";
import { shownToasts, toastTitles, useServiceHarness } from "@/test-support/service-harness";
import { useTasks } from "./tasks";

const h = useServiceHarness();
const render = <T,>(hook: () => T) => renderHook(hook, { wrapper: h.wrapper });
const queries = async (path: string) => (await h.requests(path)).map((r) => r.query);
const quietly = () => vi.spyOn(console, "error").mockImplementation(() => {});
type Rows = { connectionId: string; tableId: string; id: string; updatedAt: string }[];

const notionRow = (id: string, hoursAgo: number, tableId = "notion-db-tasks") => ({
  connectionId: "conn-notion-demo", tableId, id, url: `https://www.notion.so/${id}`,
  updatedAt: new Date(Date.now() - hoursAgo * 3_600_000).toISOString(),
  values: { title: `Row ${id}`, assignee: ["notion-user-demo"] },
});

describe("the integration reads", () => {
  it("list the connections and a provider's items, and wait while disabled", async () => {
    const connections = render(() => useIntegrationConnections());
    const disabled = render(() => useIntegrationItems("notion", { enabled: false }));
    const items = render(() => useIntegrationItems("jira"));
    await waitFor(() => expect(connections.result.current.isSuccess && items.result.current.isSuccess).toBe(true));
    expect(connections.result.current.data?.map((c) => c.provider)).toEqual(["jira", "notion"]);
    expect(items.result.current.data?.items.map((i) => i.key)).toContain("WEB-12");
    expect(h.client.getQueryData(["integrations", "jira", "items"])).toBe(items.result.current.data);
    expect(disabled.result.current.fetchStatus).toBe("idle");
    expect(await h.requests("/api/integrations/notion/items")).toEqual([]);
  });

  it("keep one item's details per connection: one key on two Jira sites shows each site's ticket", async () => {
    const { integrationConnections, jiraIssues } = await h.data();
    const second = { ...(integrationConnections[0] as object), id: "conn jira/2", displayName: "Other site" };
    const issue = { ...(jiraIssues[0] as object), connectionId: "conn jira/2", title: "The other site's WEB-12" };
    await h.control("seed", { integrationConnections: [...integrationConnections, second], jiraIssues: [...jiraIssues, issue] });

    const acme = render(() => useIntegrationItemDetail("jira", "WEB-12", "conn-jira-acme", { taskId: "task-12" }));
    const other = render(() => useIntegrationItemDetail("jira", "WEB-12", "conn jira/2"));
    await waitFor(() => expect(acme.result.current.isSuccess && other.result.current.isSuccess).toBe(true));
    expect([acme.result.current.data?.title, other.result.current.data?.title]).toEqual(["Fix the sign-up form validation", "The other site's WEB-12"]);
    expect((await queries("/api/integrations/jira/items/WEB-12")).sort()).toEqual(
      ["?connectionId=conn+jira%2F2", "?connectionId=conn-jira-acme&taskId=task-12"]);
  });

  it("ask for an item without a connection only when told it is not required", async () => {
    const waiting = render(() => useIntegrationItemDetail("jira", "WEB-15", null));
    const asked = render(() => useIntegrationItemDetail("jira", "WEB-15", null, { requireConnection: false }));
    const noItem = render(() => useIntegrationItemDetail("jira", "", "conn-jira-acme"));
    await waitFor(() => expect(asked.result.current.isSuccess).toBe(true));
    expect([waiting.result.current.fetchStatus, noItem.result.current.fetchStatus]).toEqual(["idle", "idle"]);
    expect(await queries("/api/integrations/jira/items/WEB-15")).toEqual([""]);
  });

  it("search a connection's tables with the connection id and the query both encoded", async () => {
    const { integrationConnections, notionTables } = await h.data();
    const renamed = (rows: unknown[], from: string, to: string) =>
      rows.map((row) => ((row as { connectionId?: string; id?: string }).connectionId === from ? { ...(row as object), connectionId: to } : row));
    await h.control("seed", {
      integrationConnections: integrationConnections.map((c) => ((c as { id: string }).id === "conn-notion-demo" ? { ...(c as object), id: "notion&1" } : c)),
      notionTables: renamed(notionTables, "conn-notion-demo", "notion&1"),
    });
    const { result } = render(() => useSourceSearch("notion", "notion&1", "team tasks"));
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data?.map((t) => t.title)).toEqual(["Team tasks"]);
    expect(await queries("/api/integrations/notion/sources/search")).toEqual(["?connectionId=notion%261&q=team+tasks"]);
    expect(render(() => useSourceSearch("notion", null, "")).result.current.fetchStatus).toBe("idle");
  });

  it("page a property's values: the first page without a cursor, then each with the last page's", async () => {
    const { notionPeople } = await h.data();
    const many = Array.from({ length: 12 }, (_, i) => ({ connectionId: "conn-notion-demo", id: `p-${i}`, name: `Person ${i}` }));
    await h.control("seed", { notionPeople: [...notionPeople, ...many] });
    const { result } = render(() => usePropertyValues("notion", "config-notion-tasks", "assignee", "person"));
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect([result.current.data?.pages[0].values.length, result.current.hasNextPage]).toEqual([10, true]);
    await act(() => result.current.fetchNextPage());
    await waitFor(() => expect([result.current.data?.pages.flatMap((p) => p.values).length, result.current.hasNextPage]).toEqual([12, false]));
    const [first, second] = await queries("/api/integrations/notion/sources/config-notion-tasks/property-values");
    expect(first).toBe("?propertyId=assignee&q=person");
    expect(second).toMatch(/^\?propertyId=assignee&q=person&cursor=.+/);

    const all = render(() => usePropertyValues("notion", "config-notion-tasks", "assignee", ""));
    await waitFor(() => expect(all.result.current.isSuccess).toBe(true));
    expect((await queries("/api/integrations/notion/sources/config-notion-tasks/property-values")).at(-1)).toBe("?propertyId=assignee");
    expect(render(() => usePropertyValues("notion", "config-notion-tasks", null, "")).result.current.fetchStatus).toBe("idle");
  });
});

describe("useImportItem", () => {
  it.each([
    ["a Jira ticket by its key", { title: "Add dark mode to the pricing page", externalSource: "jira", externalKey: "WEB-15",
      externalUrl: "https://acme.atlassian.net/browse/WEB-15", duration: 240 }, "WEB-15 imported"],
    ["a Notion page by its title", { title: "Review the onboarding copy", externalSource: "notion",
      externalKey: "notion-row-onboarding-copy", externalConfigId: "config-notion-tasks", duration: 30 }, "Review the onboarding copy imported"],
  ] as const)("imports %s, then the items show it as imported", async (_name, body, text) => {
    const items = render(() => useIntegrationItems(body.externalSource));
    await waitFor(() => expect(items.result.current.isSuccess).toBe(true));
    const { result } = render(() => useImportItem());
    const task = await act(() => result.current.mutateAsync(body));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "success", title: text, description: null }]));
    await waitFor(() => expect(items.result.current.data?.items.find((i) => i.key === body.externalKey)?.linkedTaskId).toBe(task.id));
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks"] } }]);
  });

  it("takes an item that already is a task quietly and hands the screen the existing task", async () => {
    const items = render(() => useIntegrationItems("jira"));
    await waitFor(() => expect(items.result.current.isSuccess).toBe(true));
    const consoleError = quietly();
    const onError = vi.fn();
    const { result } = render(() => useImportItem());
    act(() => result.current.mutate({ title: "Fix the sign-up form validation", externalSource: "jira", externalKey: "WEB-12" }, { onError }));
    await waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect(importConflictTask(onError.mock.calls[0][0])).toMatchObject({ id: "task-12", externalKey: "WEB-12" });
    await waitFor(async () => expect(await h.requests("/api/integrations/jira/items")).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(shownToasts()).toEqual([]);
    consoleError.mockRestore();
  });

  it("shows 'Failed to import' for a refusal that only names the conflict", async () => {
    await h.control("fault", { method: "POST", path: "/api/tasks$", status: 409, body: "already_imported" });
    const consoleError = quietly();
    const { result } = render(() => useImportItem());
    act(() => result.current.mutate({ title: "x", externalSource: "jira", externalKey: "OPS-3" }));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "error", title: "Failed to import", description: null }]));
    consoleError.mockRestore();
  });
});

describe("useRetryExternalSync", () => {
  it.each<[string, string, string | null, { type: string; title: string; description: string | null }]>([
    ["written back", "task-13", null, { type: "success", title: "Synced to Notion", description: null }],
    ["failing again", "task-13", "Notion answered 502", { type: "error", title: "Notion sync failed again", description: "Notion answered 502" }],
    ["with nothing to write", "task-12", null, { type: "info", title: "Nothing to sync", description: "Jira tickets are not written back" }],
  ])("tells the outcome: %s", async (_name, taskId, syncBackError, toast) => {
    if (syncBackError) {
      const { sourceConfigs } = await h.data();
      await h.control("seed", { sourceConfigs: sourceConfigs.map((c) => ({ ...(c as object), syncBackError })) });
    }
    const tasks = render(() => useTasks());
    await waitFor(() => expect(tasks.result.current.isSuccess).toBe(true));
    const { result } = render(() => useRetryExternalSync());
    await act(() => result.current.mutateAsync(taskId));
    await waitFor(() => expect(shownToasts()).toEqual([toast]));
    await waitFor(() => expect(tasks.result.current.data?.find((t) => t.id === "task-13")?.externalSyncError)
      .toBe(taskId === "task-13" ? syncBackError : "Notion answered 502 Bad Gateway"));
    expect(await h.bodies("/api/tasks/external-sync")).toEqual([{ taskId }]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks"] } }]);
  });
});

describe("useLoadMoreItems", () => {
  it("appends only the new items of the table's next page and keeps the other tables' cursors", async () => {
    const { notionRows, sourceConfigs } = await h.data();
    // 13 rows of your own in the tasks table (10 a page), and a second table with a next page too.
    const own = Array.from({ length: 8 }, (_, i) => notionRow(`own-${i}`, 100 + i));
    const reading = Array.from({ length: 11 }, (_, i) => notionRow(`book-${i}`, 200 + i, "notion-db-reading"));
    const readingConfig = { ...(sourceConfigs[0] as SourceConfig), id: "config-reading", sourceId: "notion-db-reading", settings: {} };
    await h.control("seed", { notionRows: [...notionRows, ...own, ...reading], sourceConfigs: [...sourceConfigs, readingConfig] });
    const items = render(() => useIntegrationItems("notion"));
    await waitFor(() => expect(items.result.current.isSuccess).toBe(true));
    const first = items.result.current.data!;
    expect(first.items).toHaveLength(20);
    const readingCursor = first.nextCursors!["config-reading"];
    expect(readingCursor).toEqual(expect.any(String));

    // A row edited since moves to the top: the next page starts with a row already shown.
    const now = await h.data();
    await h.control("seed", { notionRows: [...(now.notionRows as Rows), notionRow("fresh", 0)] });
    const { result } = render(() => useLoadMoreItems("notion"));
    await act(() => result.current.mutateAsync([{ configId: "config-notion-tasks", cursor: first.nextCursors!["config-notion-tasks"]! }]));

    const merged = h.client.getQueryData<ExternalItemList>(["integrations", "notion", "items"])!;
    const keys = merged.items.map((i) => i.key);
    expect(keys).toHaveLength(new Set(keys).size);
    expect(keys.slice(20)).toEqual(["own-5", "own-6", "own-7"]);
    expect(merged.nextCursors).toEqual({ "config-notion-tasks": null, "config-reading": readingCursor });
    expect(await queries("/api/integrations/notion/items")).toEqual(
      ["", `?configId=config-notion-tasks&cursor=${encodeURIComponent(first.nextCursors!["config-notion-tasks"]!)}`]);
  });

  it("shows 'Failed to load more' once per press and keeps the list", async () => {
    const items = render(() => useIntegrationItems("notion"));
    await waitFor(() => expect(items.result.current.isSuccess).toBe(true));
    const consoleError = quietly();
    const { result } = render(() => useLoadMoreItems("notion"));
    // Two tables' pages in one press, both refused.
    await act(() => result.current.mutateAsync([
      { configId: "config-notion-tasks", cursor: "not-a-cursor" },
      { configId: "config-notion-reading", cursor: "not-a-cursor-either" },
    ]).catch(() => {}));
    await waitFor(() => expect(toastTitles()).toEqual(["Failed to load more"]));
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(toastTitles()).toEqual(["Failed to load more"]);
    expect(await queries("/api/integrations/notion/items")).toHaveLength(3);
    expect(items.result.current.data?.items).toHaveLength(5);
    consoleError.mockRestore();
  });
});

describe("the mapping and table writes", () => {
  it("write to the service and read what they changed again", async () => {
    const sources = render(() => useIntegrationSources("notion"));
    await waitFor(() => expect(sources.result.current.isSuccess).toBe(true));
    const hooks = render(() => ({
      add: useAddSource("notion"), update: useUpdateSource("notion"), remove: useRemoveSource("notion"),
      saveValue: useSaveValueMapping("notion"), removeValue: useRemoveValueMapping("notion"),
      saveProject: useSaveProjectMapping("jira"), removeProject: useRemoveProjectMapping("jira"),
    }));
    const run = <T,>(write: () => Promise<T>) => act(write);

    const added = await run(() => hooks.result.current.add.mutateAsync({
      connectionId: "conn-notion-demo", sourceId: "notion-db-reading", parentId: null, title: "Reading list", url: null }));
    await waitFor(() => expect(sources.result.current.data?.map((c) => c.id)).toEqual(["config-notion-tasks", added.id]));
    await run(() => hooks.result.current.update.mutateAsync({ id: added.id, isActive: false }));
    await waitFor(() => expect(sources.result.current.data?.find((c) => c.id === added.id)?.isActive).toBe(false));
    await run(() => hooks.result.current.saveValue.mutateAsync({ configId: "config-notion-tasks", valueId: "area operations", valueName: "Operations", tagId: "tag-work" }));
    await run(() => hooks.result.current.removeValue.mutateAsync({ configId: "config-notion-tasks", valueId: "area operations" }));
    await run(() => hooks.result.current.remove.mutateAsync(added.id));
    await waitFor(() => expect(sources.result.current.data?.map((c) => c.id)).toEqual(["config-notion-tasks"]));
    await run(() => hooks.result.current.saveProject.mutateAsync({ projectKey: "OPS", projectName: "Operations", tagId: "tag-work" }));
    await run(() => hooks.result.current.removeProject.mutateAsync("OPS"));

    expect(await queries("/api/integrations/notion/sources/config-notion-tasks/mappings")).toEqual(["", "?valueId=area+operations"]);
    expect(await queries("/api/integrations/jira/mappings")).toEqual(["", "?projectKey=OPS"]);
    expect(toastTitles()).toEqual(["Table removed"]);
    expect(h.emitted).toEqual([]);
  });

  it.each([
    ["adding a table twice", () => useAddSource("notion"), { connectionId: "conn-notion-demo", sourceId: "notion-db-tasks", title: "Team tasks" },
      { type: "error", title: "Failed to add table", description: "This table is already added" }],
    ["saving settings the service refuses", () => useUpdateSource("notion"),
      { id: "config-notion-tasks", mode: "sync", defaultTagId: null, settings: { displayPropertyIds: ["a", "b", "c", "d"] } },
      { type: "error", title: "Failed to save table settings", description: "At most 3 properties are shown on a card" }],
    ["removing a mapping that is gone", () => useRemoveProjectMapping("jira"), "NOPE",
      { type: "error", title: "Failed to remove project mapping", description: null }],
    ["disconnecting an unknown connection", () => useDisconnectIntegration(), "nope",
      { type: "error", title: "Failed to disconnect", description: null }],
  ] as const)("%s shows the error with the service's reason where it gave one", async (_name, hook, variables, toast) => {
    const consoleError = quietly();
    const { result } = render(hook as () => ReturnType<typeof useDisconnectIntegration>);
    await act(() => result.current.mutateAsync(variables as never).catch(() => {}));
    await waitFor(() => expect(shownToasts()).toEqual([toast]));
    consoleError.mockRestore();
  });

  it("useDisconnectIntegration reads every integration key again", async () => {
    const connections = render(() => useIntegrationConnections());
    const items = render(() => useIntegrationItems("notion"));
    // Reading `data` here also subscribes the views to it.
    await waitFor(() => expect([connections.result.current.data?.length, items.result.current.data?.connected]).toEqual([2, true]));
    const { result } = render(() => useDisconnectIntegration());
    await act(() => result.current.mutateAsync("conn-notion-demo"));
    await waitFor(() => expect(items.result.current.data?.connected).toBe(false));
    await waitFor(() => expect(connections.result.current.data?.map((c) => c.id)).toEqual(["conn-jira-acme"]));
    expect(toastTitles()).toEqual(["Integration disconnected"]);
  });
});

describe("useIntegrationConnect in the desktop build", () => {
  it("asks the service for the consent page and opens it in the default browser", async () => {
    const invoke = vi.fn(async () => undefined);
    Object.assign((window as unknown as { __TAURI_INTERNALS__: object }).__TAURI_INTERNALS__, { invoke });
    await h.control("fault", { method: "GET", path: "/api/integrations/jira/auth", delayMs: 200 });
    const { result } = render(() => useIntegrationConnect("jira"));
    act(() => void result.current.connect());
    await waitFor(() => expect(result.current.isConnecting).toBe(true));
    await waitFor(() => expect(result.current.isConnecting).toBe(false));

    const [[command, args]] = invoke.mock.calls as unknown as [string, { path: string }][];
    expect(command).toBe("plugin:shell|open");
    expect(new URL(args.path).pathname).toBe("/api/integrations/jira/consent");
    expect(await queries("/api/integrations/jira/auth")).toEqual(["?callbackUrl=%2Fsettings%2Fintegrations"]);
    expect(shownToasts()).toEqual([{ type: "info", title: "Browser opened", description: "Complete the authentication in your browser, then come back here." }]);
  });

  it.each([
    ["an address the address check refuses", { status: 200, body: { authUrl: "javascript:alert(document.cookie)" } }],
    ["a failed request", { status: 500, body: "boom" }],
  ])("hands the shell nothing for %s and says it could not start", async (_name, fault) => {
    const invoke = vi.fn(async () => undefined);
    Object.assign((window as unknown as { __TAURI_INTERNALS__: object }).__TAURI_INTERNALS__, { invoke });
    await h.control("fault", { method: "GET", path: "/api/integrations/notion/auth", ...fault });
    const consoleError = quietly();
    const { result } = render(() => useIntegrationConnect("notion", "/onboarding?step=calendar"));
    await act(() => result.current.connect());
    expect(invoke).not.toHaveBeenCalled();
    expect(result.current.isConnecting).toBe(false);
    await waitFor(() => expect(toastTitles()).toEqual(["Failed to start authentication"]));
    expect(consoleError).toHaveBeenCalledWith("Error initiating notion auth:", expect.anything());
    expect(await queries("/api/integrations/notion/auth")).toEqual(["?callbackUrl=%2Fonboarding%3Fstep%3Dcalendar"]);
    consoleError.mockRestore();
  });
});
