// The service's records, in the shapes the pages read.

export type TaskStatus = "backlog" | "planned" | "done";
export type DeadlineType =
  | "next_3_days" | "next_week" | "next_month" | "next_quarter" | "next_year" | "no_date";

export interface Tag {
  id: string;
  name: string;
  color: string;
  isPersonal: boolean;
  isDefault: boolean;
  parentId: string | null;
}

export interface TaskRecord {
  id: string;
  userId: string;
  title: string;
  description: string | null;
  status: TaskStatus;
  type: "normal" | "highlight";
  scheduledDate: string | null;
  deadlineType: DeadlineType | null;
  deadlineSetAt: string | null;
  duration: number;
  tagId: string | null;
  createdAt: string;
  updatedAt: string;
  completedAt: string | null;
  trackedSeconds: number;
  rollupCount: number;
  seriesId: string | null;
  externalSource: "jira" | "notion" | null;
  externalKey: string | null;
  externalUrl: string | null;
  externalConfigId: string | null;
  externalSyncError: string | null;
}

export interface CalendarEventRecord {
  id: string;
  userId: string;
  title: string;
  description: string | null;
  startTime: string;
  endTime: string;
  isAllDay: boolean;
  taskId: string | null;
  /** The event's id in the outside calendar; null for the program's own. */
  externalId: string | null;
  externalRecurringId: string | null;
  /** "quorvel" for the program's own events, else the outside calendar's provider. */
  source: string;
  color: string | null;
  isTimeTracking: boolean;
  isCompleted: boolean;
  /**
   * The calendar connection an imported event was read from; absent or null for the program's own.
   * The event belongs to that calendar: it is not listed while the calendar is off, and goes with it.
   */
  calendarConnectionId?: string | null;
}

/** One calendar of a connected Google account. */
export interface CalendarConnectionRecord {
  id: string;
  userId: string;
  /** The calendar's name. */
  name: string;
  provider: string;
  /** The provider's id of the calendar. */
  calendarId: string;
  /** Its events are imported. */
  isActive: boolean;
  /** Receives the user's scheduled tasks; at most one per user. */
  isExportTarget: boolean;
  /** The authorisation expired: syncs fail until the account is connected again. */
  needsReauth: boolean;
}

export interface DailyRitualRecord {
  userId: string;
  /** "yyyy-MM-dd". */
  date: string;
  highlightId: string | null;
  timeline: string[];
  notes: string | null;
  wrapupCompletedAt: string | null;
}

/**
 * Tasks made from a recurring calendar event, one per occurrence. The occurrences are the
 * user's events with the series' `externalRecurringId`; with the scope "following" only
 * those from `fromStartTime` on.
 */
export interface TaskSeriesRecord {
  id: string;
  userId: string;
  externalRecurringId: string;
  scope: "following" | "all";
  /** The start of the event the series was made from; occurrences before it are not part of a "following" series. */
  fromStartTime: string;
  createdAt: string;
}

export interface FocusSessionRecord {
  id: string;
  userId: string;
  taskId: string;
  startedAt: string;
  calendarEventId: string | null;
  /** Null while the session runs. */
  endedAt: string | null;
}

export interface UserSettings {
  themeMode: "light" | "dark" | "system";
  timezone: string;
  ritualMode: "separate" | "morning" | "evening";
  calendarViewEnabled: boolean;
  calendarDaysVisible: 1 | 3 | 5 | 7;
  autoMoveEventsOnComplete: boolean;
  exportPersonalEventsAsPrivate: boolean;
  focusCalendarLogEnabled: boolean;
  focusCalendarExportEnabled: boolean;
  hasCompletedOnboarding: boolean;
}

export interface User {
  id: string;
  email: string;
  name: string;
  image: string | null;
  /** scrypt hash "salt:hash" in hex; null for accounts that only sign in with Google. */
  passwordHash: string | null;
  emailVerified: boolean;
}

export const DEFAULT_SETTINGS: UserSettings = {
  themeMode: "system",
  timezone: "Europe/Paris",
  ritualMode: "separate",
  calendarViewEnabled: true,
  calendarDaysVisible: 3,
  autoMoveEventsOnComplete: false,
  exportPersonalEventsAsPrivate: false,
  focusCalendarLogEnabled: false,
  focusCalendarExportEnabled: false,
  hasCompletedOnboarding: false,
};
