// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Task } from "@/lib/types";
import {
  dayWordOn, formatBarMinutes, highlightTimes, formatLoggedMinutes, isEmptyNotes, notesChanged, parseWrapupDate, remainingOnDay, rolloverIds,
  totalTime, wrapupDay,
} from "./wrapup";

const ZONE = "Europe/Paris";
const D = new Date(2025, 2, 5);
// Noon UTC of a machine-local day: the same day in Paris under every test zone used here.
const at = (day: number) => new Date(Date.UTC(2025, 2, day, 11)).toISOString();
const task = (id: string, fields: Partial<Task> = {}): Task => ({
  id, title: id, description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration: null, tag: null, createdAt: "", updatedAt: "", completedAt: null, seriesId: null,
  externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
});

describe("the day", () => {
  it.each<[string | null, string | null]>([
    ["2024-05-03", "2024-05-03"],
    ["2024-02-29", "2024-02-29"],
    ["2023-02-29", null],
    ["2024-13-01", null],
    ["2024-5-3", null],
    ["tomorrow", null],
    [null, null],
  ])("parseWrapupDate(%s)", (value, expected) => {
    const day = parseWrapupDate(value);
    expect(day && [day.getFullYear(), day.getMonth() + 1, day.getDate(), day.getHours()].join("-")).toBe(
      expected && `${Number(expected.slice(0, 4))}-${Number(expected.slice(5, 7))}-${Number(expected.slice(8))}-0`,
    );
  });

  it("falls back by mode to the user's today or yesterday, and to today for a day that is not real", () => {
    // 21:30 in Paris on 5 March.
    const now = new Date("2025-03-05T20:30:00Z");
    expect(wrapupDay(null, "morning", ZONE, now)).toEqual(new Date(2025, 2, 4));
    expect(wrapupDay(null, "evening", ZONE, now)).toEqual(new Date(2025, 2, 5));
    expect(wrapupDay("2025-02-31", undefined, ZONE, now)).toEqual(new Date(2025, 2, 5));
    expect(dayWordOn(new Date(2025, 2, 4), ZONE, now)).toBe("yesterday");
    expect(dayWordOn(new Date(2025, 1, 20), ZONE, now)).toBe("on Feb 20");
  });
});

describe("roll-over and remaining", () => {
  const tasks = [
    task("d1", { scheduledDate: at(5) }),
    task("earlier", { scheduledDate: at(2), rollupCount: 0 }),
    task("twice", { scheduledDate: at(5), rollupCount: 2 }),
    task("done", { scheduledDate: at(5), status: "done", completedAt: at(5) }),
    task("later", { scheduledDate: at(6) }),
    task("series-today", { scheduledDate: at(5), seriesId: "s" }),
    task("series-earlier", { scheduledDate: at(3), seriesId: "s" }),
    task("unscheduled"),
  ];
  it("rolls over the open tasks of D and earlier, never a series occurrence", () => {
    expect(rolloverIds(tasks, D, ZONE)).toEqual(["d1", "earlier", "twice"]);
  });
  it("lists D's series occurrence but not an earlier one, most rolled over first", () => {
    expect(remainingOnDay(tasks, D, ZONE).map((t) => t.id)).toEqual(["twice", "earlier", "d1", "series-today"]);
  });
});

describe("totalTime", () => {
  const planned = (minutes: number | null, fields: Partial<Task> = {}) => task("p", { scheduledDate: at(5), duration: minutes, ...fields });
  const done = (minutes: number) => planned(minutes, { status: "done", completedAt: at(5) });
  it.each<[string, Task[], Partial<ReturnType<typeof totalTime>>]>([
    ["nothing", [], { planned: 0, finished: 0, scale: 60, finishedAt: 0, plannedAt: null, tone: "yellow", finishedLabelAt: 5, plannedLabelAt: null }],
    ["a task done on D but planned earlier adds only to the finished minutes (0 here)", [done(90), task("x", { status: "done", completedAt: at(5), duration: 0, scheduledDate: at(4) })],
      { planned: 90, finished: 90, scale: 90, finishedAt: 1, plannedAt: 1, tone: "green", finishedLabelAt: 90, plannedLabelAt: null }],
    ["30 finished of 90 planned", [done(30), planned(60)], { planned: 90, finished: 30, scale: 90, tone: "orange", plannedLabelAt: 95 }],
    ["nothing finished of 30 planned (no duration)", [planned(null)], { planned: 30, finished: 0, scale: 60, plannedAt: 0.5, tone: "yellow", plannedLabelAt: 50 }],
    ["close labels show only the finished one", [done(50), planned(5)], { planned: 55, finished: 50, scale: 60, plannedLabelAt: null }],
  ])("%s", (_name, tasks, expected) => {
    expect(totalTime(tasks, D, ZONE)).toMatchObject(expected);
  });

  it("90 finished against 60 planned: full, green, the tick at two thirds", () => {
    const tasks = [planned(60), task("f", { status: "done", completedAt: at(5), duration: 90 })];
    const bar = totalTime(tasks, D, ZONE);
    expect([bar.scale, bar.finishedAt, bar.plannedAt, bar.tone]).toEqual([90, 1, 60 / 90, "green"]);
  });
});

it.each([[0, "0 hr", "0min"], [45, "45 min", "45min"], [120, "2 hr", "2h"], [90, "1h 30m", "1h 30min"], [125, "2h 5m", "2h 5min"]])(
  "%i minutes read %s on the bar and %s as time logged",
  (minutes, bar, logged) => {
    expect(formatBarMinutes(minutes)).toBe(bar);
    expect(formatLoggedMinutes(minutes)).toBe(logged);
  },
);

describe("notes", () => {
  it.each<[string | null, boolean]>([["", true], ["<p></p>", true], ["<p><br></p>", true], [null, true], ["<p>ok</p>", false]])(
    "isEmptyNotes(%j) is %s",
    (html, empty) => expect(isEmptyNotes(html)).toBe(empty),
  );
  it.each<[string, string | null, boolean]>([
    ["<p></p>", null, false],
    ["<p></p>", "<p>kept</p>", true],
    ["<p>kept</p>", "<p>kept</p>", false],
    ["<p>new</p>", null, true],
  ])("notesChanged(%j, %j) is %s", (html, stored, changed) => expect(notesChanged(html, stored)).toBe(changed));
});

describe("highlightTimes", () => {
  const event = (start: string, end: string) => ({
    id: start, title: "", description: null, startTime: new Date(2025, 2, 5, ...start.split(":").map(Number)).toISOString(),
    endTime: new Date(2025, 2, 5, ...end.split(":").map(Number)).toISOString(), taskId: "h", externalId: null,
    externalRecurringId: null, color: null,
  });
  it.each<[string, Partial<Task>, { loggedMinutes: number | null; footer: string | null }]>([
    ["two events", { calendarEvents: [event("14:00", "14:45"), event("9:00", "10:00")] }, { loggedMinutes: 105, footer: "09:00 → 14:45" }],
    ["no event, a duration", { duration: 30 }, { loggedMinutes: null, footer: "0h 30min" }],
    ["neither", {}, { loggedMinutes: null, footer: null }],
  ])("%s", (_name, fields, expected) => {
    expect(highlightTimes(task("h", fields))).toEqual(expected);
  });
});
