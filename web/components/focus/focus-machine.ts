// The focus timer as a state machine with its outside world behind ports: the service's
// focus-session requests, the task list, the stored paused focus, the clocks and the sleep
// question. The provider feeds it the service's answers and the user's actions and draws
// its snapshot; the tests drive it with fakes of the ports.
import type { ActiveFocus, AdjustAnswer, HeartbeatAnswer, StartBody, StopAnswer, StopBody, TaskStatus } from "@/lib/types";

/** The id of a session that was asked for and not yet confirmed by the service. */
export const PENDING_SESSION = "pending";

export const TICK_MS = 30_000;
export const HEARTBEAT_MS = 300_000;
/** A tick this late means the page was not ticking (a suspend, or a throttled hidden view). */
export const LATE_TICK_MS = 600_000;
/** Wall-clock time beyond the monotonic clock's that counts as a sleep of the machine. */
export const SLEEP_MS = 2_700_000;

export interface FocusTimerSession {
  id: string;
  /** Milliseconds since the epoch. */
  startedAt: number;
}

export interface FocusSnapshot {
  focusedTaskId: string | null;
  isOverlayOpen: boolean;
  session: FocusTimerSession | null;
  /** Seconds tracked on the focused task before the current session. */
  baseSeconds: number;
}

/** What the machine needs of a task of the list. */
export interface FocusTask {
  id: string;
  status: TaskStatus | "";
  trackedSeconds?: number;
}

export interface SleepQuestion {
  /** Milliseconds since the epoch. */
  sleepStart: number;
  sleepEnd: number;
  taskId: string | null;
}

export type SleepAnswer = "keep" | "remove" | null;

export interface FocusPorts {
  /** The wall clock (Date.now). */
  now(): number;
  /** A clock that does not run while the machine sleeps (performance.now). */
  monotonic(): number;
  /** The task of the list, or undefined when the list has none with that id. */
  findTask(id: string): FocusTask | undefined;
  /** Whether the task list has been read at all. */
  tasksLoaded(): boolean;
  /** Reads the task list again; settles once the new list is in. */
  refetchTasks(): Promise<unknown>;
  refetchActive(): void;
  // The requests reject on failure, having said so to the user themselves.
  start(body: StartBody): Promise<ActiveFocus>;
  stop(body: StopBody): Promise<StopAnswer>;
  adjust(body: { taskId: string; totalSeconds: number }): Promise<AdjustAnswer>;
  heartbeat(body: { sessionId: string }): Promise<HeartbeatAnswer>;
  /** Marks the task done; settles when the write has ended either way. */
  complete(taskId: string): Promise<unknown> | void;
  readPaused(): string | null;
  writePaused(taskId: string): void;
  removePaused(): void;
  askSleep(question: SleepQuestion): Promise<SleepAnswer>;
}

const iso = (ms: number) => new Date(ms).toISOString();
const noop = () => {};

function statusOf(error: unknown): number | null {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === "number" ? status : null;
}

export class FocusMachine {
  private snapshot: FocusSnapshot = { focusedTaskId: null, isOverlayOpen: false, session: null, baseSeconds: 0 };
  private readonly listeners = new Set<() => void>();

  private startSeq = 0;
  // The session id the latest start got (null when it failed), once it settles.
  private pendingStart: Promise<string | null> = Promise.resolve(null);
  private startsRunning = 0;
  private stopsRunning = 0;
  // Sessions this page ended or gave up: an answer still naming one is late, not news.
  private readonly ended = new Set<string>();
  private seenActive = false;
  private verifyingTask: string | null = null;
  private completing = new Set<string>();

  private lastTickWall = 0;
  private lastTickMono = 0;
  private lastHeartbeat = 0;
  private sleepOpen = false;

  constructor(private readonly ports: FocusPorts) {}

  // ---- the store side ------------------------------------------------------------

