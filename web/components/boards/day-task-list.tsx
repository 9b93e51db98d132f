"use client";

import * as React from "react";

import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { useTimezone } from "@/lib/dates/timezone";
import { dayFromKey, dayKey, isTodayInZone } from "@/lib/dates/day";
import { useTasks } from "@/lib/queries/tasks";
import { columnTasks, dayColumnData, indexTasksByDay } from "@/lib/tasks/day-columns";
import { DayColumn } from "./day-column";
import { TaskDialogSlot } from "./task-dialog-slot";
import { useDayTaskActions } from "./use-day-task-actions";
import { useOpenTask } from "./use-open-task";

export interface DayTaskListProps {
  date: Date;
  title?: React.ReactNode;
  subtitle?: React.ReactNode;
  showDate?: boolean;
}

/** One day's tasks with their own data, actions and detail dialog (daily planning, the daily tasks panel). */
export function DayTaskList({ date, title, subtitle, showDate = true }: DayTaskListProps) {
  const tasks = useTasks();
  const zone = useTimezone();
  const actions = useDayTaskActions();
  const { openQuickAdd } = useQuickAddTask();
  const dialog = useOpenTask(tasks.data);

  // The calendar day shown, by its key, so that a new Date object of the same day changes nothing.
  const key = dayKey(date);
  const index = React.useMemo(() => indexTasksByDay(tasks.data ?? [], zone), [tasks.data, zone]);
  const today = isTodayInZone(date, zone);
  const day = React.useMemo(() => {
    const shown = dayFromKey(key) as Date;
    return dayColumnData(shown, today, columnTasks(index, key, today, "day-list"));
  }, [index, key, today]);
  const onAddTask = React.useCallback(() => openQuickAdd(dayFromKey(key) as Date), [openQuickAdd, key]);
  const onTaskDrop = React.useCallback((id: string, target: Date) => actions.moveTask(id, target), [actions]);

  return (
    <>
      <DayColumn
        day={day}
        fullWidth
        showDate={showDate}
        title={title}
        subtitle={subtitle}
        onToggleComplete={actions.onToggleComplete}
        onEdit={dialog.openTask}
        onDelete={actions.onDelete}
        onUpdateTag={actions.onUpdateTag}
        onAddTask={onAddTask}
        onTaskDrop={onTaskDrop}
      />
      <TaskDialogSlot task={dialog.task} open={dialog.open} onOpenChange={dialog.onOpenChange} />
    </>
  );
}
