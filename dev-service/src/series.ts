// Task series: one task per occurrence of a recurring outside event. Occurrences in the
// past (for the scope "all") and up to ten days ahead get their task when the series is
// made; the later ones when they come within ten days (the automatic roll-over looks).
import { HttpError } from "./http.ts";
import type { CalendarEventRecord, TaskRecord, TaskSeriesRecord } from "./records.ts";
import { DAY_MS } from "./days.ts";
import { newId, type Data } from "./store.ts";

/** How far ahead an occurrence gets its task. */
export const MATERIALIZE_AHEAD_MS = 10 * DAY_MS;

interface SeriesContext {
  data: Data;
}

function occurrenceTask(userId: string, series: TaskSeriesRecord, event: CalendarEventRecord, now: string): TaskRecord {
  const minutes = event.isAllDay ? 30 : Math.max(1, Math.round((Date.parse(event.endTime) - Date.parse(event.startTime)) / 60_000));
  return {
    id: newId("task"), userId, title: event.title, description: event.description, status: "planned", type: "normal",
    scheduledDate: event.startTime, deadlineType: null, deadlineSetAt: null, duration: minutes, tagId: null,
    createdAt: now, updatedAt: now, completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: series.id,
    externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
  };
}

/** Gives each due occurrence of the series (or of all the user's series) without a task its task. */
export function materializeSeries(context: SeriesContext, userId: string, only?: TaskSeriesRecord, nowMs = Date.now()): TaskRecord[] {
  const now = new Date(nowMs).toISOString();
  const created: TaskRecord[] = [];
  const all = only ? [only] : context.data.taskSeries.filter((s) => s.userId === userId);
  for (const series of all) {
    const from = series.scope === "all" ? -Infinity : Date.parse(series.fromStartTime);
    for (const event of context.data.calendarEvents) {
      if (event.userId !== userId || event.externalRecurringId !== series.externalRecurringId || event.taskId) continue;
      const start = Date.parse(event.startTime);
      if (start < from || start > nowMs + MATERIALIZE_AHEAD_MS) continue;
      const task = occurrenceTask(userId, series, event, now);
      context.data.tasks.push(task);
      event.taskId = task.id;
      created.push(task);
    }
  }
  return created;
}

/** Makes a series from an occurrence of a recurring event; 409 when that occurrence is already a task. */
export function createSeries(context: SeriesContext, userId: string, eventId: string, scope: "following" | "all") {
  const event = context.data.calendarEvents.find((e) => e.id === eventId && e.userId === userId);
  if (!event) throw new HttpError(404, "Event not found");
  if (!event.externalRecurringId) throw new HttpError(400, "The event is not part of a recurring series");
  if (event.taskId) throw new HttpError(409, "The event is already linked to a task");
  const series: TaskSeriesRecord = {
    id: newId("series"), userId, externalRecurringId: event.externalRecurringId, scope,
    fromStartTime: event.startTime, createdAt: new Date().toISOString(),
  };
  context.data.taskSeries.push(series);
  return { series, occurrenceCount: materializeSeries(context, userId, series).length };
}

/**
 * Ends a series: its occurrences still to come that nobody started (not done, nothing
 * tracked) are deleted with the link of their event; the others stay as plain tasks.
 */
export function stopSeries(context: SeriesContext, userId: string, seriesId: string, nowMs = Date.now()) {
  const series = context.data.taskSeries.find((s) => s.id === seriesId && s.userId === userId);
  if (!series) throw new HttpError(404, "Series not found");
  const doomed = new Set<string>();
  let keptCount = 0;
  for (const task of context.data.tasks) {
    if (task.userId !== userId || task.seriesId !== series.id) continue;
    const upcoming = task.scheduledDate !== null && Date.parse(task.scheduledDate) > nowMs;
    if (upcoming && task.status !== "done" && task.trackedSeconds === 0) {
      doomed.add(task.id);
    } else {
      task.seriesId = null;
      keptCount += 1;
    }
  }
  context.data.tasks = context.data.tasks.filter((t) => !doomed.has(t.id));
  for (const event of context.data.calendarEvents) if (event.taskId && doomed.has(event.taskId)) event.taskId = null;
  context.data.taskSeries = context.data.taskSeries.filter((s) => s !== series);
  return { deletedCount: doomed.size, keptCount };
}