  getSnapshot = (): FocusSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(changes: Partial<FocusSnapshot>) {
    // Nothing new, no new snapshot: every task card on screen reads it and draws again for one.
    const current = this.snapshot as unknown as Record<string, unknown>;
    if (Object.entries(changes).every(([key, value]) => current[key] === value)) return;
    this.snapshot = { ...this.snapshot, ...changes };
    for (const listener of this.listeners) listener();
  }

  getElapsedSeconds = (): number => {
    const { session, baseSeconds } = this.snapshot;
    if (!session) return Math.max(0, baseSeconds);
    return Math.max(0, baseSeconds + (this.ports.now() - session.startedAt) / 1000);
  };

  private trackedOf(taskId: string): number {
    const seconds = this.ports.findTask(taskId)?.trackedSeconds;
    return typeof seconds === "number" ? seconds : 0;
  }

  private resetTickClock() {
    this.lastTickWall = this.ports.now();
    this.lastTickMono = this.ports.monotonic();
  }

  // ---- requests ------------------------------------------------------------------

  private startOn(taskId: string, startedAt?: number): void {
    this.ports.removePaused();
    this.resetTickClock();
    const at = startedAt ?? this.ports.now();
    this.set({
      focusedTaskId: taskId,
      session: { id: PENDING_SESSION, startedAt: at },
      baseSeconds: startedAt === undefined ? this.trackedOf(taskId) : this.snapshot.baseSeconds,
    });
    this.sendStart(taskId, startedAt === undefined ? { taskId } : { taskId, startedAt: iso(at) }, false);
  }

  /** Sends a start for the pending session; `pausedOnFailure` keeps the task as stored paused focus. */
  private sendStart(taskId: string, body: StartBody, pausedOnFailure: boolean) {
    const seq = ++this.startSeq;
    this.startsRunning++;
    const request = this.ports.start(body);
    const current = () => this.startSeq === seq && this.snapshot.session?.id === PENDING_SESSION;
    this.pendingStart = request.then(
      (answer) => {
        const session = answer.session;
        if (!session) return null;
        if (current() && this.snapshot.focusedTaskId === taskId) {
          this.lastHeartbeat = this.ports.now();
          this.resetTickClock();
          this.set({ session: { id: session.id, startedAt: Date.parse(session.startedAt) }, baseSeconds: answer.trackedSeconds });
        } else {
          // Paused, dismissed or replaced while pending: this session must not come back.
          this.ended.add(session.id);
        }
        return session.id;
      },
      () => {
        if (current()) {
          this.set({ session: null });
          if (pausedOnFailure && this.snapshot.focusedTaskId) this.ports.writePaused(this.snapshot.focusedTaskId);
        }
        return null;
      },
    );
    void this.pendingStart.finally(() => this.startsRunning--);
  }

  /**
   * Stops the current session. A pending one is stopped once its start has settled, by its
   * own id and at the moment it was let go of, so a later start is never the one ended.
   */
  private stopSession(session: FocusTimerSession): Promise<StopAnswer | null> {
    this.stopsRunning++;
    let request: Promise<StopAnswer | null>;
    if (session.id === PENDING_SESSION) {
      const endedAt = iso(this.ports.now());
      request = this.pendingStart.then((id) => (id ? this.ports.stop({ sessionId: id, endedAt }) : null));
    } else {
      this.ended.add(session.id);
      request = this.ports.stop({});
    }
    const settled = request.finally(() => this.stopsRunning--);
    settled.catch(noop);
    return settled;
  }

  // ---- the user's actions -----------------------------------------------------------

  enterFocus = (taskId: string, options: { startTimer?: boolean } = {}): void => {
    if (options.startTimer) {
      const previous = this.snapshot.session;
      if (previous && previous.id !== PENDING_SESSION) this.ended.add(previous.id);
      this.startOn(taskId);
    } else if (taskId !== this.snapshot.focusedTaskId) {
      const session = this.snapshot.session;
      if (session) {
        this.set({ session: null });
        void this.stopSession(session);
      }
      this.set({ focusedTaskId: taskId, baseSeconds: this.trackedOf(taskId) });
      this.ports.writePaused(taskId);
    }
    this.set({ isOverlayOpen: true });
  };

