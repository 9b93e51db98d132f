import { describe, expect, it } from "vitest";
import type { ActiveFocus, StopBody } from "@/lib/types";

import { FocusMachine, PENDING_SESSION, type FocusPorts, type FocusTask, type SleepAnswer } from "./focus-machine";

const T0 = Date.parse("2026-03-02T09:00:00Z");
const MIN = 60_000;

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(error: unknown): void;
}
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A machine on fake ports: each request waits until the test answers it. */
function rig(tasks: FocusTask[] = [{ id: "a", status: "planned", trackedSeconds: 120 }, { id: "b", status: "planned" }]) {
  const clock = { wall: T0, mono: 1_000 };
  const list = { tasks, refetched: 0, afterRefetch: null as FocusTask[] | null };
  const log: string[] = [];
  const starts: Deferred<ActiveFocus>[] = [];
  const stops: Deferred<{ trackedSeconds: number }>[] = [];
  const beats: Deferred<never>[] = [];
  const questions: Deferred<SleepAnswer>[] = [];
  let paused: string | null = null;
  let activeRefetches = 0;
  const ports: FocusPorts = {
    now: () => clock.wall,
    monotonic: () => clock.mono,
    findTask: (id) => list.tasks.find((t) => t.id === id),
    tasksLoaded: () => true,
    refetchTasks: async () => {
      list.refetched++;
      if (list.afterRefetch) list.tasks = list.afterRefetch;
    },
    refetchActive: () => { activeRefetches++; },
    start: (body) => { log.push(`start ${JSON.stringify(body)}`); const d = deferred<ActiveFocus>(); starts.push(d); return d.promise; },
    stop: (body: StopBody) => { log.push(`stop ${JSON.stringify(body)}`); const d = deferred<{ trackedSeconds: number }>(); stops.push(d); return d.promise; },
    adjust: (body) => { log.push(`adjust ${JSON.stringify(body)}`); return Promise.resolve({ session: null, trackedSeconds: body.totalSeconds }); },
    heartbeat: (body) => { log.push(`heartbeat ${body.sessionId}`); const d = deferred<never>(); beats.push(d); return d.promise; },
    complete: (id) => { log.push(`complete ${id}`); },
    readPaused: () => paused,
    writePaused: (id) => { paused = id; },
    removePaused: () => { paused = null; },
    askSleep: (q) => { log.push(`ask ${(q.sleepEnd - q.sleepStart) / MIN}`); const d = deferred<SleepAnswer>(); questions.push(d); return d.promise; },
  };
  const machine = new FocusMachine(ports);
  const session = (id: string, taskId: string, startedAt = T0) => ({ id, taskId, startedAt: new Date(startedAt).toISOString(), calendarEventId: null });
  return {
    machine, clock, list, log, starts, stops, beats, questions, session,
    get paused() { return paused; },
    set paused(value: string | null) { paused = value; },
    get activeRefetches() { return activeRefetches; },
    state: () => machine.getSnapshot(),
  };
}

/** A rig whose machine runs a confirmed session s1 on task "a" (120 s before it). */
async function running() {
  const r = rig();
  r.machine.enterFocus("a", { startTimer: true });
  r.starts[0].resolve({ session: r.session("s1", "a"), trackedSeconds: 120 });
  await settle();
  r.log.length = 0;
  return r;
}

