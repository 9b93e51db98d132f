"use client";

import * as React from "react";
import { motion } from "framer-motion";
import { dropTargetForElements } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { Check, Clock, Target } from "lucide-react";
import { format } from "date-fns";

import { DayColumn } from "@/components/boards/day-column";
import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { useTimezone } from "@/lib/dates/timezone";
import { DraggableTaskCard, draggedTaskKey, taskListKey } from "@/components/tasks/draggable-task-card";
import { estimatedCardHeight } from "@/components/tasks/task-card";
import { useTaskCardActions } from "@/components/tasks/use-task-card-actions";
import { WindowedList } from "@/components/ui/windowed-list";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { AppSourceIcon, GoogleCalendarIcon } from "@/components/ui/source-icons";
import { dayStartInZone, isOnDayInZone, isTodayInZone, parseInstant } from "@/lib/dates/day";
import { useAlert } from "@/components/layout/alert-provider";
import { useUpdateTaskWithReschedule } from "@/lib/queries/tasks";
import { effectiveMinutes } from "@/lib/tasks/card-labels";
import { dayColumnData, formatDayMinutes } from "@/lib/tasks/day-columns";
import { readMovableTaskDrag } from "@/lib/tasks/drag-data";
import { completedOnDay, dayWord, dayWordOn, formatBarMinutes, formatLoggedMinutes, highlightTimes, remainingOnDay, totalTime, type RatioTone } from "@/lib/tasks/wrapup";
import { stripHtml } from "@/lib/text/html";
import { OWN_EVENT_SOURCE, type CalendarEvent, type Task } from "@/lib/types";
import { cn } from "@/lib/utils";

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

const TONE: Record<RatioTone, string> = { green: "bg-green-500", orange: "bg-orange-500", yellow: "bg-yellow-400" };

export function TotalTimeBar({ tasks, date }: { tasks: readonly Task[]; date: Date }) {
  const zone = useTimezone();
  const bar = totalTime(tasks, date, zone);
  const [hover, setHover] = React.useState(false);
  return (
    <section data-testid="total-time-bar" className="space-y-3 rounded-lg border bg-card p-4">
      <div>
        <h3 className="text-sm font-semibold">Total time</h3>
        <p className="text-xs text-muted-foreground">How much time did you spend on tasks {dayWordOn(date, zone)}?</p>
      </div>
      <div className="relative pt-8" onMouseEnter={() => setHover(true)} onMouseLeave={() => setHover(false)}>
        {hover && (
          <motion.div
            data-testid="total-time-badge"
            initial={{ opacity: 0, scale: 0.8 }}
            animate={{ opacity: 1, scale: 1 }}
            transition={{ duration: 0.4, type: "spring", bounce: 0.4 }}
            className={cn("absolute top-0 -translate-x-1/2 whitespace-nowrap rounded-md px-2 py-0.5 text-xs font-medium text-white", TONE[bar.tone])}
            style={{ left: `${bar.finishedLabelAt}%` }}
          >
            {formatBarMinutes(bar.finished)} over {formatBarMinutes(bar.planned)} planned
            <span aria-hidden className={cn("absolute left-1/2 top-full h-2 w-2 -translate-x-1/2 -translate-y-1 rotate-45", TONE[bar.tone])} />
          </motion.div>
        )}
        <div className="relative h-2 rounded-full bg-secondary">
          <div data-testid="total-time-fill" data-tone={bar.tone} className={cn("h-full rounded-full", TONE[bar.tone])} style={{ width: `${bar.finishedAt * 100}%` }} />
          {bar.plannedAt !== null && (
            <div data-testid="total-time-tick" className="absolute -top-1 h-4 w-0.5 -translate-x-1/2 bg-foreground/70" style={{ left: `${bar.plannedAt * 100}%` }} />
          )}
        </div>
        <div className="relative mt-1 h-4 text-xs">
          <span className="absolute -translate-x-1/2 whitespace-nowrap font-medium" style={{ left: `${bar.finishedLabelAt}%` }}>{formatBarMinutes(bar.finished)}</span>
          {bar.plannedLabelAt !== null && (
            <span className="absolute -translate-x-1/2 whitespace-nowrap text-muted-foreground" style={{ left: `${bar.plannedLabelAt}%` }}>{formatBarMinutes(bar.planned)}</span>
          )}
        </div>
      </div>
    </section>
  );
}

function ColumnHeader({ title, line, badge }: { title: string; line: string; badge?: string }) {
  return (
    <div className="sticky top-0 z-10 bg-background/90 pb-2 backdrop-blur">
      <h3 className="text-base font-semibold">{title}</h3>
      <div className="flex items-center gap-2 text-xs text-muted-foreground">
        <span>{line}</span>
        {badge && <span className="rounded bg-secondary px-1.5 py-0.5 font-medium text-foreground">{badge}</span>}
      </div>
    </div>
  );
}

