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
