import { addDays, addMinutes, differenceInCalendarDays, isValid, parseISO } from "date-fns";

import { COMPACT_EVENT_MINUTES, DEFAULT_DURATION_MINUTES, SLOT_HEIGHT_PX, SNAP_MINUTES } from "@/lib/calendar/timeline-constants";
import { addDaysToKey, dayFromKey, dayKey, dayKeyInZone, dayStartInstant } from "@/lib/dates/day";
import type { ActiveFocus, CalendarEvent } from "@/lib/types";

// What the timeline grid shows and sends, apart from the grid library itself: the shown
// range, the entries built from the events, the time under the pointer and the bodies of
// a move.
//
// The grid's columns are the user's days (the zone passed in) and its hours are the
// machine's clock. The grid library knows only the machine's calendar, so a moment is
// drawn in the column of the day it falls on in the user's zone, at the hour the machine's
// clock reads then: "grid time" below is that drawing position, a machine-local date and
// time whose date is the user's day. Where the two zones agree, grid time is the instant.

/** Colour of a task's event when the task has no tag, and of the drop preview without one. */
export const TASK_EVENT_COLOR = "#E17C4F";
/** Colour of an event of its own without a colour. */
export const EVENT_COLOR = "#9ca3af";
export const PREVIEW_ID = "drag-preview";

export interface TimelineRange {
  rangeStart: string;
  rangeEnd: string;
}

/**
 * From the start of the user's day to the end of the user's day `numDays` − 1 days later (the
 * last millisecond before the next day starts in the zone), as UTC texts.
 */
export function timelineRange(day: Date, numDays: number, zone: string): TimelineRange {
  const first = dayKey(day);
  const start = dayStartInstant(first, zone) as Date;
  const next = dayStartInstant(addDaysToKey(first, Math.max(1, numDays)), zone) as Date;
  return { rangeStart: start.toISOString(), rangeEnd: new Date(next.getTime() - 1).toISOString() };
}

/** Where the grid draws an instant: in the column of its user day, at the machine's wall-clock time. */
export function toGridTime(instant: Date, zone: string): Date {
  const day = dayFromKey(dayKeyInZone(instant, zone));
  if (!day) return instant;
  return addDays(instant, differenceInCalendarDays(day, instant));
}

/** The instant a grid position stands for: the moment of its column's user day at which the machine's clock reads its time. */
export function fromGridTime(grid: Date, zone: string): Date {
  const column = dayKey(grid);
  for (const shift of [0, -1, 1]) {
    const candidate = addDays(grid, shift);
    if (dayKeyInZone(candidate, zone) === column) return candidate;
  }
  return grid;
}

/** The UTC "yyyy-MM-dd" of an all-day event's stored instant: the day it was written for. */
function storedDay(value: string): string | null {
  const instant = parseISO(value);
  return isValid(instant) ? dayKeyInZone(instant, "UTC") : null;
}

/**
 * The days of an all-day event as the grid wants them: "yyyy-MM-dd" texts, the end exclusive
 * and always after the start. All-day events are stored as midnights in UTC, so their day is
 * read there; read as instants they would fall a day early west of Greenwich.
 */
export function allDaySpan(event: Pick<CalendarEvent, "startTime" | "endTime">): { start: string; end: string } | null {
  const start = storedDay(event.startTime);
  if (!start) return null;
  const end = storedDay(event.endTime);
  const nextDay = addDaysToKey(start, 1);
  return { start, end: end && end > start ? end : nextDay };
}

export interface TimelineDropPreview {
  taskId: string;
  title: string;
  duration: number;
  startTime: Date;
  endTime: Date;
  tagColor: string | null;
}

export interface EntryProps {
  event: CalendarEvent | null;
  eventColor: string;
  isPastEvent: boolean;
  isPreview?: boolean;
}

export interface TimelineEntry {
  id: string;
  title: string;
  start: Date | string;
  end: Date | string;
  allDay: boolean;
  editable: boolean;
  extendedProps: EntryProps;
}

/** The colour an event is drawn in. */
export function eventColor(event: Pick<CalendarEvent, "taskId" | "task" | "color">): string {
  if (event.taskId) return event.task?.tag?.color || TASK_EVENT_COLOR;
  return event.color || EVENT_COLOR;
}

/**
 * The grid's entries, in the service's order, then the drop preview while a drag hovers (the
 * preview is already in grid time). A timed entry starts at the grid time of its start and
 * keeps its length, so one that crosses the user's midnight is not stretched.
 */
