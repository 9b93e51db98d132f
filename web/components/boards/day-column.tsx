"use client";

import * as React from "react";
import { dropTargetForElements } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";

import { DraggableTaskCard, draggedTaskKey, taskListKey } from "@/components/tasks/draggable-task-card";
import { estimatedCardHeight } from "@/components/tasks/task-card";
import { AddRowButton } from "@/components/ui/add-row-button";
import { Badge } from "@/components/ui/badge";
import { WindowedList } from "@/components/ui/windowed-list";
import type { ExternalItemDragData } from "@/lib/integrations/item-drag-data";
import { canDropOnDay, readDayDrop, type TaskDragSource } from "@/lib/tasks/drag-data";
import { formatDayMinutes, openMinutes, type DayColumnData } from "@/lib/tasks/day-columns";
import { cn } from "@/lib/utils";

export interface DayColumnProps {
  day: DayColumnData;
  onToggleComplete: (taskId: string, checked: boolean) => void;
  onEdit: (taskId: string) => void;
  onDelete: (taskId: string) => void;
  onUpdateTag: (taskId: string, tagId: string | null) => void;
  onAddTask: () => void;
  onTaskDrop: (taskId: string, date: Date, source?: TaskDragSource) => void;
  onExternalDrop?: (item: ExternalItemDragData, date: Date) => void;
  showHeader?: boolean;
  showDate?: boolean;
  title?: React.ReactNode;
  subtitle?: React.ReactNode;
  fullWidth?: boolean;
  /** False while the day is scrolled out of sight sideways: its cards are not mounted. */
  cardsMounted?: boolean;
  className?: string;
}

const CARD_GAP_PX = 8;

// The drag-over tint is an attribute the column sets on its own element: a drag that
// passes over many columns re-renders none of them.
const OVER = "data-drop-over";

function DayHeader({ day, showDate, title, subtitle, onAddTask }: Pick<DayColumnProps, "day" | "showDate" | "title" | "subtitle" | "onAddTask">) {
  const minutes = openMinutes(day.tasks);
  const custom = title !== undefined || subtitle !== undefined;
  return (
    <div className="sticky-header-shadow sticky top-0 z-10 space-y-2 bg-background/80 px-3 pb-2 pt-3 backdrop-blur-md">
      {showDate &&
        (custom ? (
          <div className="min-w-0">
            {title !== undefined && <h2 className="truncate text-base font-semibold">{title}</h2>}
            {subtitle !== undefined && <p className="truncate text-xs text-muted-foreground">{subtitle}</p>}
          </div>
        ) : (
          <div className={cn("flex items-center justify-between", day.isToday ? "text-primary" : "text-muted-foreground")}>
            <span data-testid="day-name" className="text-xs font-semibold uppercase tracking-wide">
              {day.dayName}
            </span>
            <span
              data-testid="day-number"
              className={cn(
                "inline-flex h-9 w-9 items-center justify-center rounded-full text-sm font-semibold",
                day.isToday ? "bg-primary/10 text-primary" : "text-foreground",
              )}
            >
              {day.dayNumber}
            </span>
          </div>
        ))}
      <AddRowButton
        onClick={onAddTask}
        rightContent={
          minutes > 0 ? (
            <Badge variant="secondary" data-testid="day-minutes" className="px-1.5 py-0 text-[10px] tabular-nums">
              {formatDayMinutes(minutes)}
            </Badge>
          ) : null
        }
      >
        Add task
      </AddRowButton>
    </div>
  );
}

/** One day of tasks: a drop target with its header, "Add task" and the day's cards. */
export const DayColumn = React.memo(function DayColumn({
  day,
  onToggleComplete,
  onEdit,
  onDelete,
  onUpdateTag,
  onAddTask,
  onTaskDrop,
  onExternalDrop,
  showHeader = true,
  showDate = true,
  title,
  subtitle,
  fullWidth = false,
  cardsMounted = true,
  className,
}: DayColumnProps) {
  const ref = React.useRef<HTMLDivElement>(null);
  // The target is registered once; a drop reads the props of the latest render.
  const latest = React.useRef({ date: day.date, onTaskDrop, onExternalDrop });
  latest.current = { date: day.date, onTaskDrop, onExternalDrop };

  React.useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const tint = (on: boolean) => (on ? element.setAttribute(OVER, "true") : element.removeAttribute(OVER));
    return dropTargetForElements({
      element,
      canDrop: ({ source }) => canDropOnDay(source.data),
      onDragEnter: () => tint(true),
      onDragLeave: () => tint(false),
      onDrop: ({ source }) => {
        tint(false);
        const drop = readDayDrop(source.data);
        const { date, onTaskDrop: dropTask, onExternalDrop: dropItem } = latest.current;
        if (drop?.kind === "external") dropItem?.(drop.item, date);
        else if (drop?.kind === "task") dropTask(drop.taskId, date, drop.source);
      },
    });
  }, []);

  return (
    <div
      ref={ref}
      data-testid="day-column"
      data-day={day.date.toISOString()}
      data-today={day.isToday ? "true" : undefined}
      className={cn(
        "flex min-h-full flex-col transition-colors data-[drop-over=true]:bg-primary/5 data-[drop-over=true]:ring-2 data-[drop-over=true]:ring-inset data-[drop-over=true]:ring-primary/20",
        !fullWidth && "max-w-[18rem]",
        "w-full",
        className,
      )}
    >
      {showHeader && <DayHeader day={day} showDate={showDate} title={title} subtitle={subtitle} onAddTask={onAddTask} />}
      <div className="flex flex-1 flex-col px-3 pb-6 pt-1">
        {/* Only the cards in view are mounted; cards rise in with their own CSS animation and leave at once. */}
        <WindowedList
          items={day.tasks}
          getKey={taskListKey}
          estimateSize={estimatedCardHeight}
          gap={CARD_GAP_PX}
          active={cardsMounted}
          dragKeyOf={draggedTaskKey}
          renderItem={(task) => (
            <DraggableTaskCard
              task={task}
              onToggleComplete={onToggleComplete}
              onEdit={onEdit}
              onDelete={onDelete}
              onUpdateTag={onUpdateTag}
            />
          )}
        />
      </div>
    </div>
  );
});
