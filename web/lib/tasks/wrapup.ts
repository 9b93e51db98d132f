import { addDays, differenceInCalendarDays, format } from "date-fns";
import { dayFromKey, dayKey, dayKeyInZone, isOnDayInZone, parseInstant, todayInZone } from "@/lib/dates/day";
import type { CalendarEvent, RitualMode, Task } from "@/lib/types";
import { plannedMinutes } from "./card-labels";

// The daily wrap-up's rules over one day D, a calendar day of the user (the zone passed
// in): which day it is, what was planned and finished, what rolls over, and the texts of
// its numbers.

/**
 * The user's day named by the `date` parameter ("yyyy-MM-dd"), or null when it is absent
 * or not a real day ("2024-02-30", "tomorrow").
 */
export function parseWrapupDate(value: string | null | undefined): Date | null {
  return dayFromKey(value);
}

/** D from the user's today (a calendar day): the parameter's day, else yesterday in "morning" mode and today otherwise. */
export function wrapupDayFrom(param: string | null | undefined, mode: RitualMode | undefined, today: Date): Date {
  return parseWrapupDate(param) ?? (mode === "morning" ? addDays(today, -1) : today);
}

/** D at an instant: the parameter's day, else the user's yesterday in "morning" mode and the user's today otherwise. */
export function wrapupDay(param: string | null | undefined, mode: RitualMode | undefined, zone: string, now = new Date()): Date {
  return wrapupDayFrom(param, mode, todayInZone(zone, now));
}

/** N from the user's today (a calendar day): tomorrow in "evening" mode, else today. */
export function nextPlanningDayFrom(mode: RitualMode | undefined, today: Date): Date {
  return mode === "evening" ? addDays(today, 1) : today;
}

/** N at an instant: the planning that follows the wrap-up, the user's tomorrow in "evening" mode, else the user's today. */
export function nextPlanningDay(mode: RitualMode | undefined, zone: string, now = new Date()): Date {
  return nextPlanningDayFrom(mode, todayInZone(zone, now));
}

/** "today", "yesterday" or D as "MMM d", today being the user's. */
export function dayWord(day: Date, zone: string, now = new Date()): string {
  const diff = differenceInCalendarDays(day, todayInZone(zone, now));
  if (diff === 0) return "today";
  if (diff === -1) return "yesterday";
  return format(day, "MMM d");
}

/** The day word of a question: "today", "yesterday" or "on MMM d". */
export function dayWordOn(day: Date, zone: string, now = new Date()): string {
  const word = dayWord(day, zone, now);
  return word === "today" || word === "yesterday" ? word : `on ${word}`;
}

const onDay = (value: string | null | undefined, day: Date, zone: string) => !!value && isOnDayInZone(value, day, zone);
const onOrBefore = (value: string | null | undefined, day: Date, zone: string) => {
  const key = value ? dayKeyInZone(value, zone) : null;
  return key !== null && key <= dayKey(day);
};

/** Tasks done on D, earliest completion first. */
export function completedOnDay(tasks: readonly Task[], day: Date, zone: string): Task[] {
  return tasks
    .filter((t) => t.status === "done" && onDay(t.completedAt, day, zone))
    .sort((a, b) => parseInstant(a.completedAt!).getTime() - parseInstant(b.completedAt!).getTime());
}

/** Open tasks of D or earlier, series occurrences of earlier days left out; most rolled over first, then by day. */
export function remainingOnDay(tasks: readonly Task[], day: Date, zone: string): Task[] {
  return tasks
    .filter((t) => t.status !== "done" && onOrBefore(t.scheduledDate, day, zone) && (!t.seriesId || onDay(t.scheduledDate, day, zone)))
    .map((task, index) => ({ task, index }))
    .sort(
      (a, b) =>
        (b.task.rollupCount ?? 0) - (a.task.rollupCount ?? 0) ||
        parseInstant(a.task.scheduledDate!).getTime() - parseInstant(b.task.scheduledDate!).getTime() ||
        a.index - b.index,
    )
    .map(({ task }) => task);
}

