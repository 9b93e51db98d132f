// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { CalendarEvent, Task } from "@/lib/types";
import {
  formatPlannedDuration, formatTrackedSeconds, horizonEnd, plannedMinutes, taskDateLabel, taskDatePart, type DateLabel,
} from "./card-labels";

// Labels are judged on the user's calendar; here the user's zone is the machine's own (the suite runs
// under several TZ values), so instants are built from local parts. Other zone pairs: user-days.test.ts.
const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const iso = (date: Date) => date.toISOString();
const NOW = local(2025, 3, 5, 10, 0);

const event = (start: Date, fields: Partial<CalendarEvent> = {}): CalendarEvent =>
  ({
    id: `e-${start.getTime()}`, title: "Slot", description: null, startTime: iso(start), endTime: iso(new Date(start.getTime() + 3_600_000)),
    isAllDay: false, taskId: "t", externalId: null, externalRecurringId: null, source: "quorvel", color: null, ...fields,
  }) as CalendarEvent;

type Labelled = Parameters<typeof taskDatePart>[0];
const task = (fields: Partial<Task>): Labelled => ({
  scheduledDate: null, status: "planned", calendarEvents: [], duration: 30, deadlineType: null, deadlineSetAt: null,
  type: "normal", rollupCount: 0, ...fields,
});

// The zone only decides which of the events falls on the task's day; with the machine's own zone the
// machine's day and the zone's day agree.
const ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;

describe("taskDateLabel", () => {
  it.each<[string, Partial<Task>, DateLabel | null, Date?]>([
    ["yesterday, open", { scheduledDate: iso(local(2025, 3, 4, 9)) }, { text: "Overdue (Mar 4)", tone: "overdue" }],
    ["yesterday, done", { scheduledDate: iso(local(2025, 3, 4, 9)), status: "done" }, { text: "Mar 4, 2025", tone: "plain" }],
    ["earlier today, open", { scheduledDate: iso(local(2025, 3, 5, 7)) }, { text: "Today", tone: "urgent" }],
    ["today at midnight", { scheduledDate: iso(local(2025, 3, 5)) }, { text: "Today", tone: "urgent" }],
    ["tomorrow", { scheduledDate: iso(local(2025, 3, 6)) }, { text: "Tomorrow", tone: "urgent" }],
    ["in a week", { scheduledDate: iso(local(2025, 3, 12)) }, { text: "Mar 12, 2025", tone: "plain" }],
    [
      "an event at 14:30 today, before it ends",
      { scheduledDate: iso(local(2025, 3, 5)), duration: 60, calendarEvents: [event(local(2025, 3, 5, 14, 30))] },
      { text: "14h30", tone: "urgent" },
    ],
    [
      "the same event once 14:30 plus the duration has passed",
      { scheduledDate: iso(local(2025, 3, 5)), duration: 60, calendarEvents: [event(local(2025, 3, 5, 14, 30))] },
      { text: "14h30", tone: "overdue" },
      local(2025, 3, 5, 15, 31),
    ],
    [
      "a done task's event that has passed",
      { scheduledDate: iso(local(2025, 3, 5)), status: "done", calendarEvents: [event(local(2025, 3, 5, 8, 0))] },
      { text: "08h00", tone: "urgent" },
    ],
    [
      "an event's end counts 30 minutes for a task without duration",
      { scheduledDate: iso(local(2025, 3, 5)), duration: 0, calendarEvents: [event(local(2025, 3, 5, 9, 31))] },
      { text: "09h31", tone: "urgent" },
    ],
    [
      "all-day events and events of other days are passed over",
      {
        scheduledDate: iso(local(2025, 3, 7)),
        calendarEvents: [event(local(2025, 3, 7), { isAllDay: true }), event(local(2025, 3, 8, 9)), event(local(2025, 3, 7, 16, 5))],
      },
      { text: "16h05", tone: "plain" },
    ],
    ["a week's horizon set on 1 March", { deadlineType: "next_week", deadlineSetAt: iso(local(2025, 3, 1, 9)) }, { text: "before Mar 8, 2025", tone: "plain" }],
    ["a horizon that ends tomorrow", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 3, 3, 12)) }, { text: "before Mar 6, 2025", tone: "urgent" }],
    ["a horizon that has passed", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 2, 20)) }, { text: "before Feb 23, 2025", tone: "overdue" }],
    ["a passed horizon of a done task", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 2, 20)), status: "done" }, { text: "before Feb 23, 2025", tone: "plain" }],
    ["a month from 31 January ends on the last day of February", { deadlineType: "next_month", deadlineSetAt: iso(local(2025, 1, 31, 12)) }, { text: "before Feb 28, 2025", tone: "overdue" }],
    ["a quarter from 30 November", { deadlineType: "next_quarter", deadlineSetAt: iso(local(2024, 11, 30, 12)) }, { text: "before Feb 28, 2025", tone: "overdue" }],
    ["a year from 29 February 2024", { deadlineType: "next_year", deadlineSetAt: iso(local(2024, 2, 29, 12)) }, { text: "before Feb 28, 2025", tone: "overdue" }],
    ["no_date", { deadlineType: "no_date", deadlineSetAt: iso(local(2025, 3, 1)) }, null],
    ["a horizon without its start", { deadlineType: "next_week" }, null],
    ["nothing at all", {}, null],
    ["an unreadable day", { scheduledDate: "soon" }, null],
  ])("%s", (_name, fields, expected, now = NOW) => {
    expect(taskDateLabel(task(fields), ZONE, now)).toEqual(expected);
  });

  it("matches an event to the task's day in the user's zone", () => {
    // An event at 22:30 UTC is 23:30 on 6 March in Paris, the task's day there, but 07:30 on 7 March in Tokyo.
    const scheduled = "2025-03-06T12:00:00+01:00";
    const late = event(new Date("2025-03-06T22:30:00Z"));
    const fields = { scheduledDate: scheduled, calendarEvents: [late] };
    expect(taskDateLabel(task(fields), "Europe/Paris", NOW)?.text).toMatch(/^\d\dh30$/);
    expect(taskDateLabel(task(fields), "Asia/Tokyo", NOW)?.text).not.toMatch(/h30$/);
  });
});

