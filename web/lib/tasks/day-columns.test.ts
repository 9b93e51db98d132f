// @vitest-environment node
import { addDays, addHours } from "date-fns";
import { formatInTimeZone } from "date-fns-tz";
import { describe, expect, it } from "vitest";
import { dayKeyInZone, dayStartInZone, isKnownTimeZone } from "@/lib/dates/day";
import type { Task } from "@/lib/types";
import {
  columnTasks, extendRange, extensionFor, formatDayMinutes, indexTasksByDay, initialRange, leftEdgeColumn, openMinutes,
  orderColumnTasks, rangeColumnCount, rangeDays,
} from "./day-columns";

// Days are grouped in the user's zone (Paris here), whatever the machine's zone (the suite runs under UTC and
// Los Angeles).
const ZONE = "Europe/Paris";
const task = (id: string, fields: Partial<Task> = {}): Task =>
  ({ id, title: id, status: "planned", type: "normal", scheduledDate: null, completedAt: null, seriesId: null, duration: 30, ...fields }) as Task;

describe("day membership", () => {
  const tasks = [
    task("planned-monday-done-tuesday", { scheduledDate: "2024-05-06T09:00:00+02:00", status: "done", completedAt: "2024-05-07T18:00:00+02:00" }),
    task("done-without-completion", { scheduledDate: "2024-05-07T09:00:00+02:00", status: "done" }),
    task("late-evening-paris", { scheduledDate: "2024-05-07T23:30:00+02:00" }),
    task("overdue-plain", { scheduledDate: "2024-05-04T09:00:00+02:00" }),
    task("overdue-highlight", { scheduledDate: "2024-05-04T09:00:00+02:00", type: "highlight" }),
    task("overdue-series", { scheduledDate: "2024-05-04T09:00:00+02:00", seriesId: "s" }),
    task("overdue-done", { scheduledDate: "2024-05-04T09:00:00+02:00", status: "done", completedAt: "2024-05-04T10:00:00+02:00" }),
    task("today-early", { scheduledDate: "2024-05-07T08:00:00+02:00" }),
    task("no-day"),
  ];
  const index = indexTasksByDay(tasks, ZONE);
  const ids = (list: Task[]) => list.map((t) => t.id);

  const today = "2024-05-07";
  it.each<[string, string[]]>([
    // Done on Tuesday, planned on Monday: on Tuesday only.
    ["2024-05-06", []],
    // Today: the overdue plain task first (earliest), then today's own open tasks by time, then the done one.
    [today, ["overdue-plain", "today-early", "late-evening-paris", "planned-monday-done-tuesday"]],
    // Its own day keeps the plain task too, with the highlight, the series occurrence and the done task.
    ["2024-05-04", ["overdue-plain", "overdue-highlight", "overdue-series", "overdue-done"]],
  ])("%s", (day, expected) => expect(ids(columnTasks(index, day, day === today))).toEqual(expected));

  it("unticking puts a task back on its planned day, and, that day being past, into today as well", () => {
    const reopened = tasks.map((t) => (t.id === "planned-monday-done-tuesday" ? { ...t, status: "planned" as const, completedAt: null } : t));
    const again = indexTasksByDay(reopened, ZONE);
    expect(ids(columnTasks(again, "2024-05-06", false))).toEqual(["planned-monday-done-tuesday"]);
    expect(ids(columnTasks(again, "2024-05-07", false))).not.toContain("planned-monday-done-tuesday");
    expect(ids(columnTasks(again, today, true))).toContain("planned-monday-done-tuesday");
  });

  it("groups the same task objects again in another zone by that zone's days", () => {
    // 23:30 in Paris is 14:30 in Los Angeles and 06:30 the next morning in Tokyo.
    const inZone = (zone: string) => {
      const again = indexTasksByDay(tasks, zone);
      return [...again.byDay].filter(([, members]) => members.some((t) => t.id === "late-evening-paris")).map(([day]) => day);
    };
    expect([inZone(ZONE), inZone("America/Los_Angeles"), inZone("Asia/Tokyo"), inZone(ZONE)]).toEqual([
      ["2024-05-07"], ["2024-05-07"], ["2024-05-08"], ["2024-05-07"],
    ]);
  });

  it("orders by the instant a task has now, not by one it had before", () => {
    const early = task("early", { scheduledDate: "2024-05-07T08:00:00+02:00" });
    const late = task("late", { scheduledDate: "2024-05-07T10:00:00+02:00" });
    expect(ids(orderColumnTasks([late, early]))).toEqual(["early", "late"]);
    // The write gives the moved task a new object, as every write does.
    const moved = { ...early, scheduledDate: "2024-05-07T12:00:00+02:00" };
    expect(ids(orderColumnTasks([late, moved]))).toEqual(["late", "early"]);
  });

  it("the day list puts the highlight first", () => {
    const day = [task("a", { scheduledDate: "2024-05-07T08:00:00Z" }), task("h", { scheduledDate: "2024-05-07T12:00:00Z", type: "highlight" })];
    expect(ids(orderColumnTasks(day, "day-list"))).toEqual(["h", "a"]);
    expect(ids(orderColumnTasks(day, "board"))).toEqual(["a", "h"]);
  });

  it("sums the open tasks' minutes, 30 for one without duration", () => {
    const day = [task("a", { duration: 60 }), task("b", { duration: null }), task("c", { duration: 240, status: "done" })];
    expect(formatDayMinutes(openMinutes(day))).toBe("1h30m");
    expect([formatDayMinutes(120), formatDayMinutes(45)]).toEqual(["2h", "45m"]);
  });
});

