import { afterEach, describe, expect, it } from "vitest";

import { SPLASH_MIN_MS, SPLASH_MIN_OVERRIDE, splashMinMs } from "./splash-screen";

describe("splashMinMs", () => {
  const slot = window as unknown as Record<string, unknown>;
  afterEach(() => {
    delete slot[SPLASH_MIN_OVERRIDE];
  });

  it.each([
    ["unset", undefined, SPLASH_MIN_MS],
    ["zero", 0, 0],
    ["a positive number", 800, 800],
    ["negative", -1, SPLASH_MIN_MS],
    ["not a number", "0", SPLASH_MIN_MS],
    ["NaN", Number.NaN, SPLASH_MIN_MS],
    ["infinite", Number.POSITIVE_INFINITY, SPLASH_MIN_MS],
  ])("an override that is %s", (_name, value, expected) => {
    if (value !== undefined) slot[SPLASH_MIN_OVERRIDE] = value;
    expect(splashMinMs()).toBe(expected);
  });
});
