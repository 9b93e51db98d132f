import { before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import { testClient, type TestClient } from "./test-client.ts";

const MINUTE = 60_000;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();

describe("the focus-session writes over HTTP", () => {
  const demo = useDemoService();
  let api: TestClient;
  const tracked = async (id: string) => (await api.data()).tasks.find((t: { id: string }) => t.id === id).trackedSeconds;
  const sessions = async () => (await api.data()).focusSessions as { id: string; taskId: string; endedAt: string | null }[];

  before(async () => {
    api = await testClient(demo.service);
  });

  it("start ends the running session, counts its time and answers the new one with its task's total", async () => {
    // The demo account runs focus-1 on task-2 (600 s before it) since ten minutes.
    const started = await api.post("/api/focus-sessions/start", { taskId: "task-1" });
    assert.equal(started.status, 200);
    assert.equal(started.body.session.taskId, "task-1");
    assert.equal(started.body.trackedSeconds, await tracked("task-1"));
    assert.ok(Math.abs(Date.parse(started.body.session.startedAt) - Date.now()) < 5_000);
    const old = (await sessions()).find((s) => s.id === "focus-1")!;
    assert.ok(old.endedAt);
    assert.ok(Math.abs((await tracked("task-2")) - (600 + 600)) <= 2);
    const active = await api.get("/api/focus-sessions/active");
    assert.equal(active.body.session.id, started.body.session.id);
  });

  it("start takes a past startedAt and refuses bad bodies", async () => {
    const at = ago(5 * MINUTE);
    const started = await api.post("/api/focus-sessions/start", { taskId: "task-1", startedAt: at });
    assert.equal(started.body.session.startedAt, at);
    // A start from a clock that runs ahead is taken as now.
    const ahead = await api.post("/api/focus-sessions/start", { taskId: "task-1", startedAt: new Date(Date.now() + 3_600_000).toISOString() });
    assert.ok(Math.abs(Date.parse(ahead.body.session.startedAt) - Date.now()) < 5_000);
    const cases: [unknown, number, RegExp][] = [
      [{}, 400, /taskId is required/],
      [{ taskId: "nope" }, 404, /Task not found/],
      [{ taskId: "task-1", startedAt: "yesterday" }, 400, /startedAt/],
      [{ taskId: "task-1", extra: 1 }, 400, /Unknown field/],
    ];
    for (const [body, status, error] of cases) {
      const answer = await api.post("/api/focus-sessions/start", body);
      assert.equal(answer.status, status, JSON.stringify(body));
      assert.match(answer.body.error, error);
    }
  });

  it("stop {} ends the running session now; with nothing running it answers the task's real total", async () => {
    const stopped = await api.post("/api/focus-sessions/stop", {});
    assert.equal(stopped.status, 200);
    assert.ok(Math.abs(stopped.body.trackedSeconds - 1200) <= 2);
    assert.equal(stopped.body.externalSync.status, "skipped");
    assert.equal((await api.get("/api/focus-sessions/active")).body.session, null);
    // A second stop (another window, a retry) counts nothing more and does not answer 0.
    const again = await api.post("/api/focus-sessions/stop", {});
    assert.equal(again.status, 200);
    assert.equal(again.body.trackedSeconds, stopped.body.trackedSeconds);
    assert.equal(await tracked("task-2"), stopped.body.trackedSeconds);
  });

  it("stop {sessionId, endedAt} ends that session at that instant, clamped to its start", async () => {
    const fourAgo = ago(4 * MINUTE);
    const stopped = await api.post("/api/focus-sessions/stop", { sessionId: "focus-1", endedAt: fourAgo });
    assert.ok(Math.abs(stopped.body.trackedSeconds - (600 + 360)) <= 2);

    const fresh = (await api.post("/api/focus-sessions/start", { taskId: "task-1" })).body.session;
    const before = await tracked("task-1");
    await api.post("/api/focus-sessions/stop", { sessionId: fresh.id, endedAt: ago(60 * MINUTE) });
    assert.equal(await tracked("task-1"), before);

    const cases: [unknown, number][] = [
      [{ sessionId: "focus-1" }, 400],
      [{ endedAt: fourAgo }, 400],
      [{ sessionId: "nope", endedAt: fourAgo }, 404],
    ];
    for (const [body, status] of cases) assert.equal((await api.post("/api/focus-sessions/stop", body)).status, status);
  });

  it("adjust sets the total and restarts a session running on the task; on another task it leaves it", async () => {
    const adjusted = await api.post("/api/focus-sessions/adjust", { taskId: "task-2", totalSeconds: 5400 });
    assert.equal(adjusted.status, 200);
    assert.equal(adjusted.body.trackedSeconds, 5400);
    assert.equal(adjusted.body.session.id, "focus-1");
    assert.ok(Math.abs(Date.parse(adjusted.body.session.startedAt) - Date.now()) < 5_000);
    const stopped = await api.post("/api/focus-sessions/stop", {});
    assert.ok(stopped.body.trackedSeconds - 5400 <= 2);

    const other = await api.post("/api/focus-sessions/adjust", { taskId: "task-1", totalSeconds: 60 });
    assert.equal(other.body.session, null);
    assert.equal(await tracked("task-1"), 60);
    for (const body of [{ taskId: "task-1", totalSeconds: -1 }, { taskId: "task-1", totalSeconds: 1.5 }, { taskId: "task-1" }]) {
      assert.equal((await api.post("/api/focus-sessions/adjust", body)).status, 400, JSON.stringify(body));
    }
  });

  it("heartbeat answers the running session; 404 for an unknown one, 409 once it has ended", async () => {
    const beat = await api.post("/api/focus-sessions/heartbeat", { sessionId: "focus-1" });
    assert.equal(beat.status, 200);
    assert.equal(beat.body.session.id, "focus-1");
    assert.equal(beat.body.trackedSeconds, 600);
    assert.equal(beat.body.calendarExtended, false);
    assert.equal((await api.post("/api/focus-sessions/heartbeat", { sessionId: "nope" })).status, 404);
    await api.post("/api/focus-sessions/stop", {});
    assert.equal((await api.post("/api/focus-sessions/heartbeat", { sessionId: "focus-1" })).status, 409);
  });

  it("another user's session and tasks are not reachable", async () => {
    const { users } = await api.data();
    await api.control("seed", { users: [...users, { ...users[0], id: "user-other", email: "other@example.com" }] });
    const other = await testClient(demo.service, "user-other");
    assert.equal((await other.post("/api/focus-sessions/heartbeat", { sessionId: "focus-1" })).status, 404);
    assert.equal((await other.post("/api/focus-sessions/start", { taskId: "task-1" })).status, 404);
  });
});
