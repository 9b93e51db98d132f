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
