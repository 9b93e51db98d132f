// @vitest-environment node
import { addDays, addHours, addMinutes, addMonths, addYears, startOfDay, subDays, subHours } from "date-fns";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CalendarEvent, Task } from "@/lib/types";
import {
  deadlineBucketLabels, getDeadlineBucket, isPlainTask, needsRescheduleConfirm, todaysOwnEvents, type BacklogBucket,
} from "./rules";

// The rules count on the user's calendar; here the user's zone is the machine's own (the
// suite runs under several TZ values), so the dates below can be written as local ones.
// Zones apart from the machine's are in user-days.test.ts. "Now" is pinned with fake timers.
const MACHINE = Intl.DateTimeFormat().resolvedOptions().timeZone;

type BucketInput = Pick<Task, "deadlineType" | "deadlineSetAt" | "scheduledDate" | "status">;
const task = (fields: Partial<BucketInput>): BucketInput => ({
  deadlineType: null, deadlineSetAt: null, scheduledDate: null, status: "backlog", ...fields,
});
const at = (date: Date) => date.toISOString();

function pinNow(date: Date) {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(date);
}
afterEach(() => vi.useRealTimers());

describe("isPlainTask", () => {
  it.each([
    [{ seriesId: null, type: "normal" }, true],
    [{ seriesId: null, type: "highlight" }, false],
    [{ seriesId: "series-1", type: "normal" }, false],
    [{ seriesId: "", type: "normal" }, true],
  ] as const)("%j → %s", (fields, expected) => expect(isPlainTask(fields)).toBe(expected));
});

describe.each([
  ["winter", new Date(2024, 0, 15, 12, 0)],
  ["summer", new Date(2024, 6, 15, 12, 0)],
])("getDeadlineBucket in %s", (_season, now) => {
  beforeEach(() => pinNow(now));

  it.each<[string, () => BucketInput, BacklogBucket]>([
    // A horizon runs out once more than its length has passed since it was chosen.
    ["next_3_days set 3 days 23 hours ago", () => task({ deadlineType: "next_3_days", deadlineSetAt: at(subHours(now, 95)) }), "next_3_days"],
    ["next_3_days set 4 whole days ago", () => task({ deadlineType: "next_3_days", deadlineSetAt: at(subDays(now, 4)) }), "overdue"],
    ["next_week set 7 days ago", () => task({ deadlineType: "next_week", deadlineSetAt: at(subDays(now, 7)) }), "next_week"],
    ["next_week set 8 days ago", () => task({ deadlineType: "next_week", deadlineSetAt: at(subDays(now, 8)), status: "planned" }), "overdue"],
    ["next_week set 8 days ago but done", () => task({ deadlineType: "next_week", deadlineSetAt: at(subDays(now, 8)), status: "done" }), "next_week"],
    ["next_month set 2 months less a minute ago", () => task({ deadlineType: "next_month", deadlineSetAt: at(addMinutes(addMonths(now, -2), 1)) }), "next_month"],
    ["next_month set 2 months ago", () => task({ deadlineType: "next_month", deadlineSetAt: at(addMonths(now, -2)) }), "overdue"],
    ["next_quarter set 3 months 20 days ago", () => task({ deadlineType: "next_quarter", deadlineSetAt: at(subDays(addMonths(now, -3), 20)) }), "next_quarter"],
    ["next_quarter set 4 months ago", () => task({ deadlineType: "next_quarter", deadlineSetAt: at(addMonths(now, -4)) }), "overdue"],
    ["next_year set 23 months ago", () => task({ deadlineType: "next_year", deadlineSetAt: at(addMonths(now, -23)) }), "next_year"],
    ["next_year set 2 years ago", () => task({ deadlineType: "next_year", deadlineSetAt: at(addYears(now, -2)) }), "overdue"],
    ["no_date never runs out", () => task({ deadlineType: "no_date", deadlineSetAt: at(addYears(now, -10)) }), "no_date"],
    ["a horizon without its start", () => task({ deadlineType: "next_week" }), "next_week"],
    // A horizon wins over a scheduled day.
    ["a horizon and a day of last week", () => task({ deadlineType: "next_month", deadlineSetAt: at(now), scheduledDate: at(subDays(now, 7)) }), "next_month"],
    // A scheduled day alone counts whole days, then whole months, from now.
    ["scheduled earlier today", () => task({ scheduledDate: at(subHours(now, 2)) }), "next_3_days"],
    ["scheduled at the start of today", () => task({ scheduledDate: at(startOfDay(now)) }), "next_3_days"],
    ["scheduled yesterday", () => task({ scheduledDate: at(startOfDay(subDays(now, 1))) }), "overdue"],
    ["scheduled in 3 days and 23 hours", () => task({ scheduledDate: at(addHours(addDays(now, 3), 23)) }), "next_3_days"],
    ["scheduled in 4 days", () => task({ scheduledDate: at(addDays(now, 4)) }), "next_week"],
    ["scheduled in 7 days", () => task({ scheduledDate: at(addDays(now, 7)) }), "next_week"],
    ["scheduled in 8 days", () => task({ scheduledDate: at(addDays(now, 8)) }), "next_month"],
    ["scheduled in 40 days", () => task({ scheduledDate: at(addDays(now, 40)) }), "next_month"],
    ["scheduled in 2 months", () => task({ scheduledDate: at(addMonths(now, 2)) }), "next_quarter"],
    ["scheduled in 100 days", () => task({ scheduledDate: at(addDays(now, 100)) }), "next_quarter"],
    ["scheduled in 4 months less a minute", () => task({ scheduledDate: at(addMinutes(addMonths(now, 4), -1)) }), "next_quarter"],
    ["scheduled in 200 days", () => task({ scheduledDate: at(addDays(now, 200)) }), "next_year"],
    ["nothing set", () => task({}), "no_date"],
    ["an unreadable day counts as none", () => task({ scheduledDate: "someday" }), "no_date"],
  ])("%s", (_name, make, expected) => {
    expect(getDeadlineBucket(make(), MACHINE)).toBe(expected);
  });
});

