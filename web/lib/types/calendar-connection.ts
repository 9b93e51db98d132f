/** One calendar of a connected Google account, as GET /api/calendar-connections answers it. */
export interface CalendarConnection {
  id: string;
  /** The calendar's name. */
  name: string;
  /** The calendar's provider, shown as text. */
  provider: string;
  /** The provider's id of the calendar. */
  calendarId: string;
  /** Its events are imported into the timeline. */
  isActive: boolean;
  /** It receives the user's scheduled tasks. */
  isExportTarget: boolean;
  /** The authorisation expired. */
  needsReauth: boolean;
}
