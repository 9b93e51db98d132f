// @vitest-environment node
import { describe, expect, it } from "vitest";
import { format } from "date-fns";

import type { CalendarEvent } from "@/lib/types";
import { dayKey, dayKeyInZone } from "@/lib/dates/day";
import { allDaySpan, buildTimelineEntries, eventColor, eventMove, fromGridTime, timeAtPoint, timelineRange, toGridTime } from "./timeline";

// The suite runs under several machine zones (TZ); MACHINE is the user's zone where a case
// wants the two to agree.
const MACHINE = Intl.DateTimeFormat().resolvedOptions().timeZone;

const event = (fields: Partial<CalendarEvent>): CalendarEvent => ({
  id: "e", title: "Event", description: null, startTime: "2025-03-05T09:00:00.000Z", endTime: "2025-03-05T09:30:00.000Z",
  taskId: null, externalId: null, externalRecurringId: null, color: null, ...fields,
});

const local = (date: Date) => format(date, "yyyy-MM-dd HH:mm");

describe("timelineRange", () => {
  it.each([
    ["Tokyo", "Asia/Tokyo", "2025-03-04T15:00:00.000Z", "2025-03-07T14:59:59.999Z"],
    ["Honolulu", "Pacific/Honolulu", "2025-03-05T10:00:00.000Z", "2025-03-08T09:59:59.999Z"],
    // Paris moves its clocks forward on 30 March: the last day is an hour shorter.
    ["Paris over its clock change", "Europe/Paris", "2025-03-28T23:00:00.000Z", "2025-03-30T21:59:59.999Z"],
  ])("runs over the user's days (%s), on any machine", (_name, zone, start, end) => {
    const day = zone === "Europe/Paris" ? new Date(2025, 2, 29) : new Date(2025, 2, 5);
    expect(timelineRange(day, zone === "Europe/Paris" ? 2 : 3, zone)).toEqual({ rangeStart: start, rangeEnd: end });
  });
});