describe("getDeadlineBucket counts days on the user's calendar", () => {
  it.each<[string, Date, Date, BacklogBucket]>([
    // A user in Los Angeles, on any machine. These noons are only 95 hours apart (the clocks go forward on 10 March),
    // yet four calendar days.
    ["across the spring change", new Date("2024-03-09T12:00:00-08:00"), new Date("2024-03-13T12:00:00-07:00"), "next_week"],
    // ... and these 96 and a half hours apart (back on 3 November), yet three whole days.
    ["across the autumn change", new Date("2024-11-02T12:00:00-07:00"), new Date("2024-11-06T11:30:00-08:00"), "next_3_days"],
  ])("%s", (_name, now, scheduled, expected) => {
    pinNow(now);
    expect(getDeadlineBucket(task({ scheduledDate: at(scheduled) }), "America/Los_Angeles")).toBe(expected);
  });

  it("takes an explicit now", () => {
    const now = new Date(2030, 5, 1, 9);
    expect(getDeadlineBucket(task({ scheduledDate: at(addDays(now, 5)) }), MACHINE, now)).toBe("next_week");
  });
});

describe("deadlineBucketLabels", () => {
  it("names every bucket", () => {
    expect(deadlineBucketLabels).toEqual({
      overdue: "Overdue", next_3_days: "Next 3 Days", next_week: "Next 7 Days", next_month: "Next Month",
      next_quarter: "Next Quarter", next_year: "Next Year", no_date: "No Date",
    });
  });
});

const event = (id: string, start: Date, source?: string): CalendarEvent => ({
  id, title: id, description: null, startTime: start.toISOString(), endTime: addMinutes(start, 30).toISOString(),
  taskId: "t", externalId: null, externalRecurringId: null, color: null, ...(source === undefined ? {} : { source }),
});

describe.each([
  ["a plain day", new Date(2024, 0, 15, 12)],
  // In Los Angeles 10 March has 23 hours and 3 November 25.
  ["the spring change day", new Date(2024, 2, 10, 12)],
  ["the autumn change day", new Date(2024, 10, 3, 12)],
])("todaysOwnEvents on %s", (_name, now) => {
  beforeEach(() => pinNow(now));
  const today = startOfDay(now);
  const tomorrow = startOfDay(addDays(now, 1));

  it("keeps only the program's own events that start today", () => {
    const events = [
      event("no-source-first-minute", today),
      event("own-last-minute", addMinutes(tomorrow, -1), "quorvel"),
      event("google-today", addHours(today, 10), "google"),
      event("outlook-today", addHours(today, 11), "outlook"),
      event("own-tomorrow", tomorrow, "quorvel"),
      event("own-tomorrow-half-past", addMinutes(tomorrow, 30)),
      event("own-yesterday", addMinutes(today, -1)),
    ];
    expect(todaysOwnEvents({ calendarEvents: events }, MACHINE).map((e) => e.id)).toEqual(["no-source-first-minute", "own-last-minute"]);
  });

  it("treats missing events as none", () => {
    expect(todaysOwnEvents({}, MACHINE)).toEqual([]);
  });
});

describe("needsRescheduleConfirm", () => {
  const now = new Date(2024, 0, 15, 12);
  beforeEach(() => pinNow(now));
  const withOwnToday = { calendarEvents: [event("own", new Date(2024, 0, 15, 9))] };
  const withGoogleToday = { calendarEvents: [event("g", new Date(2024, 0, 15, 9), "google")] };
  const withOwnTomorrow = { calendarEvents: [event("own", new Date(2024, 0, 16, 9))] };

  it.each<[string, { calendarEvents: CalendarEvent[] }, Date | string, boolean]>([
    ["own event today, moved to tomorrow", withOwnToday, new Date(2024, 0, 16, 0), true],
    ["own event today, moved next month (as a text)", withOwnToday, new Date(2024, 1, 20).toISOString(), true],
    ["own event today, moved to later today", withOwnToday, new Date(2024, 0, 15, 23, 59), false],
    ["own event today, moved to yesterday", withOwnToday, new Date(2024, 0, 14), false],
    ["only an imported event today", withGoogleToday, new Date(2024, 0, 16), false],
    ["own event only tomorrow", withOwnTomorrow, new Date(2024, 0, 17), false],
    ["an unreadable new date", withOwnToday, "later", false],
  ])("%s", (_name, t, newDate, expected) => {
    expect(needsRescheduleConfirm(t, newDate, MACHINE)).toBe(expected);
  });
});
