// @vitest-environment node
import { describe, expect, it } from "vitest";
import { formatDuration, formatTimeRange, minutesBetween } from "./duration";
import { stripHtml } from "./html";

describe("stripHtml", () => {
  it.each([
    ["<p>Hello <strong>world</strong></p>", "Hello world"],
    ["  <p>&nbsp;a&nbsp;&nbsp;b&nbsp;</p> ", "a  b"],
    ['<a href="x>y">link</a>', 'y">link'],
    ["3 < 4 and no closing", "3 < 4 and no closing"],
    ["", ""],
  ])("%j gives %j", (input, expected) => {
    expect(stripHtml(input)).toBe(expected);
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0min"],
    [45, "45min"],
    [59, "59min"],
    [60, "1h"],
    [90, "1h 30min"],
    [135, "2h 15min"],
    [600, "10h"],
  ])("%i minutes is %s", (minutes, expected) => {
    expect(formatDuration(minutes)).toBe(expected);
  });
});

describe("minutesBetween", () => {
  it.each([
    ["2024-03-10T09:00:00Z", "2024-03-10T09:45:59Z", 45],
    ["2024-03-10T09:00:00Z", "2024-03-10T09:00:59.999Z", 0],
    ["2024-03-10T23:30:00+01:00", "2024-03-11T00:30:00+01:00", 60],
    ["2024-03-10T10:00:00Z", "2024-03-10T09:58:30Z", -1],
  ])("%s to %s is %i", (start, end, expected) => {
    expect(minutesBetween(start, end)).toBe(expected);
    expect(minutesBetween(new Date(start), new Date(end))).toBe(expected);
  });
});

describe("formatTimeRange", () => {
  // The suite runs under several TZ values: the instants are built from local wall-clock parts, so the
  // expectation is the machine's clock in each of them.
  it("shows both ends on the machine's clock, zero-padded, 24-hour", () => {
    const start = new Date(2024, 2, 10, 9, 5);
    const end = new Date(2024, 2, 10, 17, 30);
    expect(formatTimeRange(start, end)).toBe("09:05 - 17:30");
    expect(formatTimeRange(start.toISOString(), end.getTime())).toBe("09:05 - 17:30");
  });
});
