import { isValid, parseISO } from "date-fns";

// A day is the user's day: the calendar of the settings' `timezone`, whatever zone the
// machine's clock is set to. This module is the one place where instants become the
// user's days and days become instants again.
//
// Two kinds of values travel through the screens:
// - instants (a task's scheduledDate, a completion, "now"): real moments, compared only
//   through the zone helpers below;
// - calendar days: a `Date` at the machine's local midnight whose year, month and day
//   name the user's day (what the kit's date picker, the day headers and day arithmetic
//   such as `addDays` work on). A calendar day is made here, from an instant seen in the
//   user's zone or from a "yyyy-MM-dd" text, and is turned back into an instant here
//   (`dayStartInZone`), never by reading the machine's clock.

/** The user's zone until the settings have loaded. */
export const DEFAULT_TIME_ZONE = "Europe/Paris";

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 86_400_000;

export type DateInput = string | Date;

// The instants the service writes ("2024-05-03T00:00:00+02:00", "2024-05-03T08:00:00.000Z") are read
// here directly, with date-fns' own checks and arithmetic: lists read thousands of them at once, and
// parseISO's general reading is what costs. Every other form goes to parseISO.
const PLAIN_INSTANT = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2}(?:\.\d{1,3})?)(?:Z|([+-])(\d{2}):(\d{2}))$/;
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function readPlainInstant(text: string): Date | null {
  const match = PLAIN_INSTANT.exec(text);
  if (!match) return null;
  const [, y, mo, d, h, mi, sec, sign, oh, om] = match;
  const year = Number(y);
  const month = Number(mo);
  const day = Number(d);
  const hours = Number(h);
  const minutes = Number(mi);
  const seconds = parseFloat(sec!);
  if (year < 1000) return null;
  const leap = year % 400 === 0 || (year % 4 === 0 && year % 100 !== 0);
  const monthDays = month === 2 && leap ? 29 : MONTH_DAYS[month - 1];
  const timeValid = hours === 24 ? minutes === 0 && seconds === 0 : seconds >= 0 && seconds < 60 && minutes >= 0 && minutes < 60 && hours >= 0 && hours < 25;
  if (monthDays === undefined || day < 1 || day > monthDays || !timeValid || (om !== undefined && Number(om) > 59)) {
    return new Date(Number.NaN);
  }
  const time = hours * 3_600_000 + minutes * 60_000 + seconds * 1000;
  const offset = sign === undefined ? 0 : (sign === "+" ? -1 : 1) * (Number(oh) * 3_600_000 + Number(om) * 60_000);
  return new Date(Date.UTC(year, month - 1, day) + time + offset);
}

/** An instant text read as ISO-8601, or a date as it is; an unreadable text gives an invalid date. */
export function parseInstant(value: DateInput): Date {
  if (typeof value !== "string") return value;
  return readPlainInstant(value) ?? parseISO(value);
}

const pad = (value: number, length = 2) => String(value).padStart(length, "0");

/** The "yyyy-MM-dd" that a date's UTC fields read. */
const utcDayKey = (date: Date) => `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;

// ---- Calendar days -------------------------------------------------------------------

/** The "yyyy-MM-dd" a calendar day names. */
export function dayKey(day: Date): string {
  return `${pad(day.getFullYear(), 4)}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/** The calendar day of a "yyyy-MM-dd" text, or null when it names no real day ("2024-02-30", "soon"). */
export function dayFromKey(key: string | null | undefined): Date | null {
  if (!key || !DAY_KEY.test(key)) return null;
  const day = parseISO(key);
  return isValid(day) && dayKey(day) === key ? day : null;
}

/** The key `days` days after (or before) a "yyyy-MM-dd" key. */
export function addDaysToKey(key: string, days: number): string {
  const [, y, m, d] = DAY_KEY.exec(key) ?? [];
  return utcDayKey(new Date(Date.UTC(Number(y), Number(m) - 1, Number(d) + days)));
}

// ---- Instants seen in a zone ---------------------------------------------------------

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
  const offset = steadyOffset(date.getTime(), zone);
  if (offset !== null) return utcDayKey(new Date(date.getTime() + offset));
  const parts = dayFormatter(zone).formatToParts(date);
  const part = (type: string) => parts.find((p) => p.type === type)?.value ?? "";
  return `${part("year")}-${part("month")}-${part("day")}`;
}

/** The calendar day an instant falls on in the zone, or null when it is unreadable. */
export function dayInZone(value: DateInput, zone: string): Date | null {
  return dayFromKey(dayKeyInZone(value, zone));
}

/** The user's today as a "yyyy-MM-dd" key. */
export function todayKeyInZone(zone: string, now: Date = new Date()): string {
  return dayKeyInZone(now, zone) ?? dayKey(now);
}

