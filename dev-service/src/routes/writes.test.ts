import { before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import type { CalendarEventRecord, TaskRecord } from "../records.ts";
import { testClient, type TestClient } from "./test-client.ts";

const HOUR = 3_600_000;
const DAY = 24 * HOUR;

const task = (id: string, fields: Partial<TaskRecord> = {}): TaskRecord => ({
  id, userId: "user-demo", title: id, description: null, status: "planned", type: "normal", scheduledDate: null,
  deadlineType: null, deadlineSetAt: null, duration: 30, tagId: null, createdAt: "2024-01-01T00:00:00.000Z",
  updatedAt: "2024-01-01T00:00:00.000Z", completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null,
  externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
});
const event = (id: string, startTime: string, fields: Partial<CalendarEventRecord> = {}): CalendarEventRecord => ({
  id, userId: "user-demo", title: id, description: null, startTime,
  endTime: new Date(Date.parse(startTime) + HOUR / 2).toISOString(), isAllDay: false, taskId: null, externalId: null,
  externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false, isCompleted: false, ...fields,
});
const iso = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

/** The "yyyy-MM-dd" and the wall-clock hour of an instant in Paris (the demo user's zone). */
function inParis(instant: string) {
  const parts = new Intl.DateTimeFormat("en-CA", {
    timeZone: "Europe/Paris", year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", hourCycle: "h23",
  }).formatToParts(new Date(instant));
  const part = (type: string) => parts.find((p) => p.type === type)!.value;
  return { day: `${part("year")}-${part("month")}-${part("day")}`, time: `${part("hour")}:${part("minute")}` };
}

describe("the task, ritual, event and series writes over HTTP", () => {
  const demo = useDemoService();
  let api: TestClient;
  const taskIn = async (id: string) => (await api.data()).tasks.find((t: TaskRecord) => t.id === id);

  before(async () => {
    api = await testClient(demo.service);
  });

  it("refuses every write without a signed-in user", async () => {
    for (const [method, path] of [["POST", "/api/tasks"], ["PATCH", "/api/tasks"], ["DELETE", "/api/tasks?id=task-1"],
      ["POST", "/api/tasks/rollover"], ["POST", "/api/tasks/auto-rollover"], ["POST", "/api/tasks/external-sync"],
      ["POST", "/api/task-series"], ["DELETE", "/api/task-series?id=s"], ["POST", "/api/daily-ritual"],
      ["POST", "/api/calendar-events"], ["PATCH", "/api/calendar-events"], ["DELETE", "/api/calendar-events?id=event-1"]]) {
      const res = await api.call(method, path, {}, {});
      assert.equal(res.status, 401, `${method} ${path}`);
    }
  });

  describe("POST /api/tasks", () => {
    it("fills in what the page leaves out, and reads a bare day in the user's zone", async () => {
      const backlog = await api.post("/api/tasks", { title: "  Call the bank  ", deadlineType: "next_week" });
      assert.equal(backlog.status, 201);
      const { id: _id, createdAt: _c, updatedAt: _u, deadlineSetAt: _d, ...filled } = backlog.body;
      const { id: _i, userId: _owner, createdAt: _cc, updatedAt: _uu, deadlineSetAt: _dd, ...defaults } = task("x");
      assert.deepEqual(filled, { ...defaults, title: "Call the bank", status: "backlog", deadlineType: "next_week", tag: null, calendarEvents: [] });
      assert.ok(Date.now() - Date.parse(backlog.body.deadlineSetAt) < 5000, "the horizon runs from now");

      // The demo user's zone is Paris: a day means midnight there; an instant is kept (in UTC).
      const byDay = await api.post("/api/tasks", { title: "Dentist", scheduledDate: "2024-03-10", duration: 45, tagId: "tag-personal" });
      assert.equal(byDay.body.scheduledDate, "2024-03-09T23:00:00.000Z");
      assert.deepEqual([byDay.body.status, byDay.body.duration, byDay.body.tag.name], ["planned", 45, "Personal"]);
      const byZoneStart = await api.post("/api/tasks", { title: "Gym", scheduledDate: "2024-05-03T00:00:00+02:00" });
      assert.equal(byZoneStart.body.scheduledDate, "2024-05-02T22:00:00.000Z");
      const done = await api.post("/api/tasks", { title: "Already done", status: "done" });
      assert.equal(done.body.status, "done");
      assert.ok(done.body.completedAt);
    });

    it("refuses a body it cannot take, and stores nothing", async () => {
      const cases: [unknown, string][] = [
        [{}, "title is required"],
        [{ title: "   " }, "Invalid title: expected a non-empty text"],
        [{ title: "x", colour: "red" }, "Unknown field: colour"],
        [{ title: "x", status: "later" }, 'Invalid status: expected one of "backlog", "planned", "done"'],
        [{ title: "x", scheduledDate: "2024-02-30" }, "Invalid scheduledDate: expected an ISO-8601 instant with its zone or a yyyy-MM-dd day"],
        [{ title: "x", scheduledDate: "2024-03-10T09:00:00" }, "Invalid scheduledDate: expected an ISO-8601 instant with its zone or a yyyy-MM-dd day"],
        [{ title: "x", duration: 0 }, "Invalid duration: expected a whole number from 1 to 10080"],
        [{ title: "x", tagId: "tag-of-someone-else" }, "Unknown tagId"],
        [{ title: "x", externalSource: "jira" }, "externalKey is required with externalSource"],
        [["title"], "Expected a JSON object"],
      ];
      const before = (await api.data()).tasks.length;
      for (const [body, error] of cases) {
        const res = await api.post("/api/tasks", body);
        assert.deepEqual([res.status, res.body], [400, { error }], JSON.stringify(body));
      }
      assert.equal((await api.data()).tasks.length, before);
    });

    it("keeps one Highlight per day: a new one turns the day's former one into a normal task", async () => {
      const today = (await taskIn("task-1")).scheduledDate;
      const created = await api.post("/api/tasks", { title: "New highlight", type: "highlight", scheduledDate: today });
      assert.equal(created.body.type, "highlight");
      assert.equal((await taskIn("task-1")).type, "normal");
      // Setting another task as the highlight of that day does the same.
      await api.patch("/api/tasks", { id: "task-2", type: "highlight", scheduledDate: today });
      assert.deepEqual([(await taskIn(created.body.id)).type, (await taskIn("task-2")).type], ["normal", "highlight"]);
    });

    it("imports an outside item once: the second import is a 409 that carries the existing task", async () => {
      const item = { title: "Rotate the staging certificates", externalSource: "jira", externalKey: "OPS-3",
        externalUrl: "https://acme.atlassian.net/browse/OPS-3", duration: 60 };
      const first = await api.post("/api/tasks", item);
      assert.equal(first.status, 201);
      const again = await api.post("/api/tasks", { ...item, scheduledDate: "2024-03-10" });
      assert.equal(again.status, 409);
      assert.equal(again.body.error, "already_imported");
      assert.deepEqual([again.body.task.id, again.body.task.externalKey, again.body.task.scheduledDate], [first.body.id, "OPS-3", null]);
    });

    it("gives an import without a channel the one its project or table maps to", async () => {
      const cases: [string, Record<string, unknown>, string | null][] = [
        ["a Jira project with a mapping", { externalSource: "jira", externalKey: "WEB-15" }, "tag-work-deep"],
        ["a Jira project without one", { externalSource: "jira", externalKey: "OPS-7" }, null],
        ["a Notion row whose Area maps to a channel", { externalSource: "notion", externalKey: "notion-row-announcement",
          externalConfigId: "config-notion-tasks" }, "tag-work-meetings"],
        ["a Notion row whose Area is not mapped: the table's default", { externalSource: "notion",
          externalKey: "notion-row-budget", externalConfigId: "config-notion-tasks" }, "tag-work"],
        ["a channel sent by the page wins", { externalSource: "jira", externalKey: "WEB-21", tagId: "tag-personal" }, "tag-personal"],
      ];
      for (const [name, fields, tagId] of cases) {
        const res = await api.post("/api/tasks", { title: name, ...fields });
        assert.equal(res.body.tagId, tagId, name);
      }
    });
  });

  describe("PATCH /api/tasks", () => {
    it("sets completedAt once on done, clears it with any other status, and leaves it without one", async () => {
      await api.control("seed", { tasks: [task("t", { scheduledDate: "2024-03-10T08:00:00.000Z" }), task("u", { status: "backlog" })] });
      const done = await api.patch("/api/tasks", { id: "t", status: "done" });
      const completedAt = done.body.completedAt;
      assert.ok(completedAt);
      assert.equal((await api.patch("/api/tasks", { id: "t", status: "done" })).body.completedAt, completedAt, "done again keeps it");
      assert.equal((await api.patch("/api/tasks", { id: "t", title: "Renamed" })).body.completedAt, completedAt, "no status: kept");

      const undone = await api.patch("/api/tasks", { id: "t", status: "" });
      assert.deepEqual([undone.body.status, undone.body.completedAt], ["planned", null], "back to planned: it has a day");
      await api.patch("/api/tasks", { id: "u", status: "done" });
      assert.deepEqual([(await api.patch("/api/tasks", { id: "u", status: "" })).body.status], ["backlog"]);
    });

    it("keeps an open task's status with its day, restarts a horizon only when it changes, and answers the sync result", async () => {
      await api.control("seed", { tasks: [task("t", { status: "backlog" })] });
      const dated = await api.patch("/api/tasks", { id: "t", scheduledDate: "2024-03-10", deadlineType: null });
      assert.deepEqual([dated.body.status, dated.body.scheduledDate], ["planned", "2024-03-09T23:00:00.000Z"]);
      assert.deepEqual(dated.body.externalSync, { status: "skipped", message: "Nothing to sync" });
      const undated = await api.patch("/api/tasks", { id: "t", scheduledDate: null, deadlineType: "next_month", status: "planned" });
      assert.equal(undated.body.status, "backlog");
      const setAt = undated.body.deadlineSetAt;
      await new Promise((r) => setTimeout(r, 5));
      assert.equal((await api.patch("/api/tasks", { id: "t", deadlineType: "next_month" })).body.deadlineSetAt, setAt);
      assert.notEqual((await api.patch("/api/tasks", { id: "t", deadlineType: "next_year" })).body.deadlineSetAt, setAt);
    });

    it("deletes the named events of the task with the change, and only those", async () => {
      await api.control("seed", {
        tasks: [task("t"), task("other")],
        calendarEvents: [event("mine-1", iso(HOUR), { taskId: "t" }), event("mine-2", iso(2 * HOUR), { taskId: "t" }),
          event("theirs", iso(HOUR), { taskId: "other" })],
      });
      const refused = await api.patch("/api/tasks", { id: "t", scheduledDate: iso(DAY), deleteEventIds: ["mine-1", "theirs"] });
      assert.deepEqual([refused.status, refused.body.error], [400, "deleteEventIds: theirs is not an event of the task"]);
      assert.equal((await api.data()).calendarEvents.length, 3, "a refused change deletes nothing");

      const moved = await api.patch("/api/tasks", { id: "t", scheduledDate: iso(DAY), deleteEventIds: ["mine-1"] });
      assert.deepEqual(moved.body.calendarEvents.map((e: { id: string }) => e.id), ["mine-2"]);
      assert.deepEqual((await api.data()).calendarEvents.map((e: { id: string }) => e.id).sort(), ["mine-2", "theirs"]);
    });

    it("refuses a missing or unknown task and bad fields", async () => {
      const cases: [unknown, number, string][] = [
        [{ title: "x" }, 400, "id is required"],
        [{ id: "nope", title: "x" }, 404, "Task not found"],
        [{ id: "task-1", title: "" }, 400, "Invalid title: expected a non-empty text"],
        [{ id: "task-1", status: "finished" }, 400, 'Invalid status: expected one of "backlog", "planned", "done", ""'],
        [{ id: "task-1", deleteEventIds: "event-2" }, 400, "Invalid deleteEventIds: expected a list"],
      ];
      for (const [body, status, error] of cases) {
        const res = await api.patch("/api/tasks", body);
        assert.deepEqual([res.status, res.body.error], [status, error], JSON.stringify(body));
      }
    });
  });

  it("DELETE /api/tasks takes the task's events along only with deleteEvents=true", async () => {
    await api.control("seed", {
      tasks: [task("keep-events"), task("drop-events")],
      calendarEvents: [event("e1", iso(HOUR), { taskId: "keep-events" }), event("e2", iso(HOUR), { taskId: "drop-events" })],
    });
    assert.deepEqual((await api.delete("/api/tasks?id=keep-events")).body, { success: true });
    await api.delete("/api/tasks?id=drop-events&deleteEvents=true");
    const data = await api.data();
    assert.deepEqual(data.tasks, []);
    assert.deepEqual(data.calendarEvents.map((e: CalendarEventRecord) => [e.id, e.taskId]), [["e1", null]]);
    assert.equal((await api.delete("/api/tasks?id=keep-events")).status, 404);
    assert.equal((await api.delete("/api/tasks")).status, 400);
  });

  it("POST /api/tasks/rollover moves open tasks to the target day or to tomorrow, one more roll-over each", async () => {
    await api.control("seed", {
      tasks: [task("a", { rollupCount: 1 }), task("b", { status: "backlog" }), task("done", { status: "done", completedAt: iso(-HOUR) })],
    });
    const res = await api.post("/api/tasks/rollover", { taskIds: ["a", "b", "done"] });
    assert.deepEqual(res.body, { count: 2 });
    const tomorrow = inParis(iso(DAY)).day;
    for (const id of ["a", "b"]) {
      const rolled = await taskIn(id);
      assert.deepEqual([inParis(rolled.scheduledDate), rolled.status], [{ day: tomorrow, time: "00:00" }, "planned"], id);
    }
    assert.deepEqual([(await taskIn("a")).rollupCount, (await taskIn("b")).rollupCount], [2, 1]);
    assert.equal((await taskIn("done")).scheduledDate, null, "a done task stays");

    await api.post("/api/tasks/rollover", { taskIds: ["a"], targetDate: "2030-07-01" });
    assert.equal((await taskIn("a")).scheduledDate, "2030-06-30T22:00:00.000Z");

    for (const [body, status] of [[{ taskIds: [] }, 400], [{ taskIds: ["a", "missing"] }, 404], [{ taskIds: ["a"], targetDate: "soon" }, 400]] as const) {
      assert.equal((await api.post("/api/tasks/rollover", body)).status, status, JSON.stringify(body));
    }
    assert.equal((await taskIn("a")).rollupCount, 3, "a refused roll-over changes nothing");
  });

  it("POST /api/tasks/auto-rollover brings past open tasks to today and gives due occurrences of a series their task", async () => {
    await api.control("seed", {
      tasks: [
        task("yesterday", { scheduledDate: iso(-DAY) }),
        task("last-week", { scheduledDate: iso(-7 * DAY), rollupCount: 2 }),
        task("done-yesterday", { scheduledDate: iso(-DAY), status: "done", completedAt: iso(-DAY) }),
        task("past-occurrence", { scheduledDate: iso(-DAY), seriesId: "series-1" }),
        task("tomorrow", { scheduledDate: iso(DAY) }),
      ],
      taskSeries: [{ id: "series-1", userId: "user-demo", externalRecurringId: "weekly", scope: "following",
        fromStartTime: iso(-DAY), createdAt: iso(-DAY) }],
      calendarEvents: [
        event("in-9-days", iso(9 * DAY), { externalRecurringId: "weekly", source: "google" }),
        event("in-12-days", iso(12 * DAY), { externalRecurringId: "weekly", source: "google" }),
      ],
    });
    assert.deepEqual((await api.post("/api/tasks/auto-rollover", {})).body, { count: 2, materializedCount: 1 });
    const today = inParis(new Date().toISOString()).day;
    for (const id of ["yesterday", "last-week"]) assert.deepEqual(inParis((await taskIn(id)).scheduledDate), { day: today, time: "00:00" });
    assert.equal((await taskIn("last-week")).rollupCount, 3);
    const data = await api.data();
    const occurrence = data.tasks.find((t: TaskRecord) => t.seriesId === "series-1" && t.id !== "past-occurrence");
    assert.equal(data.calendarEvents.find((e: CalendarEventRecord) => e.id === "in-9-days").taskId, occurrence.id);
    assert.equal(data.calendarEvents.find((e: CalendarEventRecord) => e.id === "in-12-days").taskId, null);
    for (const id of ["done-yesterday", "past-occurrence", "tomorrow"]) {
      assert.equal((await taskIn(id)).rollupCount, 0, `${id} stays`);
    }
    assert.deepEqual((await api.post("/api/tasks/auto-rollover", {})).body, { count: 0, materializedCount: 0 }, "nothing left the second time");
  });

  describe("task series", () => {
    // The seeded weekly review has occurrences 6 days ago (event-8), tomorrow (event-5) and in 8 days (event-7).
    it("POST makes a task per occurrence from the chosen one on, or of every one with the scope all", async () => {
      const following = await api.post("/api/task-series", { eventId: "event-5", scope: "following" });
      assert.equal(following.status, 201);
      assert.equal(following.body.occurrenceCount, 2);
      let data = await api.data();
      const linked = (id: string) => data.tasks.find((t: TaskRecord) => t.id === data.calendarEvents.find((e: CalendarEventRecord) => e.id === id).taskId);
      assert.equal(linked("event-8"), undefined, "an earlier occurrence is not part of it");
      assert.deepEqual([linked("event-5").seriesId, linked("event-5").title, linked("event-5").duration],
        [following.body.series.id, "Weekly review", 30]);

      await api.control("reset");
      assert.equal((await api.post("/api/task-series", { eventId: "event-5", scope: "all" })).body.occurrenceCount, 3);
      data = await api.data();
      assert.ok(linked("event-8"), "past occurrences too, on their own day");
      assert.equal(linked("event-8").scheduledDate, data.calendarEvents.find((e: CalendarEventRecord) => e.id === "event-8").startTime);
    });

    it("POST refuses what cannot be a series", async () => {
      const cases: [unknown, number, string][] = [
        [{ eventId: "event-4", scope: "all" }, 400, "The event is not part of a recurring series"],
        [{ eventId: "nope", scope: "all" }, 404, "Event not found"],
        [{ eventId: "event-5", scope: "some" }, 400, 'Invalid scope: expected one of "following", "all"'],
        [{ eventId: "event-5" }, 400, "scope is required"],
      ];
      for (const [body, status, error] of cases) {
        const res = await api.post("/api/task-series", body);
        assert.deepEqual([res.status, res.body.error], [status, error], JSON.stringify(body));
      }
      await api.post("/api/task-series", { eventId: "event-5", scope: "following" });
      assert.equal((await api.post("/api/task-series", { eventId: "event-5", scope: "all" })).status, 409, "already a task");
    });

    it("DELETE removes the occurrences still to come that nobody started, and keeps the rest as plain tasks", async () => {
      await api.control("seed", {
        taskSeries: [{ id: "s", userId: "user-demo", externalRecurringId: "weekly", scope: "all", fromStartTime: iso(-DAY), createdAt: iso(-DAY) }],
        tasks: [
          task("past", { seriesId: "s", scheduledDate: iso(-DAY) }),
          task("coming", { seriesId: "s", scheduledDate: iso(DAY) }),
          task("coming-done", { seriesId: "s", scheduledDate: iso(2 * DAY), status: "done", completedAt: iso(-HOUR) }),
          task("coming-tracked", { seriesId: "s", scheduledDate: iso(3 * DAY), trackedSeconds: 60 }),
        ],
        calendarEvents: [event("e-coming", iso(DAY), { taskId: "coming", externalRecurringId: "weekly", source: "google" })],
      });
      assert.deepEqual((await api.delete("/api/task-series?id=s")).body, { deletedCount: 1, keptCount: 3 });
      const data = await api.data();
      assert.deepEqual(data.tasks.map((t: TaskRecord) => [t.id, t.seriesId]), [["past", null], ["coming-done", null], ["coming-tracked", null]]);
      assert.equal(data.calendarEvents[0].taskId, null, "the event stays, unlinked");
      assert.deepEqual(data.taskSeries, []);
      assert.equal((await api.delete("/api/task-series?id=s")).status, 404);
    });
  });

  it("POST /api/daily-ritual creates the day's record and then changes only the fields sent", async () => {
    const planned = await api.post("/api/daily-ritual", { date: "2024-03-10", highlightId: "task-1", timeline: ["task-1", "task-2"] });
    assert.deepEqual(planned.body, { date: "2024-03-10", highlightId: "task-1", timeline: ["task-1", "task-2"], notes: null, wrapupCompletedAt: null });
    await api.post("/api/daily-ritual", { date: "2024-03-10", notes: "<p>Good day</p>", wrapupCompletedAt: "2024-03-10T18:00:00Z" });
    const notesOnly = await api.post("/api/daily-ritual", { date: "2024-03-10", notes: "<p>Better day</p>" });
    assert.deepEqual(notesOnly.body, { date: "2024-03-10", highlightId: "task-1", timeline: ["task-1", "task-2"],
      notes: "<p>Better day</p>", wrapupCompletedAt: "2024-03-10T18:00:00.000Z" });
    assert.equal((await api.get("/api/daily-ritual?date=2024-03-10")).body.notes, "<p>Better day</p>");

    for (const body of [{ highlightId: null }, { date: "10/03/2024" }, { date: "2024-03-10", timeline: "task-1" },
      { date: "2024-03-10", mood: "great" }]) {
      assert.equal((await api.post("/api/daily-ritual", body)).status, 400, JSON.stringify(body));
    }
  });

  describe("calendar events", () => {
    it("POST makes the program's own event, PATCH moves or links it, DELETE removes it", async () => {
      const created = await api.post("/api/calendar-events", {
        title: "Focus block", startTime: "2024-03-10T09:00:00+01:00", endTime: "2024-03-10T10:30:00+01:00", taskId: "task-4",
      });
      assert.equal(created.status, 201);
      assert.deepEqual(
        { ...created.body, id: undefined, task: created.body.task.id },
        { id: undefined, title: "Focus block", description: null, startTime: "2024-03-10T08:00:00.000Z", endTime: "2024-03-10T09:30:00.000Z",
          isAllDay: false, taskId: "task-4", task: "task-4", externalId: null, externalRecurringId: null, source: "quorvel",
          color: null, isTimeTracking: false, isCompleted: false });
      assert.ok((await taskIn("task-4")) && (await api.get("/api/tasks")).body
        .find((t: { id: string }) => t.id === "task-4").calendarEvents.some((e: { id: string }) => e.id === created.body.id));

      const moved = await api.patch("/api/calendar-events", { id: created.body.id, startTime: "2024-03-11T09:00:00Z", endTime: "2024-03-11T10:00:00Z", isAllDay: false });
      assert.deepEqual([moved.body.startTime, moved.body.title], ["2024-03-11T09:00:00.000Z", "Focus block"]);
      // An imported event is linked to a task by "Add to Tasks".
      const linked = await api.patch("/api/calendar-events", { id: "event-4", taskId: "task-6" });
      assert.deepEqual([linked.body.taskId, linked.body.task.title, linked.body.source], ["task-6", "Read a book", "google"]);

      assert.deepEqual((await api.delete(`/api/calendar-events?id=${encodeURIComponent(created.body.id)}`)).body, { success: true });
      assert.equal((await api.delete(`/api/calendar-events?id=${encodeURIComponent(created.body.id)}`)).status, 404);
    });

    it("refuses bad events", async () => {
      const start = "2024-03-10T09:00:00Z";
      const cases: [string, unknown, number][] = [
        ["POST", { startTime: start, endTime: start }, 400],
        ["POST", { title: "x", startTime: start, endTime: "2024-03-10T08:00:00Z" }, 400],
        ["POST", { title: "x", startTime: "2024-03-10", endTime: start }, 400],
        ["POST", { title: "x", startTime: start, endTime: start, taskId: "nope" }, 404],
        ["POST", { title: "x", startTime: start, endTime: start, color: "red" }, 400],
        ["PATCH", { id: "nope", title: "x" }, 404],
        ["PATCH", { id: "event-1", endTime: "2000-01-01T00:00:00Z" }, 400],
        ["PATCH", { id: "event-1", source: "google" }, 400],
      ];
      for (const [method, body, status] of cases) {
        assert.equal((await api.call(method, "/api/calendar-events", body)).status, status, `${method} ${JSON.stringify(body)}`);
      }
    });
  });

  it("answers 400 to a path whose escape does not decode, and keeps serving", async () => {
    const res = await api.get("/api/integrations/jira/items/%E0%A4%A");
    assert.deepEqual([res.status, res.body], [400, { error: "Malformed escape in the path" }]);
    assert.equal((await api.get("/api/tasks")).status, 200);
    // A cookie with a stray "%" is no reason to fail either.
    assert.equal((await api.call("GET", "/api/tasks", undefined, { ...api.auth, Cookie: "other=50%" })).status, 200);
  });
});
