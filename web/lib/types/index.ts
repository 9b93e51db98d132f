export type { Tag } from "./tag";
export type {
  ExternalSource, ExternalSyncAnswer, ExternalSyncResult, Horizon, Task, TaskCreate, TaskStatus, TaskType, TaskUpdate, UpdatedTask,
} from "./task";
export { OWN_EVENT_SOURCE } from "./calendar-event";
export type { CalendarEvent, CalendarEventParams } from "./calendar-event";
export type { DailyRitual } from "./daily-ritual";
export type { ActiveFocus, AdjustAnswer, FocusSession, HeartbeatAnswer, StartBody, StopAnswer, StopBody } from "./focus-session";
export type { RitualMode, ThemeMode, UserProfile, UserSettings } from "./user-settings";
export type { CalendarSyncResult } from "./calendar-sync";
export type { CalendarConnection } from "./calendar-connection";
export type {
  ExternalItem, ExternalItemChip, ExternalItemDetail, ExternalItemList, ExternalSprint, FilterCondition, ImportItemBody,
  IntegrationConnection, IntegrationProviderId, ProjectMapping, PropertyOption, PropertyRef, PropertyValue,
  PropertyValuePage, SourceConfig, SourceProperty, SourceSearchResult, SourceSettings, StatusPropertyRef,
  UnitPropertyRef, ValueMapping,
} from "./integration";
