import { format, isValid, parseISO, startOfDay } from "date-fns";

// Two clocks meet here and are kept apart on purpose:
// - the user's time zone (the settings' `timezone`) decides which day a task belongs
//   to on the kanban, in the day lists, the wrap-up and the timeline;
// - the machine's own calendar decides "today", the day of a highlight or a daily
//   ritual, the backlog's horizons and the card labels.

/** The user's zone until the settings have loaded. */
export const DEFAULT_TIME_ZONE = "Europe/Paris";

const DAY_PATTERN = "yyyy-MM-dd";

export type DateInput = string | Date;

/** An instant text read as ISO-8601, or a date as it is; an unreadable text gives an invalid date. */
export function parseInstant(value: DateInput): Date {
  return typeof value === "string" ? parseISO(value) : value;
}

/** The machine-local "yyyy-MM-dd" of a date. */
export function localDay(date: DateInput): string {
  return format(parseInstant(date), DAY_PATTERN);
}

// One formatter per zone: building one is what costs, and the boards ask for thousands of days at once.
const dayFormatters = new Map<string, Intl.DateTimeFormat>();

function dayFormatter(zone: string): Intl.DateTimeFormat {
  let formatter = dayFormatters.get(zone);
  if (!formatter) {
    // "en-CA" writes a date as yyyy-MM-dd.
    formatter = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" });
    dayFormatters.set(zone, formatter);
  }
  return formatter;
}

/** The "yyyy-MM-dd" of an instant seen in the zone, or null when it is unreadable. */
export function dayKeyInZone(value: DateInput, zone: string): string | null {
  const date = parseInstant(value);
  if (!isValid(date)) return null;
  const parts = dayFormatter(zone).formatToParts(date);
  const part = (type: string) => parts.find((p) => p.type === type)?.value ?? "";
  return `${part("year")}-${part("month")}-${part("day")}`;
}

/** Whether the browser knows the IANA zone name. */
export function isKnownTimeZone(zone: string): boolean {
  try {
    dayFormatter(zone);
    return true;
  } catch {
    return false;
  }
}

function dayInZone(value: DateInput, zone: string): string | null {
  return dayKeyInZone(value, zone);
}

// One formatter per zone for the wall clock, as for the days: a drop writes its day in the
// user's zone, and building the formatter is most of what that costs.
const clockFormatters = new Map<string, Intl.DateTimeFormat>();

function clockFormatter(zone: string): Intl.DateTimeFormat {
  let formatter = clockFormatters.get(zone);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, hourCycle: "h23", year: "numeric", month: "2-digit", day: "2-digit",
      hour: "2-digit", minute: "2-digit", second: "2-digit",
    });
    clockFormatters.set(zone, formatter);
  }
  return formatter;
}

const pad = (value: number, length = 2) => String(value).padStart(length, "0");

/** An instant written in the zone as "yyyy-MM-dd'T'HH:mm:ssXXX" (the offset "Z" when it is 0). */
function formatZonedInstant(date: Date, zone: string): string {
  const parts = clockFormatter(zone).formatToParts(date);
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  const [year, month, day, hour, minute, second] = ["year", "month", "day", "hour", "minute", "second"].map(part);
  // The wall clock read as if it were UTC, against the instant itself: the zone's offset.
  const wholeSeconds = Math.floor(date.getTime() / 1000) * 1000;
  const offset = Math.round((Date.UTC(year, month - 1, day, hour, minute, second) - wholeSeconds) / 60_000);
  const zoneText = offset === 0 ? "Z" : `${offset < 0 ? "-" : "+"}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
  return `${pad(year, 4)}-${pad(month)}-${pad(day)}T${pad(hour)}:${pad(minute)}:${pad(second)}${zoneText}`;
}

/**
 * The machine-local midnight that starts the date's day, written in the user's zone
 * ("yyyy-MM-dd'T'HH:mm:ssXXX"): what a task dropped on a day gets as its scheduledDate.
 */
export function dayStartInZone(date: DateInput, zone: string): string {
  return formatZonedInstant(startOfDay(parseInstant(date)), zone);
}

/** Whether both fall on the same "yyyy-MM-dd" seen in the zone; an unreadable instant matches no day. */
export function isSameDayInZone(a: DateInput, b: DateInput, zone: string): boolean {
  const dayA = dayInZone(a, zone);
  return dayA !== null && dayA === dayInZone(b, zone);
}

/** Whether a's "yyyy-MM-dd" in the zone sorts before b's; false when either is unreadable. */
export function isBeforeDayInZone(a: DateInput, b: DateInput, zone: string): boolean {
  const dayA = dayInZone(a, zone);
  const dayB = dayInZone(b, zone);
  return dayA !== null && dayB !== null && dayA < dayB;
}
