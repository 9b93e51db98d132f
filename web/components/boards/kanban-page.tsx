"use client";

import * as React from "react";
import { addDays, differenceInCalendarDays } from "date-fns";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useVirtualizer } from "@tanstack/react-virtual";

import { useAlert } from "@/components/layout/alert-provider";
import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { useTimelineDate } from "@/components/layout/timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { PageHeader } from "@/components/ui/page-header";
import { watchOnly } from "@/components/ui/windowed-list";
import { importConflictTask } from "@/lib/api/service-errors";
import { dayKey, todayInZone, todayKeyInZone } from "@/lib/dates/day";
import { useImportItem } from "@/lib/queries/integrations";
import { useTasks } from "@/lib/queries/tasks";
import { importBodyFromDragData, type ExternalItemDragData } from "@/lib/integrations/item-drag-data";
import {
  columnTasks, dayColumnData, extendRange, extensionFor, indexTasksByDay, initialRange, leftEdgeColumn, rangeColumnCount,
  rangeDays, sameRange, sameTasks, EXTENSION_DAYS, type DayColumnData, type KanbanRange,
} from "@/lib/tasks/day-columns";
import type { Task } from "@/lib/types";
import { DayColumn } from "./day-column";
import { TaskDialogSlot } from "./task-dialog-slot";
import { useDayTaskActions } from "./use-day-task-actions";
import { useOpenTask } from "./use-open-task";

const MIN_COLUMN_PX = 300;
/** Frames without movement after which a smooth scroll counts as ended (not every web view fires scrollend). */
const SETTLED_FRAMES = 6;

const COLUMN_CLASSES = "border-r last:border-r-0";
/** Days beside the view whose cards stay mounted, so a short scroll sideways finds them drawn. */
const COLUMN_OVERSCAN = 4;

/**
 * The columns of the range over the grouped tasks. A column whose tasks and today mark are
 * unchanged keeps its previous data object, so its memoised view does not render again.
 */
function useColumns(tasks: readonly Task[] | undefined, zone: string, range: KanbanRange): DayColumnData[] {
  const index = React.useMemo(() => indexTasksByDay(tasks ?? [], zone), [tasks, zone]);
  const previous = React.useRef(new Map<string, DayColumnData>());
  const todayKey = todayKeyInZone(zone);
  const days = React.useMemo(() => rangeDays(range), [range]);
  return React.useMemo(() => {
    const next = new Map<string, DayColumnData>();
    const columns = days.map((date) => {
      const key = dayKey(date);
      const isToday = key === todayKey;
      const dayTasks = columnTasks(index, key, isToday);
      const id = date.toISOString();
      const before = previous.current.get(id);
      const column = before && before.isToday === isToday && sameTasks(before.tasks, dayTasks) ? before : dayColumnData(date, isToday, dayTasks);
      next.set(id, column);
      return column;
    });
    previous.current = next;
    return columns;
  }, [index, days, todayKey]);
}

