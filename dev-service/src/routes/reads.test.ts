import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import type { CalendarEventRecord } from "../records.ts";

describe("the data reads over HTTP", () => {
  const demo = useDemoService();
  const { control } = demo;
  const get = async (path: string, headers = demo.auth) => {
    const res = await fetch(`${demo.service.url}${path}`, { headers });
    return { status: res.status, body: res.headers.get("content-type")?.includes("json") ? await res.json() : await res.text() };
  };
  const event = (id: string, startTime: string, endTime: string, fields: Partial<CalendarEventRecord> = {}): CalendarEventRecord => ({
    id, userId: "user-demo", title: id, description: null, startTime, endTime, isAllDay: false, taskId: null,
    externalId: null, externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false, isCompleted: false,
    ...fields,
  });


  it("refuses every read without a signed-in user", async () => {
    for (const path of ["/api/calendar-events", "/api/daily-ritual?date=2024-01-15", "/api/focus-sessions/active"]) {
      const res = await get(path, {});
      assert.equal(res.status, 401, path);
      assert.equal(res.body, "Unauthorized");
    }
  });

  it("seeds tasks of every status, type and horizon, with tags and their own events", async () => {
    const { body: tasks } = await get("/api/tasks");
    const values = (key: string) => new Set(tasks.map((t: Record<string, unknown>) => t[key]));
    assert.deepEqual([...values("status")].sort(), ["backlog", "done", "planned"]);
    assert.deepEqual([...values("type")].sort(), ["highlight", "normal"]);
    assert.deepEqual([...values("deadlineType")].filter(Boolean).sort(),
      ["next_3_days", "next_month", "next_quarter", "next_week", "next_year", "no_date"]);

    const { body: events } = await get("/api/calendar-events");
    for (const task of tasks) {
      const own = events.filter((e: { taskId: string | null }) => e.taskId === task.id).map((e: { id: string }) => e.id);
      assert.deepEqual(task.calendarEvents.map((e: { id: string }) => e.id), own, task.id);
      for (const e of task.calendarEvents) assert.equal(e.userId, undefined);
    }
    assert.ok(tasks.some((t: { calendarEvents: unknown[] }) => t.calendarEvents.length > 0));
    assert.ok(events.some((e: { source: string }) => e.source === "google"), "imported events too");
  });

  it("answers calendar events in the range, earliest first, each with its task", async () => {
    const { body: all } = await get("/api/calendar-events");
    assert.ok(all.length >= 5);
    const starts = all.map((e: { startTime: string }) => Date.parse(e.startTime));
    assert.deepEqual(starts, [...starts].sort((a, b) => a - b));
    for (const e of all) {
      assert.equal(e.userId, undefined);
      if (e.taskId) assert.equal(e.task.id, e.taskId);
      else assert.equal(e.task, null);
    }

    await control("seed", {
      calendarEvents: [
        event("before", "2024-01-15T08:00:00Z", "2024-01-15T09:00:00Z"),
        event("straddles-start", "2024-01-15T09:30:00Z", "2024-01-15T10:30:00Z"),
        event("inside", "2024-01-15T12:00:00Z", "2024-01-15T13:00:00Z"),
        event("straddles-end", "2024-01-15T17:30:00Z", "2024-01-15T18:30:00Z"),
        event("after", "2024-01-15T19:00:00Z", "2024-01-15T20:00:00Z"),
      ],
    });
    const ids = async (query: string) => (await get(`/api/calendar-events${query}`)).body.map((e: { id: string }) => e.id);
    const start = encodeURIComponent("2024-01-15T10:00:00.000Z");
    const end = encodeURIComponent("2024-01-15T17:59:59.999Z");
    assert.deepEqual(await ids(`?startDate=${start}&endDate=${end}`), ["straddles-start", "inside", "straddles-end"]);
    assert.deepEqual(await ids(`?startDate=${start}`), ["straddles-start", "inside", "straddles-end", "after"]);
    assert.deepEqual(await ids(`?endDate=${end}`), ["before", "straddles-start", "inside", "straddles-end"]);
  });

  it("reads a bare day as the whole day in the user's zone", async () => {
    // The demo user's zone is Paris: +01:00 in winter, +02:00 from 31 March 2024 at 01:00 UTC.
    await control("seed", {
      calendarEvents: [
        event("winter-late-in-utc", "2024-01-15T22:30:00Z", "2024-01-15T22:45:00Z"),
        event("winter-first-minute", "2024-01-15T23:00:00Z", "2024-01-15T23:15:00Z"),
        event("winter-last-minute", "2024-01-16T22:59:00Z", "2024-01-16T22:59:59Z"),
        event("change-day-before", "2024-03-30T22:00:00Z", "2024-03-30T22:59:59Z"),
        event("change-day-first", "2024-03-30T23:00:00Z", "2024-03-30T23:30:00Z"),
        event("change-day-last", "2024-03-31T21:30:00Z", "2024-03-31T21:59:59Z"),
        event("change-day-after", "2024-03-31T22:00:00Z", "2024-03-31T22:30:00Z"),
      ],
    });
    const ids = async (day: string) =>
      (await get(`/api/calendar-events?startDate=${day}&endDate=${day}`)).body.map((e: { id: string }) => e.id);
    assert.deepEqual(await ids("2024-01-16"), ["winter-first-minute", "winter-last-minute"]);
    assert.deepEqual(await ids("2024-03-31"), ["change-day-first", "change-day-last"]);
  });

  it("refuses a range bound that is neither an instant nor a day", async () => {
    for (const query of ["startDate=tomorrow", "endDate=2024-02-30", "startDate=2024-1-5"]) {
      const res = await get(`/api/calendar-events?${query}`);
      assert.equal(res.status, 400, query);
      assert.match(res.body.error, /Invalid (startDate|endDate)/);
    }
  });

  it("answers a day's ritual, null for a day without one, and refuses a bad day", async () => {
    const data = await (await fetch(`${demo.service.url}/__test/data`)).json();
    const seeded = data.dailyRituals[0];
    const found = await get(`/api/daily-ritual?date=${seeded.date}`);
    assert.equal(found.status, 200);
    assert.deepEqual(found.body, {
      date: seeded.date, highlightId: seeded.highlightId, timeline: seeded.timeline, notes: seeded.notes,
      wrapupCompletedAt: seeded.wrapupCompletedAt,
    });
    const none = await get("/api/daily-ritual?date=1999-12-31");
    assert.equal(none.status, 200);
    assert.equal(none.body, null);
    for (const query of ["", "?date=", "?date=2024-02-30", "?date=yesterday"]) {
      assert.equal((await get(`/api/daily-ritual${query}`)).status, 400, query);
    }
  });

  it("keeps each user's data to that user", async () => {
    await control("seed", {
      users: [
        ...(await (await fetch(`${demo.service.url}/__test/data`)).json()).users,
        { id: "user-2", email: "two@example.com", name: "Two", image: null, passwordHash: null, emailVerified: true },
      ],
      calendarEvents: [event("theirs", "2024-01-15T08:00:00Z", "2024-01-15T09:00:00Z", { userId: "user-2" })],
      dailyRituals: [{ userId: "user-2", date: "2024-01-15", highlightId: null, timeline: [], notes: null, wrapupCompletedAt: null }],
      focusSessions: [{ id: "f-2", userId: "user-2", taskId: "task-2", startedAt: "2024-01-15T08:00:00Z", calendarEventId: null, endedAt: null }],
    });
    assert.deepEqual((await get("/api/calendar-events")).body, []);
    assert.equal((await get("/api/daily-ritual?date=2024-01-15")).body, null);
    assert.deepEqual((await get("/api/focus-sessions/active")).body, { session: null, trackedSeconds: 0 });

    const theirToken = ((await (await control("token", { userId: "user-2" })).json()) as { token: string }).token;
    const theirs = await get("/api/calendar-events", { Authorization: `Bearer ${theirToken}` });
    assert.deepEqual(theirs.body.map((e: { id: string }) => e.id), ["theirs"]);
    assert.equal(theirs.body[0].task, null, "no task of another user is embedded");
  });

  it("seeds one user's data without touching anybody else's, and a refused seed changes nothing", async () => {
    const { users } = await (await fetch(`${demo.service.url}/__test/data`)).json();
    await control("seed", {
      users: [...users, { id: "user-2", email: "two@example.com", name: "Two", image: null, passwordHash: null, emailVerified: true }],
    });
    const theirs = { Authorization: `Bearer ${((await (await control("token", { userId: "user-2" })).json()) as { token: string }).token}` };
    const tagIds = async (headers: Record<string, string>) =>
      (await get("/api/tags", headers)).body.flatMap((t: { id: string; children: { id: string }[] }) => [t.id, ...t.children.map((c) => c.id)]);
    const demoTags = await tagIds(demo.auth);
    const tag = (id: string, parentId: string | null, userId = "user-2") =>
      ({ id, name: id, color: "#112233", isPersonal: false, isDefault: false, parentId, userId });

    // A record that names another owner is stamped with the seeded user all the same.
    assert.equal((await control("seed", { userId: "user-2", tags: [tag("ctx", null), tag("chan", "ctx", "user-demo")] })).status, 200);
    assert.deepEqual(await tagIds(theirs), ["ctx", "chan"]);
    assert.deepEqual(await tagIds(demo.auth), demoTags);
    await control("seed", { userId: "user-2", tags: [tag("other", null)] });
    assert.deepEqual(await tagIds(theirs), ["other"], "the user's earlier records are replaced");

    assert.equal((await control("seed", { userId: "nobody", tags: [] })).status, 404);
    const refused = await control("seed", { userId: "user-2", tags: [tag("kept-out", null)], tasks: "not a list" });
    assert.equal(refused.status, 400);
    assert.deepEqual(await tagIds(theirs), ["other"], "nothing of a refused seed is applied");
  });

  it("answers the running focus session with the seconds tracked before it", async () => {
    const running = await get("/api/focus-sessions/active");
    assert.equal(running.status, 200);
    const { session, trackedSeconds } = running.body;
    assert.deepEqual(Object.keys(session).sort(), ["calendarEventId", "id", "startedAt", "taskId"]);
    assert.equal(session.taskId, "task-2");
    assert.equal(trackedSeconds, 600);
    assert.ok(Date.parse(session.startedAt) < Date.now());
    const again = await get(`/api/focus-sessions/active?knownSessionId=${encodeURIComponent(session.id)}`);
    assert.deepEqual(again.body, running.body);

    await control("seed", {
      focusSessions: [
        { id: "old", userId: "user-demo", taskId: "task-1", startedAt: "2024-01-15T08:00:00Z", calendarEventId: null, endedAt: "2024-01-15T09:00:00Z" },
      ],
    });
    assert.deepEqual((await get("/api/focus-sessions/active")).body, { session: null, trackedSeconds: 0 });
  });
});