/** What was finished on the day, earliest first; a day column whose drops change nothing. */
export function CompletedTasksColumn({ tasks, date }: { tasks: readonly Task[]; date: Date }) {
  const zone = useTimezone();
  const done = completedOnDay(tasks, date, zone);
  const { actions, dialog } = useTaskCardActions();
  const { openQuickAdd } = useQuickAddTask();
  const day = dayColumnData(date, isTodayInZone(date, zone), done);
  return (
    <section data-testid="completed-column" className="flex min-h-0 flex-col">
      <DayColumn
        day={day}
        {...actions}
        onAddTask={() => openQuickAdd(date)}
        onTaskDrop={ignoreDrop}
        title="What I've done"
        subtitle={`${plural(done.length, "task")} completed`}
        fullWidth
      />
      {dialog}
    </section>
  );
}

const ignoreDrop = () => {};

/** What is left of the day and the days before it; a task dropped here moves onto the day. */
export function RemainingTasksColumn({ tasks, date }: { tasks: readonly Task[]; date: Date }) {
  const zone = useTimezone();
  const remaining = remainingOnDay(tasks, date, zone);
  const minutes = remaining.reduce((sum, t) => sum + effectiveMinutes(t), 0);
  const { actions, dialog } = useTaskCardActions({ reschedule: true });
  const questions = useAlert();
  const move = useUpdateTaskWithReschedule(questions);
  const ref = React.useRef<HTMLDivElement>(null);
  const [over, setOver] = React.useState(false);
  const target = React.useRef({ date, zone, move });
  target.current = { date, zone, move };
  React.useEffect(
    () =>
      dropTargetForElements({
        element: ref.current!,
        canDrop: ({ source }) => readMovableTaskDrag(source.data) !== null,
        onDragEnter: () => setOver(true),
        onDragLeave: () => setOver(false),
        onDrop: ({ source }) => {
          setOver(false);
          const drag = readMovableTaskDrag(source.data);
          const { date: day, zone: z, move: m } = target.current;
          if (drag) m.mutate({ id: drag.taskId, scheduledDate: dayStartInZone(day, z) });
        },
      }),
    [],
  );
  return (
    <section
      ref={ref}
      data-testid="remaining-column"
      data-over={over ? "true" : undefined}
      className={cn("flex min-h-0 flex-col rounded-lg p-1 transition-colors", over && "bg-primary/5 ring-2 ring-primary/40")}
    >
      <ColumnHeader title="Didn't get to" line={`${plural(remaining.length, "task")} remaining`} badge={minutes > 0 ? formatDayMinutes(minutes) : undefined} />
      <div className="flex flex-col">
        {remaining.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">All tasks completed!</p>
        ) : (
          // Only the cards in view are mounted.
          <WindowedList
            items={remaining}
            getKey={taskListKey}
            estimateSize={estimatedCardHeight}
            gap={8}
            dragKeyOf={draggedTaskKey}
            renderItem={(task) => <DraggableTaskCard task={task} {...actions} />}
          />
        )}
      </div>
      {dialog}
    </section>
  );
}

export function WrapupNotes({ notes, onChange, date }: { notes: string; onChange: (html: string) => void; date: Date }) {
  const zone = useTimezone();
  return (
    <section data-testid="wrapup-notes" className="flex min-h-0 flex-1 flex-col gap-2 rounded-lg border bg-card p-4">
      <div>
        <h3 className="text-sm font-semibold">Notes</h3>
        <p className="text-xs text-muted-foreground">Any thoughts about {dayWord(date, zone)}?</p>
      </div>
      <RichTextEditor content={notes} onChange={onChange} placeholder="Enter your daily wrap-up notes here..." minHeight="120px" className="flex-1" />
    </section>
  );
}

const CONFETTI_COLORS = ["#4ade80", "#22c55e", "#86efac", "#fbbf24", "#f59e0b"];
const between = (low: number, high: number) => low + Math.random() * (high - low);

export function ConfettiBurst() {
  const [dots] = React.useState(() =>
    Array.from({ length: 20 }, () => ({
      color: CONFETTI_COLORS[Math.floor(Math.random() * CONFETTI_COLORS.length)],
      delay: between(0, 0.15),
      x: between(-75, 75),
      y: -between(50, 130),
    })),
  );
  return (
    <div aria-hidden data-testid="confetti-burst" className="pointer-events-none absolute inset-0 flex items-center justify-center overflow-visible">
      {dots.map((dot, i) => (
        <motion.span
          key={i}
          className="absolute h-2 w-2 rounded-full"
          style={{ backgroundColor: dot.color }}
          initial={{ x: 0, y: 0, scale: 1, opacity: 1, rotate: 0 }}
          animate={{ x: dot.x, y: dot.y, scale: 0, opacity: 0, rotate: 720 }}
          transition={{ duration: 0.8, delay: dot.delay, ease: [0.15, 0.85, 0.35, 1] }}
        />
      ))}
    </div>
  );
}

const hhmm = (value: string) => format(parseInstant(value), "HH:mm");

