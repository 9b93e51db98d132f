// Days and instants as the service reads them from the pages. A "yyyy-MM-dd" day is a
// calendar day of the user's time zone (the settings' `timezone`); an instant is an
// ISO-8601 text.

const DAY_MS = 86_400_000;

/** A "yyyy-MM-dd" text of a real calendar day as [year, month, day]; null otherwise. */
export function parseDay(text: string): [number, number, number] | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const check = new Date(Date.UTC(year, month - 1, day));
  const real = check.getUTCFullYear() === year && check.getUTCMonth() === month - 1 && check.getUTCDate() === day;
  return real ? [year, month, day] : null;
}

const ISO_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?$/;
/** An instant that says which zone it is written in: what the service accepts in a write. */
const ZONED_INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/;

/** How far the zone's wall clock is ahead of UTC at an instant, in milliseconds. */
function zoneOffsetMs(instant: number, zone: string): number {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit",
    hour: "2-digit", minute: "2-digit", second: "2-digit",
  }).formatToParts(new Date(instant));
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value);
  const wall = Date.UTC(part("year"), part("month") - 1, part("day"), part("hour"), part("minute"), part("second"));
  return wall - Math.floor(instant / 1000) * 1000;
}

/** The instant at which the zone's calendar day starts; the second guess settles a change of offset. */
export function startOfZoneDay(year: number, month: number, day: number, zone: string): number {
  const wallMidnight = Date.UTC(year, month - 1, day);
  const first = wallMidnight - zoneOffsetMs(wallMidnight, zone);
  return wallMidnight - zoneOffsetMs(first, zone);
}

/** The "yyyy-MM-dd" of an instant seen in the zone. */
export function zoneDayOf(instant: number, zone: string): string {
  const wall = new Date(instant + zoneOffsetMs(instant, zone));
  return wall.toISOString().slice(0, 10);
}

/** The first instant of a "yyyy-MM-dd" day in the zone, `offsetDays` days later. */
export function zoneDayStart(day: string, zone: string, offsetDays = 0): number {
  const parsed = parseDay(day);
  if (!parsed) throw new RangeError(`Not a day: ${day}`);
  const [year, month, date] = parsed;
  return startOfZoneDay(year, month, date + offsetDays, zone);
}

/** The start of today in the zone, `offsetDays` days later. */
export function todayStart(zone: string, now = Date.now(), offsetDays = 0): number {
  return zoneDayStart(zoneDayOf(now, zone), zone, offsetDays);
}

/**
 * A range bound: an instant, or a "yyyy-MM-dd" day read in the user's zone (its first
 * moment for a start, its last for an end). Null when the text is neither.
 */
export function rangeBound(text: string, edge: "start" | "end", zone: string): number | null {
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) {
    const day = parseDay(text);
    if (!day) return null;
    const [year, month, date] = day;
    return edge === "start" ? startOfZoneDay(year, month, date, zone) : startOfZoneDay(year, month, date + 1, zone) - 1;
  }
  if (!ISO_INSTANT.test(text)) return null;
  const instant = Date.parse(text);
  return Number.isNaN(instant) ? null : instant;
}

/** An instant text with its zone designator, as milliseconds; null for anything else. */
export function parseZonedInstant(value: unknown): number | null {
  if (typeof value !== "string" || !ZONED_INSTANT.test(value)) return null;
  const instant = Date.parse(value);
  return Number.isNaN(instant) ? null : instant;
}

/**
 * A scheduled day as the pages send it: an instant (also a zone day start such as
 * "2024-05-03T00:00:00+02:00") or a "yyyy-MM-dd" day, which means the start of that day in
 * the user's zone. Stored as an ISO instant in UTC; null when the text is neither.
 */
export function scheduledInstant(value: unknown, zone: string): string | null {
  if (typeof value === "string" && parseDay(value)) return new Date(zoneDayStart(value, zone)).toISOString();
  const instant = parseZonedInstant(value);
  return instant === null ? null : new Date(instant).toISOString();
}

export { DAY_MS };
