// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { CalendarConnection } from "@/lib/types";
import { authErrorNames, readCalendarReturn, setupRequests, syncMayHaveChanged } from "./connections";

const connection = (id: string, isActive: boolean): CalendarConnection => ({
  id, name: id, provider: "google", calendarId: `${id}@google`, isActive, isExportTarget: false, needsReauth: false,
});

describe("setupRequests", () => {
  const three = [connection("first", true), connection("second", false), connection("third", false)];

  it.each([
    [
      "switches every connection whose state differs, in list order, then exports",
      three, ["third", "second"], "third",
      [{ id: "first", isActive: false }, { id: "second", isActive: true }, { id: "third", isActive: true },
        { id: "third", isExportTarget: true }],
    ],
    ["sends nothing for connections already as chosen, and no export without one", three, ["first"], null, []],
    ["exports even when nothing else changes", three, ["first"], "first", [{ id: "first", isExportTarget: true }]],
    ["turns everything off when nothing is selected", three, [], null, [{ id: "first", isActive: false }]],
  ] as const)("%s", (_name, connections, selected, exportId, expected) => {
    expect(setupRequests(connections, selected, exportId)).toEqual(expected);
  });
});

describe("authErrorNames", () => {
  it("names the expired connections in the answer's order and nothing else", () => {
    const results = [
      { status: "auth_error", connectionName: "Work" },
      { status: "success", connectionName: "Family" },
      { status: "auth_error", connectionName: "Team, Paris" },
    ];
    expect(authErrorNames({ results })).toEqual(["Work", "Team, Paris"]);
  });

  it.each([null, undefined, {}, { results: null }])("reads an answer without results (%j) as none", (answer) => {
    expect(authErrorNames(answer as never)).toEqual([]);
  });
});

describe("syncMayHaveChanged", () => {
  it.each([
    [{ syncedCount: 0, totalCount: 0 }, false],
    [{ syncedCount: 0, totalCount: 2 }, false],
    [{ syncedCount: 1, totalCount: 2 }, true],
    [{}, true],
    [{ syncedCount: "0" }, true],
    [null, true],
  ])("%j → %s", (answer, changed) => {
    expect(syncMayHaveChanged(answer as never)).toBe(changed);
  });
});

describe("readCalendarReturn", () => {
  it.each([
    ["?onboarding=true", { kind: "onboarding" }],
    ["?error=access_denied&onboarding=true", { kind: "error", error: "access_denied" }],
    ["?onboarding=true&error=Token%20refused", { kind: "error", error: "Token refused" }],
    ["?onboarding=false", null],
    ["?onboarding=TRUE", null],
    ["", null],
  ])("%s", (search, expected) => {
    expect(readCalendarReturn(search)).toEqual(expected);
  });
});