export function HighlightSummaryCard({ highlight, date }: { highlight: Task | null; date: Date }) {
  const zone = useTimezone();
  if (!highlight) {
    return (
      <div data-testid="highlight-summary" className="flex items-center gap-3 rounded-lg border bg-secondary p-4 text-sm text-muted-foreground">
        <Target className="h-4 w-4" aria-hidden />
        <div>
          <div className="font-medium text-foreground">Highlight du jour</div>
          <div>No highlight set for {dayWord(date, zone)}</div>
        </div>
      </div>
    );
  }
  const done = highlight.status === "done";
  const { loggedMinutes, footer } = highlightTimes(highlight);
  return (
    <motion.div
      key={done ? "done" : "open"}
      data-testid="highlight-summary"
      animate={done ? { scale: [1, 1.02, 1] } : undefined}
      transition={{ duration: 0.4, delay: 0.2 }}
      className="relative overflow-visible rounded-lg border bg-card"
    >
      <div className="flex items-center justify-between border-b px-4 py-2 text-sm font-medium">
        <span className="flex items-center gap-2"><Target className="h-4 w-4" aria-hidden />Highlight du jour</span>
        <span className="relative flex h-2.5 w-2.5">
          {done && <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-green-500 opacity-75" />}
          <span className={cn("relative inline-flex h-2.5 w-2.5 rounded-full", done ? "bg-green-500" : "bg-muted-foreground/40")} />
        </span>
      </div>
      <div className={cn("space-y-2 px-4 py-3", done && "bg-[#22c55e] text-white")}>
        {loggedMinutes !== null && (
          <span data-testid="highlight-logged" className="inline-flex items-center gap-1 rounded-full bg-black/10 px-2 py-0.5 text-xs">
            <Clock className="h-3 w-3" aria-hidden />
            {formatLoggedMinutes(loggedMinutes)}
          </span>
        )}
        <div className="font-medium">{highlight.title}</div>
      </div>
      <div className="flex items-center justify-between px-4 py-2 text-xs text-muted-foreground">
        <span data-testid="highlight-span">{footer}</span>
        <span className="flex items-center gap-1">{done ? <><Check className="h-3 w-3" aria-hidden />Accompli</> : "Non complété"}</span>
      </div>
      {done && <ConfettiBurst />}
    </motion.div>
  );
}

interface TimelineEntry {
  key: string;
  title: string;
  description: string | null;
  start: string;
  end: string | null;
  source: string;
}

function OutlookIcon() {
  return (
    <span aria-hidden className="flex h-[18px] w-[18px] items-center justify-center rounded bg-gradient-to-b from-[#0078D4] to-[#0364B8]">
      <Clock className="h-3 w-3 text-white" />
    </span>
  );
}

export function timelineEntries(tasks: readonly Task[], events: readonly CalendarEvent[], date: Date, zone: string): TimelineEntry[] {
  const dayEvents = events.filter((e) => isOnDayInZone(e.startTime, date, zone));
  const pointed = new Set(dayEvents.map((e) => e.taskId).filter(Boolean));
  const entries: TimelineEntry[] = dayEvents.map((e) => ({
    key: `event-${e.id}`, title: e.title, description: e.description, start: e.startTime, end: e.endTime, source: e.source ?? OWN_EVENT_SOURCE,
  }));
  for (const task of tasks) {
    if (pointed.has(task.id)) continue;
    const event = (task.calendarEvents ?? []).find((e) => !e.isAllDay && isOnDayInZone(e.startTime, date, zone));
    if (event) entries.push({ key: `task-${task.id}`, title: task.title, description: task.description, start: event.startTime, end: event.endTime, source: event.source ?? OWN_EVENT_SOURCE });
  }
  return entries.sort((a, b) => parseInstant(a.start).getTime() - parseInstant(b.start).getTime());
}

export function DayTimelineSummary({ tasks, events, date }: { tasks: readonly Task[]; events: readonly CalendarEvent[]; date: Date }) {
  const zone = useTimezone();
  const entries = timelineEntries(tasks, events, date, zone);
  return (
    <section data-testid="day-timeline" className="space-y-3 rounded-lg border bg-card p-4">
      <div>
        <h3 className="text-sm font-semibold">Timeline</h3>
        <p className="text-xs text-muted-foreground">Your day at a glance</p>
      </div>
      {entries.length === 0 ? (
        <p className="text-sm text-muted-foreground">No scheduled events for {dayWord(date, zone)}</p>
      ) : (
        <ol className="space-y-3">
          {entries.map((entry, i) => (
            <li key={entry.key} className="relative flex gap-3">
              <div className="flex flex-col items-center">
                {entry.source === "google" ? <GoogleCalendarIcon size={18} /> : entry.source === "outlook" ? <OutlookIcon /> : <AppSourceIcon size={18} />}
                {i < entries.length - 1 && <span aria-hidden className="mt-1 w-px flex-1 bg-border" />}
              </div>
              <div className="min-w-0 pb-1">
                <span className="rounded bg-secondary px-1.5 py-0.5 text-xs tabular-nums">
                  {hhmm(entry.start)}{entry.end ? ` - ${hhmm(entry.end)}` : ""}
                </span>
                <div className="mt-1 truncate text-sm font-medium">{entry.title}</div>
                {entry.description && <div className="line-clamp-2 text-xs text-muted-foreground">{stripHtml(entry.description)}</div>}
              </div>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
