export type { Tag } from "./tag";
export type {
  ExternalSource, ExternalSyncResult, Horizon, Task, TaskCreate, TaskStatus, TaskType, TaskUpdate, UpdatedTask,
} from "./task";
export { OWN_EVENT_SOURCE } from "./calendar-event";
export type { CalendarEvent, CalendarEventParams } from "./calendar-event";
export type { DailyRitual } from "./daily-ritual";
export type { ActiveFocus, FocusSession } from "./focus-session";
export type { RitualMode, ThemeMode, UserProfile, UserSettings } from "./user-settings";
export type { CalendarSyncResult } from "./calendar-sync";
export type { CalendarConnection } from "./calendar-connection";
