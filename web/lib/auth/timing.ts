import type { AuthFailureKind } from "./types";

/** Period of the expiry tick in the main window. */
export const SESSION_CHECK_INTERVAL_MS = 60_000;
/** A tick checks the expiry once this long has passed since the last check. */
export const SESSION_MAX_CHECK_GAP_MS = 3_600_000;
/** A gap between two ticks longer than this means the machine slept. */
export const SLEEP_GAP_MS = 300_000;
/** Refresh when the token expires within this many seconds (6 days). */
export const REFRESH_WINDOW_SECONDS = 518_400;
/** At most one refresh started by a 401 answer in this time. */
export const UNAUTHORIZED_REFRESH_THROTTLE_MS = 30_000;

export function isExpiringSoon(expiresAt: number, nowSeconds: number, window = REFRESH_WINDOW_SECONDS): boolean {
  return expiresAt - nowSeconds < window;
}

export function hasSleptSince(lastTickAt: number, now: number, gap = SLEEP_GAP_MS): boolean {
  return now - lastTickAt > gap;
}

/** 401 and 403 refuse the token for good; anything else may pass. */
export function classifyAuthFailure(status: number): AuthFailureKind {
  return status === 401 || status === 403 ? "unauthorized" : "transient";
}