/** The board's scrolling strip: the range, its extension by a week near either end, and the "Today" return. */
function useStrip(setSelectedDate: (date: Date) => void, zone: string) {
  const [range, setRange] = React.useState<KanbanRange>(() => initialRange(zone));
  const scroller = React.useRef<HTMLDivElement>(null);
  const grid = React.useRef<HTMLDivElement>(null);
  const pending = React.useRef(false);
  const compensateDays = React.useRef(0);
  const scrollToToday = React.useRef<"instant" | "smooth" | null>("instant");
  const lastTimelineDay = React.useRef<number | null>(null);
  const count = rangeColumnCount(range);
  const latest = React.useRef({ range, count, zone });
  latest.current = { range, count, zone };

  const columnWidth = React.useCallback(() => {
    const element = grid.current;
    const columns = latest.current.count;
    return element && columns > 0 ? element.scrollWidth / columns : MIN_COLUMN_PX;
  }, []);

  const followLeftEdge = React.useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const { range: current, count: columns } = latest.current;
    const day = addDays(current.start, leftEdgeColumn(element.scrollLeft, columnWidth(), columns));
    if (lastTimelineDay.current === day.getTime()) return;
    lastTimelineDay.current = day.getTime();
    setSelectedDate(day);
  }, [columnWidth, setSelectedDate]);

  /** Keeps the pending mark until a smooth scroll has come to rest, then lets extensions happen again. */
  const releaseWhenSettled = React.useCallback(() => {
    const element = scroller.current;
    let last = element?.scrollLeft ?? 0;
    let still = 0;
    const step = () => {
      const now = scroller.current?.scrollLeft ?? 0;
      still = now === last ? still + 1 : 0;
      last = now;
      if (still >= SETTLED_FRAMES) pending.current = false;
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }, []);

  const scrollTodayIntoView = React.useCallback(
    (behavior: "instant" | "smooth") => {
      const element = scroller.current;
      if (!element) return;
      const offset = differenceInCalendarDays(todayInZone(latest.current.zone), latest.current.range.start) * columnWidth();
      if (behavior === "instant") {
        element.scrollLeft = offset;
        return;
      }
      pending.current = true;
      element.scrollTo({ left: offset, behavior: "smooth" });
      releaseWhenSettled();
    },
    [columnWidth, releaseWhenSettled],
  );

  // After every change of the column count: keep the visible days still when a week came in
  // at the start, scroll to today when asked, then allow the next extension one frame later.
  React.useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    if (compensateDays.current > 0) {
      element.scrollLeft += compensateDays.current * columnWidth();
      compensateDays.current = 0;
    }
    const toToday = scrollToToday.current;
    scrollToToday.current = null;
    if (toToday === "smooth") {
      scrollTodayIntoView("smooth");
    } else {
      if (toToday === "instant") scrollTodayIntoView("instant");
      const frame = requestAnimationFrame(() => {
        pending.current = false;
      });
      followLeftEdge();
      return () => cancelAnimationFrame(frame);
    }
    followLeftEdge();
  }, [count, range.start, columnWidth, followLeftEdge, scrollTodayIntoView]);

  React.useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onScroll = () => {
      followLeftEdge();
      if (pending.current) return;
      const side = extensionFor(element);
      if (!side) return;
      pending.current = true;
      if (side === "start") compensateDays.current = EXTENSION_DAYS;
      setRange((current) => extendRange(current, side));
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    return () => element.removeEventListener("scroll", onScroll);
  }, [followLeftEdge]);

  const byWeek = React.useCallback(
    (direction: 1 | -1) => scroller.current?.scrollBy({ left: direction * EXTENSION_DAYS * columnWidth(), behavior: "smooth" }),
    [columnWidth],
  );
  const backToToday = React.useCallback(
    (behavior: "instant" | "smooth") => {
      const target = initialRange(latest.current.zone);
      if (sameRange(target, latest.current.range)) {
        scrollTodayIntoView(behavior);
        return;
      }
      pending.current = true;
      compensateDays.current = 0;
      scrollToToday.current = behavior;
      setRange(target);
    },
    [scrollTodayIntoView],
  );
  const today = React.useCallback(() => backToToday("smooth"), [backToToday]);

  // The board opens on the fallback zone until the settings are read; when the user's zone
  // turns out to be another one, its today may be another day: the strip starts there again.
  const shownZone = React.useRef(zone);
  React.useEffect(() => {
    if (shownZone.current === zone) return;
    shownZone.current = zone;
    backToToday("instant");
  }, [zone, backToToday]);

  return { range, count, scroller, grid, columnWidth, previousWeek: () => byWeek(-1), nextWeek: () => byWeek(1), today };
}

/**
 * The days whose cards are mounted: those in view sideways, with a margin. Every day keeps its
 * column (its header, its drop area and its height); the others hold no cards.
 */
function useMountedDays(strip: ReturnType<typeof useStrip>): (index: number) => boolean {
  const days = useVirtualizer<HTMLDivElement, HTMLDivElement>({
    horizontal: true,
    count: strip.count,
    getScrollElement: () => strip.scroller.current,
    estimateSize: () => strip.columnWidth(),
    overscan: COLUMN_OVERSCAN,
    ...watchOnly(() => strip.scroller.current, true),
  });
  // The columns are laid out by the grid, so a change of their width is handed on here.
  const width = strip.columnWidth();
  React.useLayoutEffect(() => days.measure(), [days, width, strip.count]);
  const shown = days.getVirtualItems();
  const first = shown[0]?.index ?? 0;
  const last = shown[shown.length - 1]?.index ?? -1;
  return (index) => index >= first && index <= last;
}

