import { describe, expect, it } from "vitest";
import { format } from "date-fns";

import type { CalendarEvent } from "@/lib/types";
import { allDaySpan, buildTimelineEntries, eventColor, eventMove, timeAtPoint, timelineRange } from "./timeline";

const event = (fields: Partial<CalendarEvent>): CalendarEvent => ({
  id: "e", title: "Event", description: null, startTime: "2025-03-05T09:00:00.000Z", endTime: "2025-03-05T09:30:00.000Z",
  taskId: null, externalId: null, externalRecurringId: null, color: null, ...fields,
});

const local = (date: Date) => format(date, "yyyy-MM-dd HH:mm");

describe("timelineRange", () => {
  it("runs from the local start of the first day to the local end of the last", () => {
    const { rangeStart, rangeEnd } = timelineRange(new Date(2025, 2, 5, 15, 20), 3);
    expect(local(new Date(rangeStart))).toBe("2025-03-05 00:00");
    expect(format(new Date(rangeEnd), "yyyy-MM-dd HH:mm:ss.SSS")).toBe("2025-03-07 23:59:59.999");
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
    const [entry] = buildTimelineEntries([event({ isAllDay: true, startTime: "2025-03-07T00:00:00.000Z", endTime: "2025-03-08T00:00:00.000Z" })], null);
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
    expect(eventMove({ id: "e", start, end: null, allDay: true })).toEqual({
      id: "e", startTime: "2025-03-07T00:00:00.000Z", endTime: "2025-03-08T00:00:00.000Z", isAllDay: true,
    });
    expect(eventMove({ id: "e", start, end: new Date(2025, 2, 9), allDay: true }).endTime).toBe("2025-03-09T00:00:00.000Z");
  });

  it("keeps 30 minutes for a timed entry without an end", () => {
    const start = new Date("2025-03-07T09:00:00.000Z");
    expect(eventMove({ id: "e", start, end: null, allDay: false })).toEqual({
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
