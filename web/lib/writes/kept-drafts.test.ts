import { afterEach, describe, expect, it } from "vitest";

import { keepDraftsFor, readKeptDrafts, registerDraftSource, takeKeptDraft } from "./kept-drafts";

describe("kept drafts", () => {
  const unregister: (() => void)[] = [];
  afterEach(() => {
    unregister.splice(0).forEach((off) => off());
    sessionStorage.clear();
  });

  it("keeps only the places with unsaved text, for that user alone, and gives each back once", () => {
    unregister.push(
      registerDraftSource({ id: "quick-add", label: "Quick add", read: () => "Buy milk" }),
      registerDraftSource({ id: "task:1", label: 'Task "A"', read: () => ({ title: "A2", description: "" }) }),
      registerDraftSource({ id: "task:2", label: 'Task "B"', read: () => null }),
      registerDraftSource({ id: "broken", label: "Broken", read: () => { throw new Error("gone"); } }),
    );
    expect(keepDraftsFor("user-1")).toBe(2);
    expect(Object.keys(readKeptDrafts("user-1")).sort()).toEqual(["quick-add", "task:1"]);
    expect(readKeptDrafts("user-2")).toEqual({});
    expect(takeKeptDraft("user-2", "quick-add")).toBeNull();

    expect(takeKeptDraft("user-1", "task:1")).toEqual({ label: 'Task "A"', value: { title: "A2", description: "" } });
    expect(takeKeptDraft("user-1", "task:1")).toBeNull();
    expect(takeKeptDraft("user-1", "quick-add")?.value).toBe("Buy milk");
    expect(sessionStorage.getItem("quorvel.kept-drafts.user-1")).toBeNull();
  });

  it("a second sign-out adds to what the first kept; no user keeps nothing", () => {
    unregister.push(registerDraftSource({ id: "quick-add", label: "Quick add", read: () => "first" }));
    keepDraftsFor("user-1");
    unregister.splice(0).forEach((off) => off());
    unregister.push(registerDraftSource({ id: "wrapup:2025-02-01", label: "Wrap-up notes", read: () => "<p>n</p>" }));
    keepDraftsFor("user-1");
    expect(Object.keys(readKeptDrafts("user-1")).sort()).toEqual(["quick-add", "wrapup:2025-02-01"]);
    expect(keepDraftsFor("")).toBe(0);
  });

  it.each([
    ["not JSON", "{"],
    ["a list", "[1, 2]"],
    ["entries of the wrong shape", JSON.stringify({ a: "text", b: { label: 3, value: "x" }, c: { label: "C", value: null } })],
  ])("stored %s counts as nothing kept", (_what, stored) => {
    sessionStorage.setItem("quorvel.kept-drafts.user-1", stored);
    expect(readKeptDrafts("user-1")).toEqual({});
    expect(takeKeptDraft("user-1", "a")).toBeNull();
  });
});