describe("dayKeyInZone", () => {
  it("agrees with date-fns-tz hour by hour across the clock changes", () => {
    for (const zone of ["Europe/Paris", "America/Los_Angeles", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"]) {
      for (let at = new Date("2024-03-09T00:00:00Z"); at < new Date("2024-04-08T00:00:00Z"); at = addHours(at, 1)) {
        expect(dayKeyInZone(at, zone)).toBe(formatInTimeZone(at, zone, "yyyy-MM-dd"));
      }
    }
    expect(dayKeyInZone("not a date", ZONE)).toBeNull();
  });

  it("tells the zones the browser knows from the rest (the time zone provider falls back to Paris for those)", () => {
    expect([isKnownTimeZone("Europe/Paris"), isKnownTimeZone("America/Los_Angeles"), isKnownTimeZone("Mars/Olympus_Mons"), isKnownTimeZone("")]).toEqual([true, true, false, false]);
  });

  it("a drop on 3 May 2024 sends the start of that day in the user's zone, on every machine", () => {
    expect(dayStartInZone(new Date(2024, 4, 3), ZONE)).toBe("2024-05-03T00:00:00+02:00");
  });
});

describe("the range", () => {
  const now = new Date(2024, 4, 7, 15, 0);
  it("starts with 29 days, today in the middle, and grows by a week at either end", () => {
    const range = initialRange(Intl.DateTimeFormat().resolvedOptions().timeZone, now);
    expect(rangeColumnCount(range)).toBe(29);
    expect(rangeDays(range)[14]).toEqual(new Date(2024, 4, 7));
    expect(rangeColumnCount(extendRange(range, "end"))).toBe(36);
    expect(extendRange(range, "start").start).toEqual(addDays(range.start, -7));
  });

  it.each([
    [{ scrollLeft: 4200, scrollWidth: 8700, clientWidth: 1000 }, null],
    [{ scrollLeft: 7400, scrollWidth: 8700, clientWidth: 1000 }, "end"],
    [{ scrollLeft: 399, scrollWidth: 8700, clientWidth: 1000 }, "start"],
    [{ scrollLeft: 0, scrollWidth: 1000, clientWidth: 1000 }, "end"],
  ] as const)("%j → %s", (metrics, side) => expect(extensionFor(metrics)).toBe(side));

  it.each([
    [4200, 300, 29, 14],
    [4349, 300, 29, 14],
    [4351, 300, 29, 15],
    [-20, 300, 29, 0],
    [99_999, 300, 29, 28],
    [100, 0, 29, 0],
  ])("left edge of %s px at %s px per column of %s → %s", (left, width, count, index) =>
    expect(leftEdgeColumn(left, width, count)).toBe(index));
});