  toggleTimer = (): void => {
    const { session, focusedTaskId } = this.snapshot;
    if (session && focusedTaskId) {
      this.set({ session: null });
      this.ports.writePaused(focusedTaskId);
      this.stopSession(session).then(
        (answer) => {
          if (answer && this.snapshot.focusedTaskId === focusedTaskId && !this.snapshot.session) {
            this.set({ baseSeconds: answer.trackedSeconds });
          }
        },
        noop,
      );
    } else if (focusedTaskId) {
      this.startOn(focusedTaskId);
    }
  };

  completeFocusedTask = (): void => {
    const { session, focusedTaskId } = this.snapshot;
    if (!focusedTaskId || this.completing.has(focusedTaskId)) return;
    this.completing.add(focusedTaskId);
    const done = () => {
      void Promise.resolve(this.ports.complete(focusedTaskId))
        .catch(noop)
        .finally(() => this.completing.delete(focusedTaskId));
    };
    if (session) {
      this.set({ session: null });
      this.stopSession(session).then(done, done);
    } else {
      done();
    }
    this.ports.removePaused();
    this.set({ focusedTaskId: null, isOverlayOpen: false });
  };

  dismissFocus = (): void => {
    const { session } = this.snapshot;
    if (session) {
      this.set({ session: null });
      void this.stopSession(session);
    }
    this.ports.removePaused();
    this.set({ focusedTaskId: null, isOverlayOpen: false });
  };

  openOverlay = (): void => {
    if (this.snapshot.focusedTaskId) this.set({ isOverlayOpen: true });
  };

  exitOverlay = (): void => {
    this.set({ isOverlayOpen: false });
  };

  adjustTrackedSeconds = (totalSeconds: number): void => {
    const { focusedTaskId, session, baseSeconds } = this.snapshot;
    if (!focusedTaskId) return;
    this.set({
      session: session ? { ...session, startedAt: this.ports.now() } : null,
      baseSeconds: totalSeconds,
    });
    this.ports.adjust({ taskId: focusedTaskId, totalSeconds }).then(
      (answer) => {
        if (this.snapshot.focusedTaskId !== focusedTaskId) return;
        const next = answer.session;
        this.set({
          session: next && this.snapshot.session ? { id: next.id, startedAt: Date.parse(next.startedAt) } : this.snapshot.session,
          baseSeconds: answer.trackedSeconds,
        });
      },
      () => {
        if (this.snapshot.focusedTaskId === focusedTaskId) this.set({ session, baseSeconds });
      },
    );
  };

  // ---- following the service and the task list ---------------------------------------

  activeChanged = (answer: ActiveFocus): void => {
    const first = !this.seenActive;
    this.seenActive = true;
    const local = this.snapshot.session;
    const remote = answer.session;
    if (remote) {
      if (local?.id === PENDING_SESSION || local?.id === remote.id || this.ended.has(remote.id)) return;
      this.ports.removePaused();
      this.lastHeartbeat = this.ports.now();
      this.resetTickClock();
      this.set({
        focusedTaskId: remote.taskId,
        session: { id: remote.id, startedAt: Date.parse(remote.startedAt) },
        baseSeconds: answer.trackedSeconds,
      });
      this.tasksChanged();
      return;
    }
    if (local && local.id !== PENDING_SESSION && this.startsRunning === 0 && this.stopsRunning === 0) {
      // Ended elsewhere. The answer carries no task, so the list's total counts once it is read again.
      const taskId = this.snapshot.focusedTaskId;
      const listed = taskId ? this.ports.findTask(taskId)?.trackedSeconds : undefined;
      this.set({ session: null, baseSeconds: Math.max(answer.trackedSeconds, listed ?? 0) });
      void this.ports.refetchTasks().catch(noop);
      return;
    }
    if (first && !local && !this.snapshot.focusedTaskId) {
      const paused = this.ports.readPaused();
      if (paused) {
        this.set({ focusedTaskId: paused, baseSeconds: this.trackedOf(paused), isOverlayOpen: false });
        this.tasksChanged();
      }
    }
  };

