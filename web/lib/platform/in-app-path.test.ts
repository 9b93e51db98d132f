// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { isInAppPath } from "./in-app-path";

afterEach(() => vi.restoreAllMocks());

describe("isInAppPath", () => {
  it.each([
    ["/settings/tags", true],
    ["/kanban?day=2025-03-05#top", true],
    ["/", true],
    ["//evil.example/kanban", false],
    ["/\\evil.example", false],
    ["/..//evil.example", false],
    ["/./..//evil.example", false],
    ["https://evil.example/", false],
    ["javascript:alert(1)", false],
    ["settings", false],
    ["", false],
    ["/set\ntings", false],
    [42, false],
    [null, false],
  ])("%j → %s", (path, expected) => expect(isInAppPath(path)).toBe(expected));
});