describe("starting, pausing and stopping", () => {
  it("a start is pending until the service confirms it, then runs from the service's start", async () => {
    const r = rig();
    r.paused = "b";
    r.machine.enterFocus("a", { startTimer: true });
    expect(r.state()).toMatchObject({ focusedTaskId: "a", isOverlayOpen: true, session: { id: PENDING_SESSION }, baseSeconds: 120 });
    expect(r.paused).toBeNull();
    expect(r.log).toEqual(['start {"taskId":"a"}']);
    r.starts[0].resolve({ session: r.session("s1", "a", T0 - 5_000), trackedSeconds: 130 });
    await settle();
    expect(r.state().session).toEqual({ id: "s1", startedAt: T0 - 5_000 });
    r.clock.wall += 10_000;
    expect(r.machine.getElapsedSeconds()).toBe(130 + 15);
  });

  it("a failed start leaves the task focused and paused", async () => {
    const r = rig();
    r.machine.enterFocus("a", { startTimer: true });
    r.starts[0].reject(new Error("down"));
    await settle();
    expect(r.state()).toMatchObject({ focusedTaskId: "a", session: null });
  });

  it("a pause pressed while the start is pending is kept, and its stop goes after the start settles", async () => {
    const r = rig();
    r.machine.enterFocus("a", { startTimer: true });
    r.clock.wall += 2_000;
    r.machine.toggleTimer();
    expect(r.state().session).toBeNull();
    expect(r.paused).toBe("a");
    expect(r.log).toEqual(['start {"taskId":"a"}']);
    r.starts[0].resolve({ session: r.session("s1", "a"), trackedSeconds: 120 });
    await settle();
    expect(r.state().session).toBeNull();
    expect(r.log[1]).toBe(`stop {"sessionId":"s1","endedAt":"${new Date(T0 + 2_000).toISOString()}"}`);
    // The active focus still naming s1 (read before the stop landed) does not bring it back.
    r.machine.activeChanged({ session: r.session("s1", "a"), trackedSeconds: 120 });
    expect(r.state().session).toBeNull();
  });

  it("a pause while a start that then fails is pending sends no stop", async () => {
    const r = rig();
    r.machine.enterFocus("a", { startTimer: true });
    r.machine.toggleTimer();
    r.starts[0].reject(new Error("down"));
    await settle();
    expect(r.log).toEqual(['start {"taskId":"a"}']);
  });

  it("pausing a running session stops it and takes the service's total", async () => {
    const r = await running();
    r.machine.toggleTimer();
    expect(r.log).toEqual(["stop {}"]);
    // No session on the service yet while the stop runs: nothing to follow.
    r.machine.activeChanged({ session: null, trackedSeconds: 0 });
    r.stops[0].resolve({ trackedSeconds: 700 });
    await settle();
    expect(r.state()).toMatchObject({ focusedTaskId: "a", session: null, baseSeconds: 700 });
    r.machine.toggleTimer();
    expect(r.log[1]).toBe('start {"taskId":"a"}');
  });

  it("completing stops first, then marks done once; a second press sends nothing", async () => {
    const r = await running();
    r.machine.completeFocusedTask();
    r.machine.completeFocusedTask();
    expect(r.state()).toMatchObject({ focusedTaskId: null, isOverlayOpen: false, session: null });
    expect(r.log).toEqual(["stop {}"]);
    r.stops[0].reject(new Error("down"));
    await settle();
    expect(r.log).toEqual(["stop {}", "complete a"]);
  });

  it("entering focus on another task without a timer stops the session and stores the paused focus", async () => {
    const r = await running();
    r.machine.enterFocus("b");
    expect(r.log).toEqual(["stop {}"]);
    expect(r.state()).toMatchObject({ focusedTaskId: "b", session: null, baseSeconds: 0, isOverlayOpen: true });
    expect(r.paused).toBe("b");
  });

  it("an adjust that fails puts the session and base back", async () => {
    const r = await running();
    const before = r.state();
    r.clock.wall += 60_000;
    const ports = r.machine as unknown as { ports: FocusPorts };
    ports.ports.adjust = () => Promise.reject(new Error("down"));
    r.machine.adjustTrackedSeconds(5_400);
    expect(r.state()).toMatchObject({ baseSeconds: 5_400, session: { id: "s1", startedAt: T0 + 60_000 } });
    await settle();
    expect(r.state()).toEqual(before);
  });
});

describe("following the service and the task list", () => {
  it("takes over a session running on the service without opening the overlay", () => {
    const r = rig();
    r.paused = "b";
    r.machine.activeChanged({ session: r.session("remote", "a", T0 - MIN), trackedSeconds: 300 });
    expect(r.state()).toMatchObject({ focusedTaskId: "a", isOverlayOpen: false, session: { id: "remote" }, baseSeconds: 300 });
    expect(r.paused).toBeNull();
  });

  it("restores the stored paused focus on the first answer without a session only", () => {
    const r = rig();
    r.paused = "b";
    r.machine.activeChanged({ session: null, trackedSeconds: 0 });
    expect(r.state()).toMatchObject({ focusedTaskId: "b", session: null, isOverlayOpen: false });
    r.machine.dismissFocus();
    r.paused = "a";
    r.machine.activeChanged({ session: null, trackedSeconds: 0 });
    expect(r.state().focusedTaskId).toBeNull();
  });

  it("a session ended elsewhere pauses the task with the list's total", async () => {
    const r = await running();
    r.machine.activeChanged({ session: null, trackedSeconds: 0 });
    expect(r.state()).toMatchObject({ focusedTaskId: "a", session: null, baseSeconds: 120 });
    expect(r.list.refetched).toBe(1);
  });

  it("a task missing from the list ends focus only when the list read again still misses it", async () => {
    const r = rig();
    // This window's list is older than the other device's task; the list read again has it.
    r.list.afterRefetch = [...r.list.tasks, { id: "new-task", status: "planned", trackedSeconds: 30 }];
    r.machine.activeChanged({ session: r.session("remote", "new-task"), trackedSeconds: 30 });
    expect(r.list.refetched).toBe(1);
    await settle();
    expect(r.state()).toMatchObject({ focusedTaskId: "new-task", session: { id: "remote" } });
    expect(r.log).toEqual([]);

    const gone = rig();
    gone.machine.activeChanged({ session: gone.session("remote", "ghost"), trackedSeconds: 0 });
    await settle();
    expect(gone.state()).toMatchObject({ focusedTaskId: null, session: null });
    expect(gone.log).toEqual(["stop {}"]);
  });

  it("a list change that leaves the paused focus as it was makes no new snapshot; one that changes its time does", () => {
    const r = rig();
    r.machine.enterFocus("a");
    const before = r.state();
    let told = 0;
    r.machine.subscribe(() => told++);
    r.list.tasks = [{ id: "a", status: "planned", trackedSeconds: 120 }, { id: "b", status: "done" }];
    r.machine.tasksChanged();
    expect([r.state() === before, told]).toEqual([true, 0]);
    r.list.tasks = [{ id: "a", status: "planned", trackedSeconds: 180 }];
    r.machine.tasksChanged();
    expect([r.state().baseSeconds, told]).toEqual([180, 1]);
  });

  it("a focused task done elsewhere ends focus and stops the session", async () => {
    const r = await running();
    r.list.tasks = [{ id: "a", status: "done", trackedSeconds: 120 }];
    r.machine.tasksChanged();
    expect(r.state()).toMatchObject({ focusedTaskId: null, session: null });
    expect(r.log).toEqual(["stop {}"]);
  });
});