/** The ids "Continue to summary" rolls over: open, scheduled on D or before, not in a series; list order. */
export function rolloverIds(tasks: readonly Task[], day: Date, zone: string): string[] {
  return tasks.filter((t) => t.status !== "done" && !t.seriesId && onOrBefore(t.scheduledDate, day, zone)).map((t) => t.id);
}

export type RatioTone = "green" | "orange" | "yellow";

export interface TotalTime {
  planned: number;
  finished: number;
  scale: number;
  /** Share of the width, 0 to 1. */
  finishedAt: number;
  plannedAt: number | null;
  tone: RatioTone;
  /** Where the labels are centred, in percent of the width; the planned one only when shown. */
  finishedLabelAt: number;
  plannedLabelAt: number | null;
}

export function totalTime(tasks: readonly Task[], day: Date, zone: string): TotalTime {
  const planned = tasks.filter((t) => onDay(t.scheduledDate, day, zone)).reduce((sum, t) => sum + plannedMinutes(t), 0);
  const finished = tasks
    .filter((t) => t.status === "done" && onDay(t.completedAt, day, zone))
    .reduce((sum, t) => sum + plannedMinutes(t), 0);
  const scale = Math.max(planned, finished, 60);
  const ratio = planned > 0 ? finished / planned : 0;
  const finishedAt = finished / scale;
  const plannedAt = planned > 0 ? planned / scale : null;
  const finishedLabelAt = Math.min(90, Math.max(5, finishedAt * 100));
  const plannedLabel = plannedAt === null ? null : plannedAt * 100;
  return {
    planned,
    finished,
    scale,
    finishedAt,
    plannedAt,
    tone: ratio >= 0.66 ? "green" : ratio >= 0.33 ? "orange" : "yellow",
    finishedLabelAt,
    plannedLabelAt: plannedLabel !== null && Math.abs(plannedLabel - finishedLabelAt) > 10 ? Math.min(95, plannedLabel) : null,
  };
}

/** "0 hr", "45 min", "2 hr", "1h 30m". */
export function formatBarMinutes(minutes: number): string {
  if (minutes === 0) return "0 hr";
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours} hr` : `${hours}h ${rest}m`;
}

/** "2h", "2h 5min", "45min". */
export function formatLoggedMinutes(minutes: number): string {
  if (minutes < 60) return `${minutes}min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours}h` : `${hours}h ${rest}min`;
}

/** Rich text with nothing typed in it ("", "<p></p>", "<p><br></p>") counts as no notes. */
export function isEmptyNotes(html: string | null | undefined): boolean {
  if (!html) return true;
  return html.replace(/<br\s*\/?>/gi, "").replace(/<p>\s*<\/p>/gi, "").replace(/&nbsp;/g, "").trim() === "";
}

/** The notes as sent: the text, or null when empty. */
export function notesToSend(html: string): string | null {
  return isEmptyNotes(html) ? null : html;
}

/** Whether "Done" has something to save: the notes differ from the record's (absent counts as empty). */
export function notesChanged(html: string, stored: string | null | undefined): boolean {
  const empty = isEmptyNotes(html);
  const storedEmpty = isEmptyNotes(stored);
  if (empty || storedEmpty) return empty !== storedEmpty;
  return html !== stored;
}

export interface HighlightTimes {
  /** The events' lengths in whole minutes, summed; null without events. */
  loggedMinutes: number | null;
  /** "09:00 → 14:45" from the earliest start to the latest end, else the duration as "0h 30min", else null. */
  footer: string | null;
}

export function highlightTimes(task: Pick<Task, "duration"> & { calendarEvents?: CalendarEvent[] }): HighlightTimes {
  const events = task.calendarEvents ?? [];
  if (events.length === 0) {
    const minutes = task.duration;
    return { loggedMinutes: null, footer: minutes ? `${Math.floor(minutes / 60)}h ${minutes % 60}min` : null };
  }
  const ms = (value: string) => parseInstant(value).getTime();
  const logged = events.reduce((sum, e) => sum + Math.round((ms(e.endTime) - ms(e.startTime)) / 60_000), 0);
  const start = Math.min(...events.map((e) => ms(e.startTime)));
  const end = Math.max(...events.map((e) => ms(e.endTime)));
  return { loggedMinutes: logged, footer: `${format(start, "HH:mm")} → ${format(end, "HH:mm")}` };
}