/** The kanban of days: one column per day, tasks moved between days by dragging. */
export function KanbanPage() {
  const tasks = useTasks();
  const zone = useTimezone();
  const { setSelectedDate } = useTimelineDate();
  const { openQuickAdd } = useQuickAddTask();
  const { confirm } = useAlert();
  const actions = useDayTaskActions();
  const importItem = useImportItem();
  const dialog = useOpenTask(tasks.data);
  const strip = useStrip(setSelectedDate, zone);
  const columns = useColumns(tasks.data, zone, strip.range);
  const isMounted = useMountedDays(strip);

  const onTaskDrop = React.useCallback((id: string, date: Date) => actions.moveTask(id, date), [actions]);
  const onAddTask = React.useCallback((date: Date) => openQuickAdd(date), [openQuickAdd]);
  const latestImport = React.useRef(importItem.mutate);
  latestImport.current = importItem.mutate;
  const onExternalDrop = React.useCallback(
    (item: ExternalItemDragData, date: Date) => {
      latestImport.current(
        importBodyFromDragData(item, actions.dayStart(date)),
        {
          onError: async (error) => {
            const existing = importConflictTask(error);
            if (!existing?.id) return;
            const move = await confirm({
              title: "Already in Quorvel",
              description: `${item.externalKey} is already imported as a task. Move it to this day?`,
              confirmLabel: "Move to this day",
              cancelLabel: "Cancel",
            });
            if (move) actions.moveTask(existing.id, date);
          },
        },
      );
    },
    [actions, confirm],
  );

  const loading = tasks.isPending;
  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="kanban">
      <PageHeader
        title="Kanban"
        actions={
          <ButtonGroup>
            <Button variant="ghost" size="sm" aria-label="Previous week" onClick={strip.previousWeek}>
              <ChevronLeft className="h-4 w-4" />
            </Button>
            <Button variant="ghost" size="sm" onClick={strip.today}>
              Today
            </Button>
            <Button variant="ghost" size="sm" aria-label="Next week" onClick={strip.nextWeek}>
              <ChevronRight className="h-4 w-4" />
            </Button>
          </ButtonGroup>
        }
      />
      {tasks.isError && !tasks.data && (
        <LoadFailure message="The tasks could not be loaded." onRetry={() => tasks.refetch()} retrying={tasks.isFetching} />
      )}
      <div ref={strip.scroller} data-testid="kanban-strip" className="min-h-0 flex-1 overflow-x-auto overflow-y-auto">
        <div
          ref={strip.grid}
          data-testid="kanban-grid"
          className="grid min-h-full"
          style={{ gridTemplateColumns: `repeat(${strip.count}, minmax(${MIN_COLUMN_PX}px, 1fr))` }}
        >
          {loading ? (
            <div className="flex items-start justify-center py-16" style={{ gridColumn: "1 / -1" }}>
              <LoadingIndicator showText text="Loading kanban" />
            </div>
          ) : (
            columns.map((day, index) => (
              <KanbanColumn
                key={day.date.toISOString()}
                day={day}
                cardsMounted={isMounted(index)}
                actions={actions}
                onEdit={dialog.openTask}
                onAddTask={onAddTask}
                onTaskDrop={onTaskDrop}
                onExternalDrop={onExternalDrop}
              />
            ))
          )}
        </div>
      </div>
      <TaskDialogSlot task={dialog.task} open={dialog.open} onOpenChange={dialog.onOpenChange} />
    </div>
  );
}

interface KanbanColumnProps {
  day: DayColumnData;
  cardsMounted: boolean;
  actions: ReturnType<typeof useDayTaskActions>;
  onEdit: (id: string) => void;
  onAddTask: (date: Date) => void;
  onTaskDrop: (id: string, date: Date) => void;
  onExternalDrop: (item: ExternalItemDragData, date: Date) => void;
}

const KanbanColumn = React.memo(function KanbanColumn({ day, cardsMounted, actions, onEdit, onAddTask, onTaskDrop, onExternalDrop }: KanbanColumnProps) {
  const { date } = day;
  const addTask = React.useCallback(() => onAddTask(date), [onAddTask, date]);
  return (
    <DayColumn
      day={day}
      fullWidth
      cardsMounted={cardsMounted}
      className={COLUMN_CLASSES}
      onToggleComplete={actions.onToggleComplete}
      onEdit={onEdit}
      onDelete={actions.onDelete}
      onUpdateTag={actions.onUpdateTag}
      onAddTask={addTask}
      onTaskDrop={onTaskDrop}
      onExternalDrop={onExternalDrop}
    />
  );
});