describe("grid time: the user's day as the column, the machine's clock as the hour", () => {
  const zones = ["UTC", "Europe/Paris", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Honolulu", "Asia/Kolkata", "Asia/Kathmandu", "Pacific/Chatham"];
  const instants = [
    "2026-12-16T23:30:00Z", "2026-12-17T00:30:00Z", "2026-12-17T10:15:00Z", "2026-12-17T14:45:00Z",
    // Clock changes: Paris and Los Angeles in spring, Sydney and Chatham in April.
    "2026-03-29T01:30:00Z", "2026-03-08T10:30:00Z", "2026-04-04T15:30:00Z",
  ];
  it.each(zones)("an instant is drawn on its day in %s at the machine's hour, and reads back as itself", (zone) => {
    for (const text of instants) {
      const instant = new Date(text);
      const grid = toGridTime(instant, zone);
      expect(dayKey(grid)).toBe(dayKeyInZone(instant, zone));
      expect(format(grid, "HH:mm")).toBe(format(instant, "HH:mm"));
      expect(fromGridTime(grid, zone).toISOString()).toBe(instant.toISOString());
    }
  });

  it("keeps a timed entry's length when its start and end fall on two user days", () => {
    // 23:30 to 00:30 in Paris: one hour, whatever day the machine's clock puts either end on.
    const [entry] = buildTimelineEntries([event({ startTime: "2026-12-16T22:30:00Z", endTime: "2026-12-16T23:30:00Z" })], null, "Europe/Paris");
    const start = entry.start as Date;
    expect((entry.end as Date).getTime() - start.getTime()).toBe(3_600_000);
    expect(dayKey(start)).toBe("2026-12-16");
    expect(eventMove({ id: "e", start, end: entry.end as Date, allDay: false }, "Europe/Paris")).toEqual({
      id: "e", startTime: "2026-12-16T22:30:00.000Z", endTime: "2026-12-16T23:30:00.000Z", isAllDay: false,
    });
  });
});

describe("all-day events", () => {
  it.each([
    ["a one-day event", "2025-03-07T00:00:00.000Z", "2025-03-08T00:00:00.000Z", { start: "2025-03-07", end: "2025-03-08" }],
    ["an end equal to the start", "2025-03-07T00:00:00.000Z", "2025-03-07T00:00:00.000Z", { start: "2025-03-07", end: "2025-03-08" }],
    ["an unreadable end", "2025-03-07T00:00:00.000Z", "", { start: "2025-03-07", end: "2025-03-08" }],
    ["two days", "2025-03-07T00:00:00.000Z", "2025-03-09T00:00:00.000Z", { start: "2025-03-07", end: "2025-03-09" }],
  ])("%s keeps its stored days in every zone", (_name, startTime, endTime, span) => {
    expect(allDaySpan({ startTime, endTime })).toEqual(span);
  });

  it("goes to the grid as days, never as instants", () => {
    const [entry] = buildTimelineEntries([event({ isAllDay: true, startTime: "2025-03-07T00:00:00.000Z", endTime: "2025-03-08T00:00:00.000Z" })], null, "Pacific/Kiritimati");
    expect(entry).toMatchObject({ allDay: true, start: "2025-03-07", end: "2025-03-08" });
  });
});

describe("buildTimelineEntries", () => {
  const now = new Date("2025-03-05T12:00:00.000Z");
  it("colours tasks by their tag and other events by their own colour", () => {
    expect(eventColor(event({ taskId: "t", task: { tag: { color: "#3b82f6" } } as CalendarEvent["task"] }))).toBe("#3b82f6");
    expect(eventColor(event({ taskId: "t", task: null }))).toBe("#E17C4F");
    expect(eventColor(event({ color: "#f97316" }))).toBe("#f97316");
    expect(eventColor(event({}))).toBe("#9ca3af");
  });

  it("marks past and tracking events, and adds the drop preview last", () => {
    const entries = buildTimelineEntries(
      [event({ id: "past" }), event({ id: "later", startTime: "2025-03-05T13:00:00Z", endTime: "2025-03-05T14:00:00Z", isTimeTracking: true })],
      { taskId: "t", title: "Drop", duration: 30, startTime: new Date(now), endTime: new Date(now.getTime() + 1800_000), tagColor: null },
      MACHINE,
      now,
    );
    expect(entries.map((e) => [e.id, e.editable, e.extendedProps.isPastEvent])).toEqual([
      ["past", true, true],
      ["later", false, false],
      ["drag-preview", false, false],
    ]);
    expect(entries[2].extendedProps).toMatchObject({ isPreview: true, eventColor: "#E17C4F" });
  });
});

describe("timeAtPoint", () => {
  const geometry = {
    slotsTop: 100,
    columns: [
      { left: 0, right: 100, date: "2025-03-30" },
      { left: 100, right: 200, date: "2025-03-31" },
    ],
  };
  const options = { currentDay: new Date(2025, 2, 30), numDays: 2, startHour: 6, slotInterval: 30 };
  const below = (minutes: number) => 100 + (minutes / 30) * 32;

  it.each([
    ["47 minutes below the start on the second column", 150, below(47), "2025-03-31 06:45"],
    ["the left edge belongs to its column", 100, below(0), "2025-03-31 06:00"],
    ["a point left of every column falls back to the current day", -20, below(62), "2025-03-30 07:00"],
    ["a point right of every column falls back to the current day", 250, below(0), "2025-03-30 06:00"],
  ])("%s", (_name, x, y, expected) => {
    expect(local(timeAtPoint(x, y, geometry, options))).toBe(expected);
  });

  it("counts wall-clock minutes on a day whose clock jumps", () => {
    // The last Sunday of March in Europe and the second Sunday of March in America: 06:00 stays 06:00.
    for (const date of ["2025-03-30", "2025-03-09"]) {
      const day = { slotsTop: 0, columns: [{ left: 0, right: 100, date }] };
      expect(local(timeAtPoint(50, 0, day, { ...options, numDays: 1, currentDay: new Date(`${date}T12:00:00`) }))).toBe(`${date} 06:00`);
      expect(local(timeAtPoint(50, 0, day, { ...options, currentDay: new Date(2000, 0, 1) }))).toBe(`${date} 06:00`);
    }
  });
});

describe("eventMove", () => {
  it("sends the all-day row's local column day with an end after it", () => {
    const start = new Date(2025, 2, 7);
    expect(eventMove({ id: "e", start, end: null, allDay: true }, "Pacific/Honolulu")).toEqual({
      id: "e", startTime: "2025-03-07T00:00:00.000Z", endTime: "2025-03-08T00:00:00.000Z", isAllDay: true,
    });
    expect(eventMove({ id: "e", start, end: new Date(2025, 2, 9), allDay: true }, "Asia/Tokyo").endTime).toBe("2025-03-09T00:00:00.000Z");
  });

  it("keeps 30 minutes for a timed entry without an end", () => {
    const start = new Date("2025-03-07T09:00:00.000Z");
    expect(eventMove({ id: "e", start, end: null, allDay: false }, MACHINE)).toEqual({
      id: "e", startTime: "2025-03-07T09:00:00.000Z", endTime: "2025-03-07T09:30:00.000Z", isAllDay: false,
    });
  });
});

describe("timeAtPoint on stretched rows", () => {
  it("reads minutes from the drawn slot height", () => {
    const geometry = { slotsTop: 0, columns: [], slotHeight: 40 };
    const at = timeAtPoint(0, 80, geometry, { currentDay: new Date(2025, 2, 5), numDays: 1, startHour: 6, slotInterval: 30 });
    expect(local(at)).toBe("2025-03-05 07:00");
  });
});
