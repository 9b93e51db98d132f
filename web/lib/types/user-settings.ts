export type ThemeMode = "light" | "dark" | "system";
export type RitualMode = "separate" | "morning" | "evening";

/** One object per user; any field may be missing and each reader applies its own default. */
export interface UserSettings {
  themeMode?: ThemeMode;
  /** IANA zone name of the user's day. */
  timezone?: string;
  ritualMode?: RitualMode;
  /** The multi-day calendar and the daily tasks panel are shown. */
  calendarViewEnabled?: boolean;
  calendarDaysVisible?: 1 | 3 | 5 | 7;
  /** A completed task's calendar event is moved to end now. */
  autoMoveEventsOnComplete?: boolean;
  /** Events of personal-context tasks are exported as private. */
  exportPersonalEventsAsPrivate?: boolean;
  /** Focus sessions are logged as calendar events. */
  focusCalendarLogEnabled?: boolean;
  /** Those events are also exported. */
  focusCalendarExportEnabled?: boolean;
  hasCompletedOnboarding?: boolean;
}

export interface UserProfile {
  /** "google" for a Google sign-in account; anything else is e-mail and password. */
  authMethod: string;
}
