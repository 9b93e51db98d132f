// @vitest-environment node
import { describe, expect, it } from "vitest";

import { ApiError } from "@/lib/api/client";
import type { ExternalItemList } from "@/lib/types";
import { panelBodyState, pendingCursors, type PanelBodyState } from "./panel-state";

const item = { id: "1", connectionId: "c", key: "K-1", title: "One" };
const reauth = new ApiError('Failed to fetch /api/integrations/jira/items: {"error":"needs_reauth"}', 409, "/api/integrations/jira/items");
const conflict = new ApiError('Failed to fetch /api/integrations/jira/items: {"error":"busy"}', 409, "/api/integrations/jira/items");
const answer = (fields: Partial<ExternalItemList>): ExternalItemList => ({ connected: true, needsReauth: false, items: [], ...fields });

describe("panelBodyState", () => {
  const cases: [string, Parameters<typeof panelBodyState>[0], number, boolean, PanelBodyState][] = [
    ["first read running", { data: undefined, isLoading: true, isError: false }, 0, false, "loading"],
    ["first read failed", { data: undefined, isLoading: false, isError: true }, 0, false, "failed"],
    ["first read refused, expired", { data: undefined, isLoading: false, isError: true, error: reauth }, 0, false, "reconnect"],
    ["first read refused, another conflict", { data: undefined, isLoading: false, isError: true, error: conflict }, 0, false, "failed"],
    ["first read failed on the network", { data: undefined, isLoading: false, isError: true, error: new TypeError("Failed to fetch") }, 0, false, "failed"],
    ["a refetch refused, expired, keeps the items", { data: answer({ items: [item] }), isLoading: false, isError: true, error: reauth }, 1, false, "list"],
    ["not connected", { data: answer({ connected: false }), isLoading: false, isError: false }, 0, false, "connect"],
    ["not connected, with stale items", { data: answer({ connected: false, items: [item] }), isLoading: false, isError: false }, 1, false, "connect"],
    ["expired, no item", { data: answer({ needsReauth: true }), isLoading: false, isError: false }, 0, true, "reconnect"],
    ["expired, with items", { data: answer({ needsReauth: true, items: [item] }), isLoading: false, isError: false }, 1, false, "list"],
    ["tables, none configured", { data: answer({ nextCursors: {} }), isLoading: false, isError: false }, 0, true, "configure"],
    ["tables, cursors absent", { data: answer({}), isLoading: false, isError: false }, 0, true, "configure"],
    ["tables that match no row", { data: answer({ nextCursors: { cfg: null } }), isLoading: false, isError: false }, 0, true, "empty"],
    ["nothing assigned", { data: answer({}), isLoading: false, isError: false }, 0, false, "empty"],
    ["all filtered out", { data: answer({ items: [item] }), isLoading: false, isError: false }, 0, false, "filtered-out"],
    ["items", { data: answer({ items: [item] }), isLoading: false, isError: false }, 1, false, "list"],
    ["a failed refetch keeps the items", { data: answer({ items: [item] }), isLoading: false, isError: true }, 1, false, "list"],
  ];
  it.each(cases)("%s", (_what, read, shown, usesTables, state) => {
    expect(panelBodyState(read, shown, usesTables)).toBe(state);
  });
});

describe("pendingCursors", () => {
  it("lists the tables that have a next page", () => {
    expect(pendingCursors(answer({ nextCursors: { a: "c1", b: null, c: "", d: "c4" } }))).toEqual(
      [{ configId: "a", cursor: "c1" }, { configId: "d", cursor: "c4" }],
    );
    expect(pendingCursors(undefined)).toEqual([]);
  });
});
