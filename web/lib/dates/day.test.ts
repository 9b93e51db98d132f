import { addDays, startOfDay } from "date-fns";
import { formatInTimeZone } from "date-fns-tz";
import { describe, expect, it } from "vitest";
import { dayStartInZone, isBeforeDayInZone, isSameDayInZone, localDay } from "./day";

// The suite runs once with the machine in UTC and once in Los Angeles; the user's zone is
// Paris unless a case says otherwise. Where the answer depends on the machine's zone, the
// expectations are given for each of the two.
const machineZone = Intl.DateTimeFormat().resolvedOptions().timeZone;
type PerMachine = { UTC: string; "America/Los_Angeles": string };
const known = machineZone === "UTC" || machineZone === "America/Los_Angeles";
const forMachine = (expected: PerMachine) => expected[machineZone as keyof PerMachine];

const PARIS = "Europe/Paris";

describe.runIf(known)(`dayStartInZone with the machine in ${machineZone}`, () => {
  it.each<[string, Date, string, PerMachine]>([
    ["a winter day", new Date(2024, 0, 15, 15, 30), PARIS,
      { UTC: "2024-01-15T01:00:00+01:00", "America/Los_Angeles": "2024-01-15T09:00:00+01:00" }],
    ["a summer day", new Date(2024, 6, 15, 8, 0), PARIS,
      { UTC: "2024-07-15T02:00:00+02:00", "America/Los_Angeles": "2024-07-15T09:00:00+02:00" }],
    ["the day Paris moves its clocks forward", new Date(2024, 2, 31, 23, 59), PARIS,
      { UTC: "2024-03-31T01:00:00+01:00", "America/Los_Angeles": "2024-03-31T09:00:00+02:00" }],
    ["the day Paris moves its clocks back", new Date(2024, 9, 27, 12, 0), PARIS,
      { UTC: "2024-10-27T02:00:00+02:00", "America/Los_Angeles": "2024-10-27T08:00:00+01:00" }],
    ["the day Los Angeles moves its clocks forward", new Date(2024, 2, 10, 22, 0), PARIS,
      { UTC: "2024-03-10T01:00:00+01:00", "America/Los_Angeles": "2024-03-10T09:00:00+01:00" }],
    ["the machine's midnight seen in a zone west of it", new Date(2024, 0, 15, 12, 0), "America/Los_Angeles",
      { UTC: "2024-01-14T16:00:00-08:00", "America/Los_Angeles": "2024-01-15T00:00:00-08:00" }],
  ])("%s", (_name, date, zone, expected) => {
    expect(dayStartInZone(date, zone)).toBe(forMachine(expected));
  });

  it("reads an instant text on the machine's calendar", () => {
    // 05:00 UTC is still the previous evening in Los Angeles.
    expect(dayStartInZone("2024-01-15T05:00:00Z", PARIS)).toBe(
      forMachine({ UTC: "2024-01-15T01:00:00+01:00", "America/Los_Angeles": "2024-01-14T09:00:00+01:00" }));
  });
});

describe("dayStartInZone on any machine", () => {
  it("writes every day of a year as date-fns-tz does, in zones with odd offsets, none, or clock changes", () => {
    const zones = ["Europe/Paris", "America/Los_Angeles", "Asia/Kathmandu", "Australia/Lord_Howe", "Pacific/Chatham", "America/St_Johns", "UTC"];
    for (const zone of zones) {
      for (let day = new Date(2024, 0, 1); day < new Date(2025, 0, 1); day = addDays(day, 1)) {
        expect(dayStartInZone(day, zone)).toBe(formatInTimeZone(startOfDay(day), zone, "yyyy-MM-dd'T'HH:mm:ssXXX"));
      }
    }
    // A zone at UTC writes its offset as "Z".
    expect(dayStartInZone(new Date(2024, 4, 3), "UTC")).toMatch(/T\d\d:\d\d:00Z$/);
  });
});

