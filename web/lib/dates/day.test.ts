// @vitest-environment node
import { parseISO } from "date-fns";
import { describe, expect, it } from "vitest";
import {
  addDaysToKey, addMonthsToDay, dayFromKey, dayInZone, dayKey, dayKeyInZone, dayStartInstant, dayStartInZone, isBeforeCalendarDayInZone,
  isBeforeDayInZone, isOnDayInZone, isSameDayInZone, isTodayInZone, parseInstant, shiftInZone, todayInZone, todayKeyInZone, wallClockInZone, wholeDaysInZone,
  wholeMonthsInZone, wholeYearsInZone,
} from "./day";
import { USER_DAYS } from "@/test-support/user-days";

// The machine's zone is the TZ of the run (make test-web runs the suite under several);
// nothing below may depend on it. The user's zone is given by each case.

const PARIS = "Europe/Paris";

describe.each(USER_DAYS.map((c) => [c.name, c.zone, c.day, c.startOffset, c.endOffset] as const))("the user's day %s (%s, %s)", (_name, zone, day, startOffset, endOffset) => {
  const early = new Date(`${day}T00:30:00${startOffset}`);
  const late = new Date(`${day}T23:30:00${endOffset}`);
  const next = addDaysToKey(day, 1);

  it("is the day both instants fall on, and the user's today at both", () => {
    for (const at of [early, late]) {
      expect(dayKeyInZone(at, zone)).toBe(day);
      expect(todayKeyInZone(zone, at)).toBe(day);
      expect(dayKey(todayInZone(zone, at))).toBe(day);
      expect(dayKey(dayInZone(at, zone)!)).toBe(day);
      expect(isTodayInZone(dayFromKey(day)!, zone, at)).toBe(true);
      expect(isTodayInZone(dayFromKey(next)!, zone, at)).toBe(false);
    }
  });

  it("starts at its own midnight in the zone, written with the offset then", () => {
    const start = `${day}T00:00:00${startOffset}`;
    expect(dayStartInZone(dayFromKey(day)!, zone)).toBe(start);
    expect(dayStartInZone(day, zone)).toBe(start);
    expect(dayStartInstant(day, zone)!.toISOString()).toBe(new Date(start).toISOString());
    // The start read back is the same day, and a millisecond earlier is the day before.
    expect(dayKeyInZone(start, zone)).toBe(day);
    expect(dayKeyInZone(new Date(new Date(start).getTime() - 1), zone)).toBe(addDaysToKey(day, -1));
  });

  it("holds its instants and nothing past its end", () => {
    const calendarDay = dayFromKey(day)!;
    expect(isOnDayInZone(early, calendarDay, zone)).toBe(true);
    expect(isOnDayInZone(late, calendarDay, zone)).toBe(true);
    const afterMidnight = new Date(late.getTime() + 3_600_000);
    expect(isOnDayInZone(afterMidnight, calendarDay, zone)).toBe(false);
    expect(isBeforeCalendarDayInZone(late, dayFromKey(next)!, zone)).toBe(true);
    expect(isBeforeCalendarDayInZone(afterMidnight, dayFromKey(next)!, zone)).toBe(false);
  });
});

describe("dayStartInZone on any machine", () => {
  it("writes every day of a year at 00:00 in zones with odd offsets, none, or clock changes", () => {
    const zones = [PARIS, "America/Los_Angeles", "Asia/Kathmandu", "Australia/Lord_Howe", "Pacific/Chatham", "America/St_Johns", "UTC"];
    for (const zone of zones) {
      for (let key = "2024-01-01"; key < "2025-01-01"; key = addDaysToKey(key, 1)) {
        const start = dayStartInZone(dayFromKey(key)!, zone);
        expect(start.slice(0, 19)).toBe(`${key}T00:00:00`);
        expect(dayKeyInZone(start, zone)).toBe(key);
        expect(dayKeyInZone(new Date(new Date(start).getTime() - 1), zone)).toBe(addDaysToKey(key, -1));
      }
    }
    // A zone at UTC writes its offset as "Z".
    expect(dayStartInZone("2024-05-03", "UTC")).toBe("2024-05-03T00:00:00Z");
  });

  it("starts a day whose midnight does not exist at its first minute", () => {
    // Santiago moved its clocks from 00:00 to 01:00 on 8 September 2024.
    expect(dayStartInZone("2024-09-08", "America/Santiago")).toBe("2024-09-08T01:00:00-03:00");
  });

  it("gives nothing for a day that is not one", () => {
    expect(dayStartInZone("2024-02-30", PARIS)).toBe("");
    expect(dayStartInZone(new Date(Number.NaN), PARIS)).toBe("");
  });
});