  tasksChanged = (): void => {
    const id = this.snapshot.focusedTaskId;
    if (!id || !this.ports.tasksLoaded()) return;
    const task = this.ports.findTask(id);
    if (task && task.status !== "done") {
      const seconds = task.trackedSeconds;
      if (!this.snapshot.session && typeof seconds === "number") this.set({ baseSeconds: seconds });
      return;
    }
    if (task) {
      this.endFocus();
      return;
    }
    // Missing: this window's list may be older than the session (another device made the
    // task). Only a list read afresh that still misses it ends the focus.
    if (this.verifyingTask === id) return;
    this.verifyingTask = id;
    this.ports.refetchTasks().then(noop, noop).finally(() => {
      if (this.verifyingTask !== id) return;
      this.verifyingTask = null;
      const again = this.ports.findTask(id);
      if (this.snapshot.focusedTaskId === id && (!again || again.status === "done")) this.endFocus();
    });
  };

  private endFocus() {
    const session = this.snapshot.session;
    if (session) void this.stopSession(session);
    this.ports.removePaused();
    this.set({ session: null, focusedTaskId: null, isOverlayOpen: false });
  }

  // ---- heartbeat and sleep --------------------------------------------------------------

  /** The network came back: the next tick sends a heartbeat whatever the time. */
  networkBack = (): void => {
    this.lastHeartbeat = 0;
    this.tick();
  };

  tick = (): void => {
    const session = this.snapshot.session;
    if (!session || session.id === PENDING_SESSION) return;
    const wall = this.ports.now();
    const mono = this.ports.monotonic();
    const gap = wall - this.lastTickWall;
    const asleep = gap - (mono - this.lastTickMono);
    this.lastTickWall = wall;
    this.lastTickMono = mono;
    if (gap > LATE_TICK_MS) {
      this.sendHeartbeat(session.id, wall);
      // Only wall-clock time that the monotonic clock did not see was a sleep; a page
      // whose timers were throttled while the machine was awake ran for real.
      if (asleep > SLEEP_MS) void this.askSleep(session, wall - asleep, wall);
      return;
    }
    if (wall - this.lastHeartbeat >= HEARTBEAT_MS) this.sendHeartbeat(session.id, wall);
  };

  private sendHeartbeat(sessionId: string, now: number) {
    this.lastHeartbeat = now;
    this.ports.heartbeat({ sessionId }).catch((error: unknown) => {
      const status = statusOf(error);
      if (status === 404 || status === 409) this.ports.refetchActive();
    });
  }

  private async askSleep(session: FocusTimerSession, sleepStart: number, sleepEnd: number) {
    if (this.sleepOpen) return;
    this.sleepOpen = true;
    let answer: SleepAnswer = null;
    try {
      answer = await this.ports.askSleep({ sleepStart, sleepEnd, taskId: this.snapshot.focusedTaskId });
    } finally {
      this.sleepOpen = false;
    }
    const taskId = this.snapshot.focusedTaskId;
    if (answer !== "remove" || this.snapshot.session?.id !== session.id || !taskId) return;
    this.ended.add(session.id);
    this.set({
      baseSeconds: this.snapshot.baseSeconds + Math.max(0, (sleepStart - session.startedAt) / 1000),
      session: { id: PENDING_SESSION, startedAt: sleepEnd },
    });
    this.stopsRunning++;
    const restart = () => {
      this.stopsRunning--;
      if (this.snapshot.session?.id !== PENDING_SESSION || this.snapshot.focusedTaskId !== taskId) return;
      this.sendStart(taskId, { taskId, startedAt: iso(sleepEnd) }, true);
    };
    this.ports.stop({ sessionId: session.id, endedAt: iso(sleepStart) }).then(restart, restart);
  }
}
