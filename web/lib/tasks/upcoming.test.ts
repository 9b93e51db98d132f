import { describe, expect, it } from "vitest";
import type { Task } from "@/lib/types";
import { dayTimeline, readPlanningDay, upcomingTasks, type UpcomingOptions } from "./upcoming";

// Days are the machine's, which the suite runs under UTC and Los Angeles; instants are built from
// local parts so each case means the same local moment under both.
const local = (y: number, m: number, d: number, h = 0) => new Date(y, m - 1, d, h);
const iso = (date: Date) => date.toISOString();
const ZONE = Intl.DateTimeFormat().resolvedOptions().timeZone;
// A Monday.
const D = local(2025, 3, 3);

const task = (id: string, fields: Partial<Task> = {}): Task =>
  ({
    id, title: id, description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
    deadlineSetAt: null, duration: 30, tag: null, createdAt: iso(D), updatedAt: iso(D), completedAt: null,
    seriesId: null, externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
    ...fields,
  }) as Task;

const LIST: Task[] = [
  // Deadlines run from their set date: 1 March + 3 days = 4 March (Tuesday).
  task("deadline-tue", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 3, 1, 9)) }),
  task("deadline-passed", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 2, 20, 9)) }),
  task("deadline-on-D", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 2, 28, 9)) }),
  task("deadline-after-window", { deadlineType: "next_week", deadlineSetAt: iso(local(2025, 3, 2, 9)) }),
  task("no-date-deadline", { deadlineType: "no_date", deadlineSetAt: iso(local(2025, 3, 1)) }),
  task("nothing"),
  task("scheduled-thu", { scheduledDate: iso(local(2025, 3, 6, 23)) }),
  task("scheduled-fri", { scheduledDate: iso(local(2025, 3, 7, 8)) }),
  task("scheduled-before-D", { scheduledDate: iso(local(2025, 3, 1, 10)) }),
  task("scheduled-on-D", { scheduledDate: iso(local(2025, 3, 3, 10)) }),
  task("done-deadline", { status: "done", deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 3, 1)) }),
  task("highlight-wed", { type: "highlight", scheduledDate: iso(local(2025, 3, 5)) }),
  task("scheduled-wed", { scheduledDate: iso(local(2025, 3, 5, 9)) }),
  task("deadline-wed-same-instant", { deadlineType: "next_3_days", deadlineSetAt: iso(local(2025, 3, 2, 9)) }),
];

describe("upcomingTasks", () => {
  it.each<[string, Partial<UpcomingOptions>, string[]]>([
    [
      "hide-planned: unscheduled deadlines passed or inside Tuesday..Thursday",
      {},
      ["deadline-passed", "deadline-tue", "deadline-wed-same-instant"],
    ],
    [
      "scheduled tasks join from tomorrow to the window end (Thursday's whole day), never earlier days",
      { hidePlanned: false },
      ["deadline-passed", "deadline-tue", "scheduled-wed", "deadline-wed-same-instant", "scheduled-thu"],
    ],
    [
      "a week reaches Friday and the week-long deadline",
      { hidePlanned: false, horizon: "next_week" },
      ["deadline-passed", "deadline-tue", "scheduled-wed", "deadline-wed-same-instant", "scheduled-thu", "scheduled-fri", "deadline-after-window"],
    ],
  ])("%s", (_name, options, expected) => {
    const got = upcomingTasks(LIST, { day: D, horizon: "next_3_days", hidePlanned: true, zone: ZONE, ...options });
    expect(got.map((t) => t.id)).toEqual(expected);
  });

  it("keeps list order for equal dates and sorts earliest first", () => {
    const at = iso(local(2025, 3, 4, 12));
    const list = [task("b", { scheduledDate: at }), task("late", { scheduledDate: iso(local(2025, 3, 5)) }), task("a", { scheduledDate: at })];
    expect(upcomingTasks(list, { day: D, horizon: "next_3_days", hidePlanned: false, zone: ZONE }).map((t) => t.id)).toEqual(["b", "a", "late"]);
  });

  it("a month ends on the same day of the next month, clamped to its last day", () => {
    const jan31 = local(2025, 1, 31);
    const list = [task("feb28", { scheduledDate: iso(local(2025, 2, 28, 20)) }), task("mar1", { scheduledDate: iso(local(2025, 3, 1, 1)) })];
    expect(upcomingTasks(list, { day: jan31, horizon: "next_month", hidePlanned: false, zone: ZONE }).map((t) => t.id)).toEqual(["feb28"]);
  });
});

describe("dayTimeline", () => {
  it("holds the open tasks scheduled on the day, in list order", () => {
    const list = [
      task("late-evening", { scheduledDate: iso(local(2025, 3, 3, 23)) }),
      task("done", { scheduledDate: iso(local(2025, 3, 3, 9)), status: "done" }),
      task("next-day", { scheduledDate: iso(local(2025, 3, 4, 0)) }),
      task("unscheduled"),
      task("highlight", { type: "highlight", scheduledDate: iso(D) }),
    ];
    expect(dayTimeline(list, D, ZONE)).toEqual(["late-evening", "highlight"]);
  });
});

describe("readPlanningDay", () => {
  it.each<[string | null, Date | null]>([
    ["2024-05-03", local(2024, 5, 3)],
    ["2024-02-29", local(2024, 2, 29)],
    ["2024-13-40", null],
    ["2023-02-29", null],
    ["2024-5-3", null],
    ["tomorrow", null],
    ["", null],
    [null, null],
  ])("%s", (param, expected) => {
    expect(readPlanningDay(param)).toEqual(expected);
  });
});