describe("calendar days", () => {
  it.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["2024-13-01", false],
    ["2024-1-01", false],
    ["tomorrow", false],
  ])("dayFromKey(%s)", (key, real) => {
    const day = dayFromKey(key);
    expect(day !== null).toBe(real);
    if (day) expect(dayKey(day)).toBe(key);
  });

  it("moves keys across months, years and leap days", () => {
    expect(addDaysToKey("2024-02-28", 1)).toBe("2024-02-29");
    expect(addDaysToKey("2024-12-31", 1)).toBe("2025-01-01");
    expect(addDaysToKey("2024-03-01", -1)).toBe("2024-02-29");
    expect(dayKey(addMonthsToDay(dayFromKey("2024-01-31")!, 1))).toBe("2024-02-29");
    expect(dayKey(addMonthsToDay(dayFromKey("2024-03-31")!, 3))).toBe("2024-06-30");
  });
});

describe("whole units on the user's calendar", () => {
  it.each<[string, string, string, string, number, number]>([
    // A Paris day with its clocks moved forward lasts 23 hours: it is still one whole day.
    ["over Paris's short day", "2026-03-28T12:00:00+01:00", "2026-03-29T12:00:00+02:00", PARIS, 1, 0],
    ["an hour short of a day", "2026-03-28T12:00:00+01:00", "2026-03-29T11:00:00+02:00", PARIS, 0, 0],
    ["backwards", "2026-03-29T12:00:00+02:00", "2026-03-25T12:00:00+01:00", PARIS, -4, 0],
    ["a month in Kathmandu", "2026-01-31T09:00:00+05:45", "2026-02-28T09:00:00+05:45", "Asia/Kathmandu", 28, 1],
    ["short of a month", "2026-01-15T09:00:00+05:45", "2026-02-15T08:59:00+05:45", "Asia/Kathmandu", 30, 0],
    ["a year and a month", "2025-01-15T00:00:00-10:00", "2026-02-15T00:00:00-10:00", "Pacific/Honolulu", 396, 13],
  ])("%s", (_name, from, to, zone, days, months) => {
    expect(wholeDaysInZone(new Date(from), new Date(to), zone)).toBe(days);
    expect(wholeMonthsInZone(new Date(from), new Date(to), zone)).toBe(months);
    expect(wholeYearsInZone(new Date(from), new Date(to), zone)).toBe(Math.trunc(months / 12));
  });

  it("moves an instant by days and months on the zone's wall clock", () => {
    expect(shiftInZone(new Date("2026-03-27T09:00:00+01:00"), "days", 3, PARIS).toISOString()).toBe("2026-03-30T07:00:00.000Z");
    expect(shiftInZone(new Date("2026-01-31T10:00:00+14:00"), "months", 1, "Pacific/Kiritimati").toISOString()).toBe(
      new Date("2026-02-28T10:00:00+14:00").toISOString(),
    );
  });
});

