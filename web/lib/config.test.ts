// @vitest-environment node
import { describe, expect, it } from "vitest";
import { cn } from "./utils";

describe("cn", () => {
  it.each([
    [["px-2", "px-4"], "px-4"],
    [["text-sm", false, undefined, "font-medium"], "text-sm font-medium"],
    [["bg-primary", { "bg-muted": true }], "bg-muted"],
  ] as const)("merges %j into %s", (input, expected) => {
    expect(cn(...(input as unknown as string[]))).toBe(expected);
  });
});
