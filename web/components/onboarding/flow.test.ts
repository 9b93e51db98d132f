// @vitest-environment node
import { describe, expect, it } from "vitest";

import { startOf, stepAfter } from "./flow";

describe("startOf", () => {
  it.each([
    ["", 1, null],
    ["?onboarding=true", 5, null],
    ["?onboarding=false", 1, null],
    ["?onboarding=TRUE", 1, null],
    ["?error=access_denied", 5, "access_denied"],
    ["?onboarding=true&error=", 5, ""],
  ])("%j starts at step %i", (search, step, authError) => {
    expect(startOf(search)).toEqual({ step, authError });
  });
});

describe("stepAfter", () => {
  it("moves on from the step on screen only", () => {
    expect(stepAfter(1, 1)).toBe(2);
    expect(stepAfter(2, 1)).toBe(2);
    expect(stepAfter(5, 4)).toBe(5);
  });

  it("stops at the last step", () => {
    expect(stepAfter(7, 7)).toBe(7);
  });
});