// Instants are read as parseISO reads them, the service's forms on a short path: the same moment,
// the same refusals, to the millisecond.
describe("parseInstant", () => {
  const same = (text: string) => expect(parseInstant(text).getTime(), text).toEqual(parseISO(text).getTime());
  it.each([
    "2024-05-03T00:00:00+02:00", "2024-05-03T08:15:30.123Z", "2024-05-03T08:15:30.5Z", "2024-12-31T23:59:59-09:30",
    "2024-02-29T12:00:00Z", "2023-02-29T12:00:00Z", "2024-02-30T00:00:00Z", "2024-13-01T00:00:00Z", "2024-00-10T00:00:00Z",
    "2024-01-01T24:00:00Z", "2024-01-01T24:00:01Z", "2024-01-01T23:60:00Z", "2024-01-01T10:00:60Z", "2024-01-01T10:00:00+25:00",
    "2024-01-01T10:00:00+02:60", "1900-02-29T00:00:00Z", "2000-02-29T00:00:00Z", "0999-01-01T00:00:00Z",
    // Forms left to parseISO.
    "2024-05-03", "2024-05-03T10:00:00", "2024-05-03T10:00Z", "2024-05-03T10:00:00+0200", "2024-05-03T10:00:00.1234Z", "soon", "",
  ])("%s", same);

  it("reads every millisecond of a second as parseISO does", () => {
    for (let ms = 0; ms < 1000; ms += 1) same(`2026-07-14T09:41:07.${String(ms).padStart(3, "0")}+05:45`);
  });
});

// The zone readings keep one offset per UTC day where it holds all day: every instant around a clock
// change (at a whole hour, a half hour, a quarter past, and Samoa's skipped day) reads as a fresh
// formatter reads it, asked in an order that fills the cache from the change's far side first.
describe("zone readings across clock changes", () => {
  const reference = (at: Date, zone: string) => {
    const parts = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", second: "2-digit",
    }).formatToParts(at);
    const part = (type: string) => Number(parts.find((p) => p.type === type)!.value);
    return Date.UTC(part("year"), part("month") - 1, part("day"), part("hour"), part("minute"), part("second"), at.getTime() % 1000);
  };
  it.each<[string, string]>([
    [PARIS, "2026-03-29T01:00:00Z"],
    [PARIS, "2026-10-25T01:00:00Z"],
    ["America/Los_Angeles", "2026-03-08T10:00:00Z"],
    ["Australia/Lord_Howe", "2026-04-04T15:00:00Z"],
    ["Pacific/Chatham", "2026-04-04T14:00:00Z"],
    ["Pacific/Apia", "2011-12-30T10:00:00Z"],
    ["Asia/Kathmandu", "2026-06-01T00:00:00Z"],
  ])("%s around %s", (zone, change) => {
    const at = new Date(change).getTime();
    // Every 7 minutes and 13 seconds (odd milliseconds too) from a day and a half after to a day and a half before.
    for (let t = at + 36 * 3_600_000 + 123; t >= at - 36 * 3_600_000; t -= 433_001) {
      const instant = new Date(t);
      const wall = reference(instant, zone);
      expect(wallClockInZone(instant, zone), instant.toISOString()).toBe(wall);
      expect(dayKeyInZone(instant, zone), instant.toISOString()).toBe(new Date(wall).toISOString().slice(0, 10));
    }
  });
});

// The readings keep one offset per UTC week where it holds all week: a sweep over whole years, with
// their clock changes, Morocco's month without summer time, half-hour changes and Samoa's skipped day,
// reads as a fresh formatter does at every step.
describe("zone readings over whole years", () => {
  it.each<[string, string, string]>([
    [PARIS, "2025-06-01", "2027-06-01"],
    ["Africa/Casablanca", "2025-01-01", "2027-01-01"],
    ["America/St_Johns", "2026-01-01", "2027-01-01"],
    ["Australia/Lord_Howe", "2026-01-01", "2027-01-01"],
    ["Pacific/Apia", "2011-06-01", "2012-06-01"],
    ["Europe/London", "1940-01-01", "1948-01-01"],
  ])("%s from %s to %s", (zone, from, to) => {
    const reference = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" });
    // Every 3 hours 17 minutes 11 seconds: each hour of the day is met many times over.
    for (let t = Date.parse(from); t < Date.parse(to); t += 11_831_000) {
      const instant = new Date(t);
      expect(dayKeyInZone(instant, zone), instant.toISOString()).toBe(reference.format(instant));
    }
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
