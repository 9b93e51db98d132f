/** Answer of POST /api/calendar-sync. */
export interface CalendarSyncResult {
  hasAuthErrors: boolean;
  /** `status` "auth_error" marks a connection whose authorisation expired. */
  results: { status: string; connectionName: string }[];
  syncedCount: number;
  totalCount: number;
}
