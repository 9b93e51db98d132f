import { addDays, differenceInCalendarDays, format } from "date-fns";
import { dayKeyInZone, parseInstant, todayInZone } from "@/lib/dates/day";
import type { Task } from "@/lib/types";
import { effectiveMinutes } from "./card-labels";
import { isPlainTask } from "./rules";

// Which tasks each day of the boards shows. A task belongs to a day when its
// scheduledDate (its completedAt once done) falls on that day in the user's zone;
// the open plain tasks of earlier days are pulled into today.

/** One day of tasks as a column shows it. */
export interface DayColumnData {
  /** The user's day, as a calendar day. */
  date: Date;
  /** "Monday". */
  dayName: string;
  /** The day of the month, no leading zero. */
  dayNumber: string;
  isToday: boolean;
  /** Open tasks first, then done ones. */
  tasks: Task[];
}

/** The tasks grouped by the zone day they belong to, built once per (tasks, zone). */
export interface TaskDayIndex {
  zone: string;
  /** Members of each zone day, in the task list's order. */
  byDay: Map<string, Task[]>;
  /** Open plain tasks with a day, with that day, in the task list's order. */
  plainOpen: { day: string; task: Task }[];
}

const isDone = (task: Task) => task.status === "done";

// What a task's day and planned instant come to, kept per task object. A task object is
// never changed in place (every write, optimistic or fetched, makes a new one, and the
// query cache keeps the objects of unchanged tasks), so after a write the boards group the
// whole list again at the price of one look-up per unchanged task: reading instants and
// days in a zone is what grouping thousands of tasks costs.
const zoneDays = new WeakMap<Task, { zone: string; day: string | null }>();
const scheduledTimes = new WeakMap<Task, number>();

function readZoneDay(task: Task, zone: string): string | null {
  if (isDone(task)) return task.completedAt ? dayKeyInZone(task.completedAt, zone) : null;
  return task.scheduledDate ? dayKeyInZone(task.scheduledDate, zone) : null;
}

/** The zone day a task belongs to: its completion day once done, else its planned day; null for none. */
export function taskZoneDay(task: Task, zone: string): string | null {
  const known = zoneDays.get(task);
  if (known?.zone === zone) return known.day;
  const day = readZoneDay(task, zone);
  zoneDays.set(task, { zone, day });
  return day;
}

export function indexTasksByDay(tasks: readonly Task[], zone: string): TaskDayIndex {
  const byDay = new Map<string, Task[]>();
  const plainOpen: TaskDayIndex["plainOpen"] = [];
  for (const task of tasks) {
    const day = taskZoneDay(task, zone);
    if (day === null) continue;
    const members = byDay.get(day);
    if (members) members.push(task);
    else byDay.set(day, [task]);
    if (!isDone(task) && isPlainTask(task)) plainOpen.push({ day, task });
  }
  return { zone, byDay, plainOpen };
}

function scheduledTime(task: Task): number {
  let time = scheduledTimes.get(task);
  if (time === undefined) {
    time = task.scheduledDate ? parseInstant(task.scheduledDate).getTime() : Number.POSITIVE_INFINITY;
    if (Number.isNaN(time)) time = Number.POSITIVE_INFINITY;
    scheduledTimes.set(task, time);
  }
  return time;
}

export type ColumnOrder = "board" | "day-list";

/**
 * Open tasks by scheduledDate, earliest first (ties keep the list's order), then done
 * tasks in the list's order; the day list puts the highlight first.
 */
export function orderColumnTasks(tasks: readonly Task[], order: ColumnOrder = "board"): Task[] {
  const open = tasks.filter((task) => !isDone(task));
  const done = tasks.filter(isDone);
  open.sort((a, b) => scheduledTime(a) - scheduledTime(b));
  const ordered = [...open, ...done];
  if (order === "day-list") {
    const highlight = ordered.findIndex((task) => task.type === "highlight");
    if (highlight > 0) ordered.unshift(...ordered.splice(highlight, 1));
  }
  return ordered;
}

/** The tasks one column shows: the day's members and, on today, also the open plain tasks of earlier days. */
export function columnTasks(index: TaskDayIndex, day: string, isToday: boolean, order: ColumnOrder = "board"): Task[] {
  const members = index.byDay.get(day) ?? [];
  if (!isToday) return orderColumnTasks(members, order);
  const overdue = index.plainOpen.filter((entry) => entry.day < day).map((entry) => entry.task);
  return orderColumnTasks(overdue.length ? [...overdue, ...members] : members, order);
}

/** Whether two lists hold the same task objects in the same order. */
export function sameTasks(a: readonly Task[], b: readonly Task[]): boolean {
  return a.length === b.length && a.every((task, i) => task === b[i]);
}

/** The column data of a calendar day. */
export function dayColumnData(date: Date, isToday: boolean, tasks: Task[]): DayColumnData {
  return { date, dayName: format(date, "EEEE"), dayNumber: format(date, "d"), isToday, tasks };
}

/** The planned minutes of a column's open tasks (30 for a task without duration). */
export function openMinutes(tasks: readonly Task[]): number {
  return tasks.reduce((sum, task) => (isDone(task) ? sum : sum + effectiveMinutes(task)), 0);
}

/** "45m", "2h", "1h30m". */
export function formatDayMinutes(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  if (hours === 0) return `${rest}m`;
  return rest === 0 ? `${hours}h` : `${hours}h${rest}m`;
}

// ---- The range of days --------------------------------------------------------------

export interface KanbanRange {
  /** The first and last day shown, calendar days. */
  start: Date;
  end: Date;
}

export const RANGE_HALF_DAYS = 14;
export const EXTENSION_DAYS = 7;
/** How close to an end of the strip a scroll has to come to add a week there. */
export const EXTENSION_MARGIN_PX = 400;

/** Two weeks either side of the user's today. */
export function initialRange(zone: string, now: Date = new Date()): KanbanRange {
  const today = todayInZone(zone, now);
  return { start: addDays(today, -RANGE_HALF_DAYS), end: addDays(today, RANGE_HALF_DAYS) };
}

export function sameRange(a: KanbanRange, b: KanbanRange): boolean {
  return a.start.getTime() === b.start.getTime() && a.end.getTime() === b.end.getTime();
}

export function rangeColumnCount(range: KanbanRange): number {
  return differenceInCalendarDays(range.end, range.start) + 1;
}

/** Every day of the range. */
export function rangeDays(range: KanbanRange): Date[] {
  return Array.from({ length: rangeColumnCount(range) }, (_, i) => addDays(range.start, i));
}

export interface StripMetrics {
  scrollLeft: number;
  scrollWidth: number;
  clientWidth: number;
}

/** Where a scroll asks for another week: at the end first, else at the start, else nowhere. */
export function extensionFor(metrics: StripMetrics): "end" | "start" | null {
  if (metrics.scrollWidth - metrics.scrollLeft - metrics.clientWidth < EXTENSION_MARGIN_PX) return "end";
  if (metrics.scrollLeft < EXTENSION_MARGIN_PX) return "start";
  return null;
}

export function extendRange(range: KanbanRange, side: "end" | "start"): KanbanRange {
  return side === "end"
    ? { start: range.start, end: addDays(range.end, EXTENSION_DAYS) }
    : { start: addDays(range.start, -EXTENSION_DAYS), end: range.end };
}

/** The index of the column at the strip's left edge. */
export function leftEdgeColumn(scrollLeft: number, columnWidth: number, count: number): number {
  if (!(columnWidth > 0) || count <= 0) return 0;
  return Math.min(count - 1, Math.max(0, Math.round(scrollLeft / columnWidth)));
}
