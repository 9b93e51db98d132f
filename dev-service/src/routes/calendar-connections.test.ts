import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import type { CalendarConnectionRecord } from "../records.ts";

describe("calendar connections, the Google connect flow and the calendar sync over HTTP", () => {
  const demo = useDemoService();
  const { control } = demo;
  const call = async (method: string, path: string, body?: unknown, headers: Record<string, string> = demo.auth) => {
    const res = await fetch(`${demo.service.url}${path}`, {
      method, headers, redirect: "manual",
      body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
    });
    const type = res.headers.get("content-type") ?? "";
    const text = await res.text();
    return { status: res.status, type, location: res.headers.get("location"), body: type.includes("json") ? JSON.parse(text) : text };
  };
  const connection = (id: string, fields: Partial<CalendarConnectionRecord> = {}) => ({
    id, name: id, provider: "google", calendarId: `${id}@group.calendar.google.com`, isActive: true,
    isExportTarget: false, needsReauth: false, ...fields,
  });
  const seed = (connections: ReturnType<typeof connection>[]) =>
    control("seed", { userId: "user-demo", calendarConnections: connections });
  const list = async () => (await call("GET", "/api/calendar-connections")).body as ReturnType<typeof connection>[];


  it("refuses every request without a signed-in user", async () => {
    for (const [method, path] of [["GET", "/api/calendar-connections"], ["PATCH", "/api/calendar-connections"],
      ["DELETE", "/api/calendar-connections?id=connection-1"], ["POST", "/api/calendar-sync"],
      ["GET", "/api/auth/google-calendar?callbackUrl=%2Fsettings%2Fcalendars"]]) {
      assert.equal((await call(method, path, undefined, {})).status, 401, `${method} ${path}`);
    }
  });

  it("lists the user's own connections only, in their order, without the owner", async () => {
    const seeded = await list();
    assert.deepEqual(seeded.map((c) => c.id), ["connection-1", "connection-2"], "the demo account has its Google calendars");
    assert.equal(seeded.filter((c) => c.isExportTarget).length, 1);

    await control("seed", { calendarConnections: [
      { ...connection("mine-b"), userId: "user-demo" }, { ...connection("theirs"), userId: "user-other" },
      { ...connection("mine-a"), userId: "user-demo" },
    ] });
    const connections = await list();
    assert.deepEqual(connections.map((c) => c.id), ["mine-b", "mine-a"]);
    assert.ok(connections.every((c) => !("userId" in c)));
  });

  it("keeps one export target: taking the mark clears it on every other connection", async () => {
    await seed([connection("a", { isExportTarget: true }), connection("b"), connection("c", { isActive: false })]);
    const res = await call("PATCH", "/api/calendar-connections", { id: "c", isExportTarget: true });
    assert.equal(res.status, 200);
    assert.match(res.type, /json/, "the answer is JSON: the REST client parses it");
    assert.deepEqual(res.body, connection("c", { isActive: false, isExportTarget: true }));
    assert.deepEqual((await list()).map((c) => [c.id, c.isExportTarget]), [["a", false], ["b", false], ["c", true]]);

    const active = await call("PATCH", "/api/calendar-connections", { id: "a", isActive: false });
    assert.deepEqual([active.body.isActive, active.body.isExportTarget], [false, false]);
    assert.deepEqual((await list()).map((c) => [c.id, c.isActive, c.isExportTarget]),
      [["a", false, false], ["b", true, false], ["c", false, true]]);
  });

  it("refuses a PATCH it cannot apply and changes nothing", async () => {
    const mine = [connection("a", { isExportTarget: true }), connection("b")];
    await control("seed", { calendarConnections: [...mine.map((c) => ({ ...c, userId: "user-demo" })),
      { ...connection("theirs"), userId: "user-other" }] });
    const cases: [string, unknown, number][] = [
      ["no body", undefined, 400],
      ["a list", [{ id: "a" }], 400],
      ["no id", { isActive: false }, 400],
      ["nothing to change", { id: "a" }, 400],
      ["a field that is not a flag", { id: "a", name: "Renamed" }, 400],
      ["isActive not a boolean", { id: "a", isActive: "false" }, 400],
      ["unmarking the export target", { id: "a", isExportTarget: false }, 400],
      ["an unknown id", { id: "nope", isActive: false }, 404],
    ];
    for (const [name, body, status] of cases) {
      const res = await call("PATCH", "/api/calendar-connections", body);
      assert.equal(res.status, status, name);
      assert.equal(typeof res.body.error, "string", name);
    }
    // Another user's connection is as unknown as a missing one.
    assert.equal((await call("PATCH", "/api/calendar-connections", { id: "theirs", isActive: false })).status, 404);
    assert.equal((await call("DELETE", "/api/calendar-connections?id=theirs")).status, 404);
    assert.deepEqual((await list()).map((c) => [c.id, c.isActive, c.isExportTarget]), [["a", true, true], ["b", true, false]]);
  });

  it("removes a connection by the id in the query", async () => {
    await seed([connection("a"), connection("b/c")]);
    const res = await call("DELETE", `/api/calendar-connections?id=${encodeURIComponent("b/c")}`);
    assert.equal(res.status, 204);
    assert.deepEqual((await list()).map((c) => c.id), ["a"]);
    assert.equal((await call("DELETE", "/api/calendar-connections?id=b%2Fc")).status, 404, "only once");
    assert.equal((await call("DELETE", "/api/calendar-connections")).status, 400);
  });

  it("shows a calendar's events only while it is connected and on; a removal takes them with it", async () => {
    const event = (id: string, calendarConnectionId: string | null, taskId: string | null = null) => ({
      id, userId: "user-demo", title: id, description: null, startTime: "2026-03-10T09:00:00Z", endTime: "2026-03-10T10:00:00Z",
      isAllDay: false, taskId, externalId: calendarConnectionId ? `g-${id}` : null, externalRecurringId: null,
      source: calendarConnectionId ? "google" : "quorvel", color: null, isTimeTracking: false, isCompleted: false, calendarConnectionId,
    });
    const base = { userId: "user-demo", description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
      deadlineSetAt: null, duration: 30, tagId: null, createdAt: "2026-03-01T00:00:00Z", updatedAt: "2026-03-01T00:00:00Z",
      completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null,
      externalUrl: null, externalConfigId: null, externalSyncError: null };
    await seed([connection("work"), connection("holidays")]);
    await control("seed", {
      userId: "user-demo",
      tasks: [{ ...base, id: "task-from-event", title: "From the standup" }],
      calendarEvents: [event("own", null), event("standup", "work", "task-from-event"), event("holiday", "holidays")],
    });
    const shown = async () => ((await call("GET", "/api/calendar-events")).body as { id: string }[]).map((e) => e.id).sort();
    const taskEvents = async () =>
      ((await call("GET", "/api/tasks")).body as { id: string; calendarEvents: { id: string }[] }[])
        .find((t) => t.id === "task-from-event")!.calendarEvents.map((e) => e.id);
    assert.deepEqual(await shown(), ["holiday", "own", "standup"]);
    const [answer] = (await call("GET", "/api/calendar-events")).body as Record<string, unknown>[];
    assert.equal("calendarConnectionId" in answer, false, "the link stays inside the service");

    await call("PATCH", "/api/calendar-connections", { id: "work", isActive: false });
    assert.deepEqual(await shown(), ["holiday", "own"]);
    assert.deepEqual(await taskEvents(), []);
    await call("PATCH", "/api/calendar-connections", { id: "work", isActive: true });
    assert.deepEqual(await shown(), ["holiday", "own", "standup"]);

    assert.equal((await call("DELETE", "/api/calendar-connections?id=holidays")).status, 204);
    assert.deepEqual(await shown(), ["own", "standup"]);
    const stored = (await (await fetch(`${demo.service.url}/__test/data`)).json()) as { calendarEvents: { id: string }[] };
    assert.equal(stored.calendarEvents.some((e) => e.id === "holiday"), false, "the removed calendar's events are gone");
  });

  it("syncs the active connections for a range, {} or no body, reporting expired authorisations by name", async () => {
    await seed([connection("Work"), connection("Family", { needsReauth: true }), connection("Off", { isActive: false }),
      connection("Team", { needsReauth: true })]);
    for (const body of [{ startDate: "2024-03-10T08:00:00.000Z", endDate: "2024-03-13T06:59:59.999Z" }, {},
      { startDate: "2024-03-10", endDate: "2024-03-10" }, undefined]) {
      const res = await call("POST", "/api/calendar-sync", body, { ...demo.auth, ...(body ? { "Content-Type": "application/json" } : {}) });
      assert.equal(res.status, 200, JSON.stringify(body));
      assert.deepEqual(res.body, {
        hasAuthErrors: true,
        results: [
          { connectionId: "Work", connectionName: "Work", status: "success" },
          { connectionId: "Family", connectionName: "Family", status: "auth_error" },
          { connectionId: "Team", connectionName: "Team", status: "auth_error" },
        ],
        syncedCount: 1,
        totalCount: 3,
      });
    }
    await seed([]);
    assert.deepEqual((await call("POST", "/api/calendar-sync", {})).body,
      { hasAuthErrors: false, results: [], syncedCount: 0, totalCount: 0 });
  });

  it("refuses a sync whose range does not read", async () => {
    const cases: [string, unknown][] = [
      ["a list", []],
      ["one bound alone", { startDate: "2024-03-10T00:00:00.000Z" }],
      ["a bound that is no date", { startDate: "soon", endDate: "2024-03-10T00:00:00.000Z" }],
      ["a day that does not exist", { startDate: "2024-02-30", endDate: "2024-03-01" }],
      ["an end before the start", { startDate: "2024-03-10T00:00:00.000Z", endDate: "2024-03-09T00:00:00.000Z" }],
      ["an unknown field", { calendars: ["a"] }],
    ];
    for (const [name, body] of cases) {
      const res = await call("POST", "/api/calendar-sync", body);
      assert.equal(res.status, 400, name);
      assert.equal(typeof res.body.error, "string", name);
    }
  });

  describe("connecting a Google account", () => {
    const start = async (callbackUrl: string, headers: Record<string, string> = demo.auth) =>
      call("GET", `/api/auth/google-calendar?callbackUrl=${encodeURIComponent(callbackUrl)}`, undefined, headers);
    const answer = (authUrl: string, decision: string) => {
      const state = new URL(authUrl).searchParams.get("state") ?? "";
      return call("POST", "/api/auth/google-calendar/consent", new URLSearchParams({ state, decision }).toString(),
        { "Content-Type": "application/x-www-form-urlencoded" });
    };

    it("answers the consent page's address to the REST client and sends a browser's navigation there", async () => {
      const res = await start("/settings/calendars");
      assert.equal(res.status, 200);
      const authUrl = new URL(res.body.authUrl);
      assert.equal(authUrl.origin, demo.service.url);
      assert.equal(authUrl.pathname, "/api/auth/google-calendar/consent");

      const navigation = await start("/settings/calendars", { ...demo.auth, Accept: "text/html,*/*", "Sec-Fetch-Mode": "navigate" });
      assert.equal(navigation.status, 302);
      const page = await call("GET", new URL(navigation.location ?? "").pathname + new URL(navigation.location ?? "").search,
        undefined, {});
      assert.equal(page.status, 200);
      assert.match(page.type, /text\/html/);
      assert.match(page.body, /demo@quorvel\.app/);
      assert.match(page.body, /value="allow"/);
    });

    it("only ever sends the browser back to a path on this site", async () => {
      for (const callbackUrl of ["https://evil.example/x", "//evil.example/x", "/\\evil.example", "javascript:alert(1)",
        "settings", "/settings /x", ""]) {
        const res = await start(callbackUrl);
        assert.equal(res.status, 400, callbackUrl);
      }
      assert.equal((await call("GET", "/api/auth/google-calendar")).status, 400, "no callbackUrl");
    });

    it("adds the account's calendars on consent, authorises expired ones again, and returns with onboarding=true", async () => {
      await seed([connection("Old", { name: "demo@quorvel.app", calendarId: "demo@quorvel.app", needsReauth: true,
        isExportTarget: true })]);
      const { body } = await start("/onboarding");
      const res = await answer(body.authUrl, "allow");
      assert.equal(res.status, 302);
      assert.equal(res.location, "/onboarding?onboarding=true");
      const connections = await list();
      assert.deepEqual(connections.map((c) => [c.name, c.isActive, c.isExportTarget, c.needsReauth]), [
        ["demo@quorvel.app", true, true, false],
        ["Work", false, false, false],
        ["Family", false, false, false],
      ]);
      assert.equal(new Set(connections.map((c) => c.id)).size, 3);

      // The same state cannot be answered twice; a second round trip adds nothing new.
      assert.equal((await answer(body.authUrl, "allow")).status, 400);
      await answer((await start("/settings/calendars?tab=x#top")).body.authUrl, "allow").then((again) =>
        assert.equal(again.location, "/settings/calendars?tab=x&onboarding=true#top"));
      assert.equal((await list()).length, 3);
    });

    it("returns with error=access_denied when the user refuses, adding nothing", async () => {
      await seed([]);
      const { body } = await start("/settings/calendars");
      const res = await answer(body.authUrl, "deny");
      assert.equal(res.location, "/settings/calendars?error=access_denied");
      assert.deepEqual(await list(), []);
      assert.equal((await answer("http://x/?state=made-up", "allow")).status, 400);
    });
  });
});