describe("taskDatePart", () => {
  it.each<[string, Partial<Task>, ReturnType<typeof taskDatePart>]>([
    [
      "an open task rolled over twice, whatever its day",
      { rollupCount: 2, scheduledDate: iso(local(2025, 3, 9)) },
      { kind: "rollover", count: 2, text: "Overdue (Mar 3)" },
    ],
    [
      "a done task rolled over shows its label",
      { rollupCount: 2, status: "done", scheduledDate: iso(local(2025, 3, 9)) },
      { kind: "label", highlight: false, label: { text: "Mar 9, 2025", tone: "plain" } },
    ],
    [
      "a highlight never shows the rollover badge",
      { type: "highlight", rollupCount: 3, scheduledDate: iso(local(2025, 3, 5)) },
      { kind: "label", highlight: true, label: { text: "Today", tone: "urgent" } },
    ],
    ["a task without label", { rollupCount: 0 }, null],
  ])("%s", (_name, fields, expected) => expect(taskDatePart(task(fields), ZONE, NOW)).toEqual(expected));
});

describe("durations", () => {
  it.each([
    [null, 30, "30min"],
    [0, 0, "0min"],
    [45, 45, "45min"],
    [60, 60, "1h"],
    [65, 65, "1h5"],
    [90, 90, "1h30"],
    [120, 120, "2h"],
  ])("planned %s → %s minutes, %s", (duration, minutes, text) => {
    expect(plannedMinutes({ duration })).toBe(minutes);
    expect(formatPlannedDuration(plannedMinutes({ duration }))).toBe(text);
  });

  it.each([
    [0, "0"],
    [59, "0"],
    [-120, "0"],
    [45 * 60, "45"],
    [60 * 60, "1h"],
    [65 * 60 + 59, "1h05"],
    [150 * 60, "2h30"],
  ])("tracked %s s → %s", (seconds, text) => expect(formatTrackedSeconds(seconds)).toBe(text));

  it("horizonEnd gives nothing for unknown horizons", () => {
    expect(horizonEnd("next_decade" as never, iso(NOW), ZONE)).toBeNull();
  });
});
