// The user's days the day rules are checked on: 00:30 and 23:30 of a day in zones east and west
// of every machine zone of the runs (make test-web runs the suite under UTC, Los Angeles and
// Kiritimati), with half-hour and 45-minute offsets and clock changes in both hemispheres.

export interface UserDayCase {
  name: string;
  zone: string;
  /** The user's day, "yyyy-MM-dd". */
  day: string;
  /** The zone's offset at the day's 00:30 and at its 23:30. */
  startOffset: string;
  endOffset: string;
  /** The day before, as a card writes it. */
  dayBefore: string;
}

const userDay = (name: string, zone: string, day: string, startOffset: string, endOffset: string, dayBefore: string): UserDayCase =>
  ({ name, zone, day, startOffset, endOffset, dayBefore });

export const USER_DAYS: readonly UserDayCase[] = [
  userDay("a day ahead of UTC", "Pacific/Kiritimati", "2026-12-17", "+14:00", "+14:00", "Dec 16"),
  userDay("ten hours behind UTC", "Pacific/Honolulu", "2026-12-16", "-10:00", "-10:00", "Dec 15"),
  userDay("half an hour off", "Asia/Kolkata", "2026-12-17", "+05:30", "+05:30", "Dec 16"),
  userDay("three quarters off", "Asia/Kathmandu", "2026-12-17", "+05:45", "+05:45", "Dec 16"),
  userDay("three quarters off, past the date line", "Pacific/Chatham", "2026-12-17", "+13:45", "+13:45", "Dec 16"),
  userDay("Paris moving its clocks forward", "Europe/Paris", "2026-03-29", "+01:00", "+02:00", "Mar 28"),
  userDay("Los Angeles moving its clocks forward", "America/Los_Angeles", "2026-03-08", "-08:00", "-07:00", "Mar 7"),
  userDay("Sydney moving its clocks back", "Australia/Sydney", "2026-04-05", "+11:00", "+10:00", "Apr 4"),
  userDay("Chatham moving its clocks back", "Pacific/Chatham", "2026-04-05", "+13:45", "+12:45", "Apr 4"),
];