/** The user's today as a calendar day. */
export function todayInZone(zone: string, now: Date = new Date()): Date {
  return dayFromKey(todayKeyInZone(zone, now)) as Date;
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

// One formatter per zone for the wall clock, as for the days.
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

/**
 * The zone's wall clock at an instant, as milliseconds of a UTC clock that reads the same:
 * whole days and months between two such values are counted as the zone's calendar does,
 * free of the machine's own clock changes.
 */
export function wallClockInZone(date: Date, zone: string): number {
  const offset = steadyOffset(date.getTime(), zone);
  return offset === null ? readWallClock(date, zone) : date.getTime() + offset;
}

/** The zone's wall clock at an instant, read from the zone's formatter. */
function readWallClock(date: Date, zone: string): number {
  const parts = clockFormatter(zone).formatToParts(date);
  const part = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  const [year, month, day, hour, minute, second] = ["year", "month", "day", "hour", "minute", "second"].map(part);
  return Date.UTC(year, month - 1, day, hour, minute, second, date.getTime() - Math.floor(date.getTime() / 1000) * 1000);
}

// Reading the wall clock through a formatter costs microseconds, and a list of thousands of tasks
// asks for it several times per task. A zone's clock changes lie weeks apart (months, mostly), so an
// offset found equal at both ends of a span of UTC time shorter than that holds for all of it: each
// zone's weeks are read once and the instants within them take that offset. A week with a clock change
// in it is read day by day the same way, and a day with the change in it instant by instant. Years
// before 1900 or after 9999 (where the formatters' own readings have quirks kept as they are) are
// always read.
const WEEK_MS = 7 * DAY_MS;
const steadyWeeks = new Map<string, Map<number, number | null>>();
const steadyDays = new Map<string, Map<number, number | null>>();
const MAX_CACHED_SPANS = 50_000;
const FIRST_CACHED = Date.UTC(1900, 0, 2);
const LAST_CACHED = Date.UTC(9999, 11, 30);

/** The zone's offset over the whole span `index` of `length` ms, or null where it changes within it. */
function spanOffset(cache: Map<string, Map<number, number | null>>, zone: string, index: number, length: number): number | null {
  let spans = cache.get(zone);
  if (!spans) {
    spans = new Map();
    cache.set(zone, spans);
  }
  let offset = spans.get(index);
  if (offset === undefined) {
    const start = index * length;
    const end = start + length - 1000;
    const first = readWallClock(new Date(start), zone) - start;
    offset = readWallClock(new Date(end), zone) - end === first ? first : null;
    if (spans.size >= MAX_CACHED_SPANS) spans.clear();
    spans.set(index, offset);
  }
  return offset;
}

/** The zone's offset in milliseconds over the whole UTC day of the instant, or null where it changes within that day. */
function steadyOffset(at: number, zone: string): number | null {
  if (!(at >= FIRST_CACHED && at <= LAST_CACHED)) return null;
  const week = Math.floor(at / WEEK_MS);
  if (week * WEEK_MS >= FIRST_CACHED && (week + 1) * WEEK_MS <= LAST_CACHED) {
    const offset = spanOffset(steadyWeeks, zone, week, WEEK_MS);
    if (offset !== null) return offset;
  }
  return spanOffset(steadyDays, zone, Math.floor(at / DAY_MS), DAY_MS);
}

/** The zone's offset from UTC at an instant, in minutes (east positive). */
function offsetMinutes(date: Date, zone: string): number {
  const wholeSeconds = Math.floor(date.getTime() / 1000) * 1000;
  return Math.round((wallClockInZone(new Date(wholeSeconds), zone) - wholeSeconds) / 60_000);
}

/** An instant written in the zone as "yyyy-MM-dd'T'HH:mm:ssXXX" (the offset "Z" when it is 0). */
function formatZonedInstant(date: Date, zone: string): string {
  const wall = new Date(wallClockInZone(date, zone));
  const offset = offsetMinutes(date, zone);
  const zoneText = offset === 0 ? "Z" : `${offset < 0 ? "-" : "+"}${pad(Math.floor(Math.abs(offset) / 60))}:${pad(Math.abs(offset) % 60)}`;
  return (
    `${utcDayKey(wall)}T${pad(wall.getUTCHours())}:${pad(wall.getUTCMinutes())}:${pad(wall.getUTCSeconds())}${zoneText}`
  );
}

function readDayKey(day: DateInput): string | null {
  if (typeof day !== "string") return isValid(day) ? dayKey(day) : null;
  return dayFromKey(day) ? day : null;
}

/**
 * The first instant of a day in the zone. Usually its 00:00; where the zone's clock skips
 * midnight (a clock change at 00:00), the first minute that exists.
 */
export function dayStartInstant(day: DateInput, zone: string): Date | null {
  const key = readDayKey(day);
  if (!key) return null;
  const [, y, m, d] = DAY_KEY.exec(key) as RegExpExecArray;
  const midnightUtc = Date.UTC(Number(y), Number(m) - 1, Number(d));
  // The offset before and after the guess: either is right unless a clock change lies between.
  const first = offsetMinutes(new Date(midnightUtc), zone);
  const second = offsetMinutes(new Date(midnightUtc - first * 60_000), zone);
  const candidates = [midnightUtc - first * 60_000, midnightUtc - second * 60_000].sort((a, b) => a - b);
  for (const at of candidates) {
    if (dayKeyInZone(new Date(at), zone) === key) return new Date(at);
  }
  return new Date(candidates[candidates.length - 1]);
}

/**
 * The start of a day in the user's zone, written in that zone as "yyyy-MM-dd'T'HH:mm:ssXXX"
 * ("2024-05-03T00:00:00+02:00" for 3 May in Paris): what a task dropped on, picked or added
 * on a day gets as its scheduledDate, on every machine. The day is a calendar day or a
 * "yyyy-MM-dd" text; anything else gives an empty text.
 */
export function dayStartInZone(day: DateInput, zone: string): string {
  const start = dayStartInstant(day, zone);
  return start ? formatZonedInstant(start, zone) : "";
}

/** Whether both instants fall on the same "yyyy-MM-dd" seen in the zone; an unreadable instant matches no day. */
export function isSameDayInZone(a: DateInput, b: DateInput, zone: string): boolean {
  const dayA = dayKeyInZone(a, zone);
  return dayA !== null && dayA === dayKeyInZone(b, zone);
}

/** Whether a's "yyyy-MM-dd" in the zone sorts before b's; false when either is unreadable. */
export function isBeforeDayInZone(a: DateInput, b: DateInput, zone: string): boolean {
  const dayA = dayKeyInZone(a, zone);
  const dayB = dayKeyInZone(b, zone);
  return dayA !== null && dayB !== null && dayA < dayB;
}

/** Whether an instant falls, in the zone, on the calendar day given. */
export function isOnDayInZone(instant: DateInput, day: Date, zone: string): boolean {
  return dayKeyInZone(instant, zone) === dayKey(day);
}

/** Whether an instant falls, in the zone, on a day before the calendar day given. */
export function isBeforeCalendarDayInZone(instant: DateInput, day: Date, zone: string): boolean {
  const key = dayKeyInZone(instant, zone);
  return key !== null && key < dayKey(day);
}

// ---- Whole units on the zone's calendar ----------------------------------------------

/** A wall-clock value moved by whole months, the day of the month clamped to a shorter month's last day. */
function addWallMonths(wall: number, months: number): number {
  const date = new Date(wall);
  const target = new Date(wall);
  target.setUTCDate(1);
  target.setUTCMonth(date.getUTCMonth() + months);
  const lastDay = new Date(Date.UTC(target.getUTCFullYear(), target.getUTCMonth() + 1, 0)).getUTCDate();
  target.setUTCDate(Math.min(date.getUTCDate(), lastDay));
  return target.getTime();
}

/** Whole days from `earlier` to `later` on the zone's wall clock, truncated toward zero (negative when later is before). */
export function wholeDaysInZone(earlier: Date, later: Date, zone: string): number {
  const a = wallClockInZone(earlier, zone);
  const b = wallClockInZone(later, zone);
  return Math.trunc((b - a) / DAY_MS) || 0;
}

/** Whole calendar months from `earlier` to `later` in the zone, truncated toward zero. */
export function wholeMonthsInZone(earlier: Date, later: Date, zone: string): number {
  const a = wallClockInZone(earlier, zone);
  const b = wallClockInZone(later, zone);
  const [from, to, sign] = a <= b ? [a, b, 1] : [b, a, -1];
  const f = new Date(from);
  const t = new Date(to);
  let months = (t.getUTCFullYear() - f.getUTCFullYear()) * 12 + t.getUTCMonth() - f.getUTCMonth();
  while (months > 0 && addWallMonths(from, months) > to) months -= 1;
  return sign * months || 0;
}

/** Whole calendar years from `earlier` to `later` in the zone, truncated toward zero. */
export function wholeYearsInZone(earlier: Date, later: Date, zone: string): number {
  return Math.trunc(wholeMonthsInZone(earlier, later, zone) / 12) || 0;
}

/** The calendar day `months` months after a calendar day, the day of the month clamped to a shorter month's last day. */
export function addMonthsToDay(day: Date, months: number): Date {
  const wall = addWallMonths(Date.UTC(day.getFullYear(), day.getMonth(), day.getDate()), months);
  return dayFromKey(utcDayKey(new Date(wall))) as Date;
}

/** The instant at which the zone's wall clock reads the given wall-clock value (the later one across a clock change). */
function instantOfWallClock(wall: number, zone: string): Date {
  const guess = wall - offsetMinutes(new Date(wall), zone) * 60_000;
  return new Date(wall - offsetMinutes(new Date(guess), zone) * 60_000);
}

/**
 * An instant moved by whole days or calendar months on the zone's wall clock: 3 days after
 * 09:00 is 09:00 three days later in the zone, and a month keeps the day of the month,
 * clamped to a shorter month's last day.
 */
export function shiftInZone(instant: Date, unit: "days" | "months", amount: number, zone: string): Date {
  const wall = wallClockInZone(instant, zone);
  return instantOfWallClock(unit === "days" ? wall + amount * DAY_MS : addWallMonths(wall, amount), zone);
}

/** Whether a calendar day is the user's today in the zone. */
export function isTodayInZone(day: Date, zone: string, now: Date = new Date()): boolean {
  return isValid(day) && dayKey(day) === todayKeyInZone(zone, now);
}
