import { authDebug, authError } from "./log";
import {
  hasSleptSince,
  isExpiringSoon,
  SESSION_CHECK_INTERVAL_MS,
  SESSION_MAX_CHECK_GAP_MS,
  UNAUTHORIZED_REFRESH_THROTTLE_MS,
} from "./timing";
import type { DesktopSession, RefreshOutcome } from "./types";

export interface RefresherDeps {
  /** Milliseconds since the epoch. */
  now(): number;
  /** The session the window holds right now. */
  current(): DesktopSession | null;
  refreshSession(session: DesktopSession): Promise<RefreshOutcome>;
  /** Store, hold and announce a refreshed session; a rejection leaves the old session in place. */
  onRefreshed(session: DesktopSession): Promise<void>;
  /** The service refused the token for good: sign out locally. */
  onRejected(status: number | null): Promise<void>;
  /** The REST client's one handler slot for 401 answers. */
  setUnauthorizedHandler(handler: (() => void) | null): void;
}

/**
 * Keeps the main window's token from expiring: one refresh at a time, dropped
 * when a sign-out overtook it, and the triggers (a check at once, a 60-s tick
 * that notices hours and sleeps, visibility, the network coming back, and 401
 * answers at most every 30 s).
 */
export class SessionRefresher {
  /** Counts sign-outs; a refresh that started in an older generation changes nothing. */
  generation = 0;
  pendingRefresh: Promise<void> | null = null;
  lastTickAt = 0;
  lastCheckAt = 0;
  lastUnauthorizedRefreshAt = 0;

  constructor(private readonly deps: RefresherDeps) {}

  /** Called by every sign-out before it clears anything. */
  bumpGeneration(): void {
    this.generation += 1;
  }

  refresh(): Promise<void> {
    if (this.pendingRefresh) return this.pendingRefresh;
    const session = this.deps.current();
    if (!session) return Promise.resolve();
    const generation = this.generation;
    const run = (async () => {
      const outcome = await this.deps.refreshSession(session);
      if (generation !== this.generation) return;
      if (outcome.ok) {
        try {
          await this.deps.onRefreshed(outcome.session);
          authDebug("token refreshed", { expiresAt: outcome.session.expiresAt });
        } catch (error) {
          authError("Failed to store refreshed token:", error instanceof Error ? error.message : String(error));
        }
      } else if (outcome.kind === "unauthorized") {
        authDebug("refresh rejected by server, clearing session", { status: outcome.status });
        try {
          await this.deps.onRejected(outcome.status);
        } catch (error) {
          authError("Sign-out after a refused refresh failed:", error instanceof Error ? error.message : String(error));
        }
      } else {
        authDebug("refresh transient failure, keeping session", { status: outcome.status });
      }
    })().finally(() => {
      if (this.pendingRefresh === run) this.pendingRefresh = null;
    });
    this.pendingRefresh = run;
    return run;
  }

  /** Refreshes when the held token expires within the refresh window. */
  check(): void {
    const session = this.deps.current();
    if (!session) return;
    const now = this.deps.now();
    this.lastCheckAt = now;
    if (isExpiringSoon(session.expiresAt, Math.floor(now / 1000))) void this.refresh();
  }

  tick(): void {
    const now = this.deps.now();
    if (hasSleptSince(this.lastTickAt, now) || now - this.lastCheckAt >= SESSION_MAX_CHECK_GAP_MS) this.check();
    this.lastTickAt = now;
  }

  onUnauthorized(): void {
    const now = this.deps.now();
    if (now - this.lastUnauthorizedRefreshAt < UNAUTHORIZED_REFRESH_THROTTLE_MS) return;
    this.lastUnauthorizedRefreshAt = now;
    authDebug("api 401 received, attempting refresh");
    void this.refresh();
  }

  /** Sets up every trigger for the session held now; the returned function removes them. */
  watch(): () => void {
    this.lastTickAt = this.deps.now();
    this.check();
    const interval = setInterval(() => this.tick(), SESSION_CHECK_INTERVAL_MS);
    const onVisibility = () => {
      if (document.visibilityState === "visible") this.check();
    };
    const onOnline = () => this.check();
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("online", onOnline);
    this.deps.setUnauthorizedHandler(() => this.onUnauthorized());
    return () => {
      clearInterval(interval);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("online", onOnline);
      this.deps.setUnauthorizedHandler(null);
    };
  }
}