describe("heartbeat and sleep", () => {
  const advance = (r: Awaited<ReturnType<typeof running>>, wallMs: number, monoMs = wallMs) => {
    r.clock.wall += wallMs;
    r.clock.mono += monoMs;
    r.machine.tick();
  };

  it("beats every five minutes of ticks", async () => {
    const r = await running();
    for (let i = 0; i < 10; i++) advance(r, 30_000);
    expect(r.log).toEqual(["heartbeat s1"]);
    for (let i = 0; i < 10; i++) advance(r, 30_000);
    expect(r.log).toEqual(["heartbeat s1", "heartbeat s1"]);
  });

  it.each([
    ["an 11-minute gap of both clocks", 11 * MIN, 11 * MIN, ["heartbeat s1"]],
    ["a 50-minute gap of both clocks (a throttled, awake page)", 50 * MIN, 50 * MIN, ["heartbeat s1"]],
    ["a 50-minute gap of the wall clock alone (a sleep)", 50 * MIN, 0, ["heartbeat s1", "ask 50"]],
    ["a 40-minute sleep within a 60-minute gap", 60 * MIN, 20 * MIN, ["heartbeat s1"]],
  ])("%s", async (_name, wall, mono, expected) => {
    const r = await running();
    advance(r, wall, mono);
    await settle();
    expect(r.log).toEqual(expected);
  });

  it("a heartbeat answered 404 or 409 reads the active focus again", async () => {
    const r = await running();
    advance(r, 11 * MIN);
    r.beats[0].reject(Object.assign(new Error("gone"), { status: 409 }));
    advance(r, 11 * MIN);
    r.beats[1].reject(Object.assign(new Error("down"), { status: 500 }));
    await settle();
    expect(r.activeRefetches).toBe(1);
  });

  it('"Retirer ce temps" stops at the sleep\'s start, then starts at its end; one question at a time', async () => {
    const r = await running();
    advance(r, 20 * MIN);
    r.log.length = 0;
    const wake = r.clock.wall + 50 * MIN;
    advance(r, 50 * MIN, 0);
    advance(r, 50 * MIN, 0);
    await settle();
    expect(r.questions).toHaveLength(1);
    r.questions[0].resolve("remove");
    await settle();
    expect(r.state()).toMatchObject({ session: { id: PENDING_SESSION, startedAt: wake }, baseSeconds: 120 + 20 * 60 });
    const sleepStart = new Date(wake - 50 * MIN).toISOString();
    expect(r.log.filter((l) => l.startsWith("stop") || l.startsWith("start"))).toEqual([`stop {"sessionId":"s1","endedAt":"${sleepStart}"}`]);
    r.stops[0].reject(new Error("down"));
    await settle();
    expect(r.log.at(-1)).toBe(`start {"taskId":"a","startedAt":"${new Date(wake).toISOString()}"}`);
    r.starts[1].reject(new Error("down"));
    await settle();
    expect(r.state().session).toBeNull();
    expect(r.paused).toBe("a");
  });

  it('"Garder ce temps" changes nothing', async () => {
    const r = await running();
    advance(r, 50 * MIN, 0);
    r.questions[0].resolve("keep");
    await settle();
    expect(r.state().session?.id).toBe("s1");
    expect(r.log).toEqual(["heartbeat s1", "ask 50"]);
  });
});