describe.runIf(known)(`localDay with the machine in ${machineZone}`, () => {
  it.each<[string, PerMachine]>([
    ["2024-01-15T05:00:00Z", { UTC: "2024-01-15", "America/Los_Angeles": "2024-01-14" }],
    ["2024-07-15T23:30:00+02:00", { UTC: "2024-07-15", "America/Los_Angeles": "2024-07-15" }],
    ["2024-03-10T10:30:00Z", { UTC: "2024-03-10", "America/Los_Angeles": "2024-03-10" }],
  ])("%s", (instant, expected) => {
    expect(localDay(instant)).toBe(forMachine(expected));
  });
});

describe("isSameDayInZone", () => {
  // b is a Paris noon each time; a moves around the Paris midnights.
  it.each<[string, string | Date, Date, boolean]>([
    ["winter: 00:30 in Paris is still the next day though 23:30 in UTC", "2024-01-15T23:30:00Z",
      new Date("2024-01-16T11:00:00Z"), true],
    ["winter: one second before Paris midnight", "2024-01-15T22:59:59Z", new Date("2024-01-16T11:00:00Z"), false],
    ["summer: 00:30 in Paris, two hours ahead", "2024-07-15T22:30:00Z", new Date("2024-07-16T10:00:00Z"), true],
    ["summer: one second before Paris midnight", "2024-07-15T21:59:59Z", new Date("2024-07-16T10:00:00Z"), false],
    ["change day: the first second in Paris (+01:00)", "2024-03-30T23:00:00Z", new Date("2024-03-31T10:00:00Z"), true],
    ["change day: the last second in Paris (+02:00)", "2024-03-31T21:59:59Z", new Date("2024-03-31T10:00:00Z"), true],
    ["change day: midnight after it is the next day", "2024-03-31T22:00:00Z", new Date("2024-03-31T10:00:00Z"), false],
    ["a text with its own offset", "2024-01-16T00:30:00+01:00", new Date("2024-01-16T11:00:00Z"), true],
    ["two dates", new Date("2024-01-15T23:30:00Z"), new Date("2024-01-16T22:59:00Z"), true],
    ["an unreadable text matches no day", "not a date", new Date("2024-01-16T11:00:00Z"), false],
  ])("%s", (_name, a, b, expected) => {
    expect(isSameDayInZone(a, b, PARIS)).toBe(expected);
  });

  it("compares in the zone given, not on the machine's calendar", () => {
    expect(isSameDayInZone("2024-01-15T23:30:00Z", new Date("2024-01-16T11:00:00Z"), "UTC")).toBe(false);
    expect(isSameDayInZone("2024-01-16T07:30:00Z", new Date("2024-01-15T08:00:00Z"), "America/Los_Angeles")).toBe(true);
  });
});

describe("isBeforeDayInZone", () => {
  it.each<[string, string | Date, Date, string, boolean]>([
    ["a day earlier in Paris", "2024-01-15T22:59:59Z", new Date("2024-01-16T11:00:00Z"), PARIS, true],
    ["the same Paris day though earlier in UTC", "2024-01-15T23:30:00Z", new Date("2024-01-16T11:00:00Z"), PARIS, false],
    ["the same instants in UTC", "2024-01-15T23:30:00Z", new Date("2024-01-16T11:00:00Z"), "UTC", true],
    ["a later day", "2024-07-17T08:00:00Z", new Date("2024-07-16T10:00:00Z"), PARIS, false],
    ["across a month and a year", "2023-12-31T12:00:00Z", new Date("2024-01-01T12:00:00Z"), PARIS, true],
    ["summer: Paris midnight is 22:00 UTC", "2024-07-15T21:59:59Z", new Date("2024-07-15T22:00:00Z"), PARIS, true],
    ["an unreadable text", "soon", new Date("2024-01-16T11:00:00Z"), PARIS, false],
  ])("%s", (_name, a, b, zone, expected) => {
    expect(isBeforeDayInZone(a, b, zone)).toBe(expected);
  });
});
