import { describe, expect, it } from "vitest";
import { formatClock, formatClockSeconds } from "./tracked-time";

describe("formatClock", () => {
  it.each([
    [0, "0:00"],
    [5, "0:05"],
    [59, "0:59"],
    [60, "1:00"],
    [90, "1:30"],
    [605, "10:05"],
  ])("%d minutes read %s", (minutes, text) => {
    expect(formatClock(minutes)).toBe(text);
  });

  it.each([
    [-30, "0:00"],
    [59, "0:00"],
    [60, "0:01"],
    [5_400, "1:30"],
    [5_459.9, "1:30"],
  ])("%d seconds read %s", (seconds, text) => {
    expect(formatClockSeconds(seconds)).toBe(text);
  });
});
