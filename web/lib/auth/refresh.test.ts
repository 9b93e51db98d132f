import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SessionRefresher, type RefresherDeps } from "./refresh";
import type { DesktopSession, RefreshOutcome } from "./types";

const T0 = Date.parse("2026-03-02T09:00:00Z");
const user = { id: "u1", email: "a@b.c", name: "A", image: null };
const sessionExpiringIn = (seconds: number, token = "tok-old"): DesktopSession =>
  ({ user, token, expiresAt: Math.floor(T0 / 1000) + seconds });

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** A refresher over a held session, with every effect recorded. */
function setup(session: DesktopSession | null, answer: () => Promise<RefreshOutcome> | RefreshOutcome) {
  let held = session;
  let handler: (() => void) | null = null;
  const deps = {
    now: () => Date.now(),
    current: () => held,
    refreshSession: vi.fn(async (_s: DesktopSession) => answer()),
    onRefreshed: vi.fn(async (next: DesktopSession) => { held = next; }),
    onRejected: vi.fn(async (_status: number | null) => { held = null; }),
    setUnauthorizedHandler: vi.fn((h: (() => void) | null) => { handler = h; }),
  } satisfies RefresherDeps;
  const refresher = new SessionRefresher(deps);
  return { refresher, deps, held: () => held, unauthorized: () => handler?.() };
}

const ok = (expiresIn: number): RefreshOutcome => ({ ok: true, session: sessionExpiringIn(expiresIn, "tok-new") });

/** Lets pending promise callbacks run under fake timers. */
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers({ now: T0 });
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the expiry window", () => {
  it.each([
    [518_400, 0],
    [518_399, 1],
    [-60, 1],
  ])("a token expiring in %i s is refreshed %i time(s) when the watch starts", async (expiresIn, calls) => {
    const { refresher, deps } = setup(sessionExpiringIn(expiresIn), () => ok(30 * 86400));
    const stop = refresher.watch();
    await settle();
    expect(deps.refreshSession).toHaveBeenCalledTimes(calls);
    stop();
  });
});

describe("the 60-s tick", () => {
  // Expiring in exactly the window at T0: not refreshed then, but any later check refreshes.
  const boundary = () => sessionExpiringIn(518_400);

  it.each([
    [300, 0],
    [301, 1],
  ])("after a gap of %i s between two ticks, refreshes %i time(s)", async (gapSeconds, calls) => {
    const { refresher, deps } = setup(boundary(), () => ok(30 * 86400));
    const stop = refresher.watch();
    // The machine sleeps: the clock moves on, no interval fires until it wakes.
    vi.setSystemTime(T0 + (gapSeconds - 60) * 1000);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(Date.now()).toBe(T0 + gapSeconds * 1000);
    expect(deps.refreshSession).toHaveBeenCalledTimes(calls);
    stop();
  });

  it("checks again once an hour has passed since the last check", async () => {
    const { refresher, deps } = setup(boundary(), () => ok(30 * 86400));
    const stop = refresher.watch();
    await vi.advanceTimersByTimeAsync(59 * 60_000);
    expect(deps.refreshSession).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(deps.refreshSession).toHaveBeenCalledTimes(1);
    stop();
  });

  it("checks when the page becomes visible and when the network returns, until stopped", async () => {
    const { refresher, deps } = setup(boundary(), () => ({ ok: false, kind: "transient", status: 500 }));
    const stop = refresher.watch();
    vi.setSystemTime(T0 + 1000);
    window.dispatchEvent(new Event("online"));
    await settle();
    expect(deps.refreshSession).toHaveBeenCalledTimes(1);

    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    await settle();
    expect(deps.refreshSession).toHaveBeenCalledTimes(1);
    Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
    await settle();
    expect(deps.refreshSession).toHaveBeenCalledTimes(2);

    stop();
    expect(deps.setUnauthorizedHandler).toHaveBeenLastCalledWith(null);
    window.dispatchEvent(new Event("online"));
    document.dispatchEvent(new Event("visibilitychange"));
    await vi.advanceTimersByTimeAsync(2 * 3600_000);
    expect(deps.refreshSession).toHaveBeenCalledTimes(2);
  });
});

