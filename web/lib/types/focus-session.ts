import type { ExternalSyncResult } from "./task";

export interface FocusSession {
  id: string;
  taskId: string;
  startedAt: string;
  /** The calendar event that logs the session. */
  calendarEventId: string | null;
}

/** The running focus session, if any. */
export interface ActiveFocus {
  session: FocusSession | null;
  /** The focused task's seconds tracked before the running session. */
  trackedSeconds: number;
}

// The focus-session requests and their answers.
export interface StartBody {
  taskId: string;
  startedAt?: string;
}
export type StopBody = Record<string, never> | { sessionId: string; endedAt: string };
export interface StopAnswer {
  trackedSeconds: number;
  externalSync?: ExternalSyncResult;
}
export interface AdjustAnswer {
  session?: FocusSession | null;
  trackedSeconds: number;
  externalSync?: ExternalSyncResult;
}
export interface HeartbeatAnswer {
  session: FocusSession | null;
  trackedSeconds: number;
  calendarExtended?: boolean;
}
