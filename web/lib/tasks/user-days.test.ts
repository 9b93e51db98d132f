import { describe, expect, it } from "vitest";

import { addDaysToKey, dayFromKey, dayKey, dayStartInZone } from "@/lib/dates/day";
import type { Task } from "@/lib/types";
import { USER_DAYS } from "@/test-support/user-days";
import { taskDateLabel, taskDatePart } from "./card-labels";
import { columnTasks, indexTasksByDay, initialRange, rangeDays } from "./day-columns";
import { getDeadlineBucket } from "./rules";
import { dayTimeline, readPlanningDay, upcomingTasks } from "./upcoming";
import { dayWord, nextPlanningDay, rolloverIds, wrapupDay } from "./wrapup";

// The day rules over the user's zone, on the user's days of test-support/user-days: every
// answer is the user's day, never the machine's.

const task = (id: string, fields: Partial<Task> = {}): Task =>
  ({
    id, title: id, status: "planned", type: "normal", scheduledDate: null, completedAt: null, seriesId: null, duration: 30,
    deadlineType: null, deadlineSetAt: null, calendarEvents: [], rollupCount: 0, ...fields,
  }) as Task;

const ROWS = USER_DAYS.flatMap(({ zone, day, startOffset: early, endOffset: late, dayBefore: before }) => [
  [zone, day, "00:30", new Date(`${day}T00:30:00${early}`), before] as const,
  [zone, day, "23:30", new Date(`${day}T23:30:00${late}`), before] as const,
]);

describe.each(ROWS)("in %s on %s at %s", (zone, day, _hour, now, dayBefore) => {
  const yesterday = addDaysToKey(day, -1);
  const tomorrow = addDaysToKey(day, 1);
  const start = (key: string) => dayStartInZone(key, zone);
  const tasks = [
    task("yesterday", { scheduledDate: start(yesterday) }),
    task("today", { scheduledDate: start(day) }),
    task("tomorrow", { scheduledDate: start(tomorrow) }),
    task("done-today", { status: "done", scheduledDate: start(yesterday), completedAt: now.toISOString() }),
  ];
  const ids = (list: readonly Task[]) => list.map((t) => t.id);

  it("the board: today in the middle of the strip, its tasks and the open ones of yesterday in its column", () => {
    expect(dayKey(rangeDays(initialRange(zone, now))[14])).toBe(day);
    const index = indexTasksByDay(tasks, zone);
    expect(ids(columnTasks(index, day, true))).toEqual(["yesterday", "today", "done-today"]);
    expect(ids(columnTasks(index, tomorrow, false))).toEqual(["tomorrow"]);
    expect(ids(columnTasks(index, yesterday, false))).toEqual(["yesterday"]);
  });

  it("the card labels", () => {
    const label = (id: string) => taskDateLabel(tasks.find((t) => t.id === id)!, zone, now);
    expect(label("today")).toEqual({ text: "Today", tone: "urgent" });
    expect(label("tomorrow")).toEqual({ text: "Tomorrow", tone: "urgent" });
    expect(label("yesterday")).toEqual({ text: `Overdue (${dayBefore})`, tone: "overdue" });
    expect(taskDatePart(task("rolled", { rollupCount: 1, scheduledDate: start(day) }), zone, now)).toMatchObject({
      kind: "rollover", text: `Overdue (${dayBefore})`,
    });
    // A horizon chosen at the start of yesterday runs out on the day after tomorrow.
    const horizon = taskDateLabel(task("h", { deadlineType: "next_3_days", deadlineSetAt: start(addDaysToKey(day, -2)) }), zone, now);
    expect(horizon?.tone).toBe("urgent");
  });

  it("the backlog's horizons", () => {
    const bucket = (fields: Partial<Task>) => getDeadlineBucket(task("b", fields), zone, now);
    expect(bucket({ scheduledDate: start(day) })).toBe("next_3_days");
    expect(bucket({ scheduledDate: start(yesterday) })).toBe("overdue");
    // Three whole days and some hours since the start of the day three days ago: not yet run out.
    expect(bucket({ deadlineType: "next_3_days", deadlineSetAt: start(addDaysToKey(day, -3)) })).toBe("next_3_days");
    expect(bucket({ deadlineType: "next_3_days", deadlineSetAt: start(addDaysToKey(day, -4)) })).toBe("overdue");
  });

  it("the wrap-up's and the planning's days", () => {
    expect(dayKey(wrapupDay(null, "separate", zone, now))).toBe(day);
    expect(dayKey(wrapupDay(null, "morning", zone, now))).toBe(yesterday);
    expect(dayKey(nextPlanningDay("evening", zone, now))).toBe(tomorrow);
    expect(dayWord(dayFromKey(day)!, zone, now)).toBe("today");
    expect(dayWord(dayFromKey(yesterday)!, zone, now)).toBe("yesterday");
    expect(rolloverIds(tasks, dayFromKey(day)!, zone)).toEqual(["yesterday", "today"]);
    // The `date` parameter is the user's day it names.
    expect(dayKey(readPlanningDay(day)!)).toBe(day);
    expect(dayTimeline(tasks, dayFromKey(day)!, zone)).toEqual(["today"]);
    const upcoming = upcomingTasks(tasks, { day: dayFromKey(day)!, horizon: "next_3_days", hidePlanned: false, zone });
    expect(ids(upcoming)).toEqual(["tomorrow"]);
  });
});