describe("401 answers", () => {
  it("start at most one refresh per 30 s, whatever the expiry", async () => {
    const t = setup(sessionExpiringIn(30 * 86400), () => ok(30 * 86400));
    const stop = t.refresher.watch();
    await settle();
    expect(t.deps.refreshSession).not.toHaveBeenCalled();

    t.unauthorized();
    await settle();
    await vi.advanceTimersByTimeAsync(10_000);
    t.unauthorized();
    await settle();
    expect(t.deps.refreshSession).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(21_000);
    t.unauthorized();
    await settle();
    expect(t.deps.refreshSession).toHaveBeenCalledTimes(2);
    stop();
  });
});

describe("one refresh at a time", () => {
  it("joins triggers that arrive while a refresh runs, and runs again once it settled", async () => {
    const answer = deferred<RefreshOutcome>();
    const t = setup(sessionExpiringIn(60), () => answer.promise);
    const first = t.refresher.refresh();
    expect(t.refresher.refresh()).toBe(first);
    t.unauthorized(); // not registered yet: nothing
    t.refresher.check();
    expect(t.deps.refreshSession).toHaveBeenCalledTimes(1);
    answer.resolve({ ok: false, kind: "transient", status: null });
    await first;
    expect(t.refresher.pendingRefresh).toBeNull();
    void t.refresher.refresh();
    expect(t.deps.refreshSession).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["ok", ok(30 * 86400)],
    ["refused", { ok: false, kind: "unauthorized", status: 401 } as RefreshOutcome],
  ])("drops an outcome (%s) that a sign-out overtook", async (_name, outcome) => {
    const answer = deferred<RefreshOutcome>();
    const t = setup(sessionExpiringIn(60), () => answer.promise);
    const running = t.refresher.refresh();
    t.refresher.bumpGeneration();
    answer.resolve(outcome);
    await running;
    expect(t.deps.onRefreshed).not.toHaveBeenCalled();
    expect(t.deps.onRejected).not.toHaveBeenCalled();
  });
});

describe("what an outcome does", () => {
  it.each([
    ["ok", ok(30 * 86400), "refreshed"],
    ["401", { ok: false, kind: "unauthorized", status: 401 } as RefreshOutcome, "rejected"],
    ["403", { ok: false, kind: "unauthorized", status: 403 } as RefreshOutcome, "rejected"],
    ["500", { ok: false, kind: "transient", status: 500 } as RefreshOutcome, "kept"],
    ["malformed 2xx", { ok: false, kind: "transient", status: 200 } as RefreshOutcome, "kept"],
    ["no answer", { ok: false, kind: "transient", status: null } as RefreshOutcome, "kept"],
  ])("%s: session %s", async (_name, outcome, effect) => {
    const t = setup(sessionExpiringIn(60), () => outcome);
    await t.refresher.refresh();
    expect(t.deps.onRefreshed).toHaveBeenCalledTimes(effect === "refreshed" ? 1 : 0);
    expect(t.deps.onRejected).toHaveBeenCalledTimes(effect === "rejected" ? 1 : 0);
    if (effect === "refreshed") expect(t.held()?.token).toBe("tok-new");
    if (effect === "kept") expect(t.held()?.token).toBe("tok-old");
    if (effect === "rejected") expect(t.deps.onRejected).toHaveBeenCalledWith((outcome as { status: number }).status);
  });

  it("keeps the old session when storing the new token fails, and tries again on the next trigger", async () => {
    const t = setup(sessionExpiringIn(60), () => ok(30 * 86400));
    t.deps.onRefreshed.mockRejectedValueOnce("keychain locked");
    await t.refresher.refresh();
    expect(t.held()?.token).toBe("tok-old");
    await t.refresher.refresh();
    expect(t.held()?.token).toBe("tok-new");
  });
});