export function buildTimelineEntries(
  events: readonly CalendarEvent[],
  preview: TimelineDropPreview | null,
  zone: string,
  now = new Date(),
): TimelineEntry[] {
  const entries: TimelineEntry[] = [];
  for (const event of events) {
    const allDay = event.isAllDay ?? false;
    const endInstant = parseISO(event.endTime);
    const props: EntryProps = {
      event,
      eventColor: eventColor(event),
      isPastEvent: isValid(endInstant) && endInstant.getTime() < now.getTime(),
    };
    const base = { id: event.id, title: event.title, allDay, editable: event.isTimeTracking !== true, extendedProps: props };
    if (allDay) {
      const span = allDaySpan(event);
      if (span) entries.push({ ...base, start: span.start, end: span.end });
    } else {
      const start = parseISO(event.startTime);
      if (isValid(start)) {
        const end = isValid(endInstant) ? endInstant : addMinutes(start, DEFAULT_DURATION_MINUTES);
        const gridStart = toGridTime(start, zone);
        entries.push({ ...base, start: gridStart, end: new Date(gridStart.getTime() + (end.getTime() - start.getTime())) });
      }
    }
  }
  if (preview) {
    entries.push({
      id: PREVIEW_ID,
      title: preview.title,
      start: preview.startTime,
      end: preview.endTime,
      allDay: false,
      editable: false,
      extendedProps: { event: null, eventColor: preview.tagColor ?? TASK_EVENT_COLOR, isPastEvent: false, isPreview: true },
    });
  }
  return entries;
}

// ---- Time at a point ---------------------------------------------------------------

export interface GridGeometry {
  /** The viewport top of the first slot (the grid body's top, less its scroll). */
  slotsTop: number;
  /** Each day column's viewport extent and its "yyyy-MM-dd". */
  columns: readonly { left: number; right: number; date: string }[];
  /** The drawn height of a slot, when the grid stretched its rows to fill a tall host. */
  slotHeight?: number;
}

/**
 * The grid time under a pointer: the day of the column holding x (the current day when only one
 * day is shown or no column is there), at the wall-clock minute below the first slot, snapped
 * to the grid's step. Wall-clock minutes keep a day with a clock change right: 47 minutes
 * below 06:00 is 06:45 on every day. `fromGridTime` gives the instant it stands for.
 */
export function timeAtPoint(
  x: number,
  y: number,
  geometry: GridGeometry,
  options: { currentDay: Date; numDays: number; startHour: number; slotInterval: number },
): Date {
  let day = options.currentDay;
  if (options.numDays > 1) {
    const column = geometry.columns.find((c) => x >= c.left && x < c.right);
    day = dayFromKey(column?.date) ?? day;
  }
  const slotHeight = geometry.slotHeight && geometry.slotHeight > 0 ? geometry.slotHeight : SLOT_HEIGHT_PX;
  const minutesFromTop = ((y - geometry.slotsTop) / slotHeight) * options.slotInterval;
  const minuteOfDay = Math.floor(options.startHour * 60 + minutesFromTop);
  const snapped = Math.round(minuteOfDay / SNAP_MINUTES) * SNAP_MINUTES;
  // The column's date with the machine's wall-clock minute: a grid position, not yet an instant.
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, snapped);
}

// ---- Moves and resizes -------------------------------------------------------------

export interface MovedEntry {
  id: string;
  start: Date;
  end: Date | null;
  allDay: boolean;
}

export interface EventMove {
  id: string;
  startTime: string;
  endTime: string;
  isAllDay: boolean;
}

/**
 * The update of an entry moved on the grid, from its grid times. In the all-day row the grid
 * reports the column's midnight: that day is sent as a stored all-day day, with an end at
 * least a day later. A timed entry starts at the instant its new place stands for and keeps
 * the length it is drawn with; one without an end keeps the default length.
 */
export function eventMove(entry: MovedEntry, zone: string): EventMove {
  if (entry.allDay) {
    const startDay = dayKey(entry.start);
    const endDay = entry.end && dayKey(entry.end) > startDay ? dayKey(entry.end) : addDaysToKey(startDay, 1);
    return { id: entry.id, startTime: `${startDay}T00:00:00.000Z`, endTime: `${endDay}T00:00:00.000Z`, isAllDay: true };
  }
  const start = fromGridTime(entry.start, zone);
  const length = entry.end ? entry.end.getTime() - entry.start.getTime() : DEFAULT_DURATION_MINUTES * 60_000;
  return { id: entry.id, startTime: start.toISOString(), endTime: new Date(start.getTime() + length).toISOString(), isAllDay: false };
}

// ---- Drawing -----------------------------------------------------------------------

export interface EntryLook {
  done: boolean;
  outside: boolean;
  tracking: boolean;
  running: boolean;
  compact: boolean;
}

/** How an entry is drawn. */
export function entryLook(event: CalendarEvent, start: Date, end: Date | null, active: ActiveFocus | null | undefined): EntryLook {
  const tracking = event.isTimeTracking === true;
  const minutes = end ? (end.getTime() - start.getTime()) / 60_000 : DEFAULT_DURATION_MINUTES;
  return {
    done: event.isCompleted === true || event.task?.status === "done",
    outside: Boolean(event.source) && event.source !== "quorvel",
    tracking,
    running: tracking && Boolean(active?.session?.calendarEventId) && active?.session?.calendarEventId === event.id,
    compact: minutes < COMPACT_EVENT_MINUTES,
  };
}
