"use client";

import * as React from "react";
import { startOfDay } from "date-fns";

import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { useTimezone } from "@/components/layout/timezone-provider";
import { dayKeyInZone } from "@/lib/dates/day";
import { useTasks } from "@/lib/queries/tasks";
import { columnTasks, dayColumnData, indexTasksByDay, isMachineToday } from "@/lib/tasks/day-columns";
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

  const dayStart = startOfDay(date).getTime();
  const index = React.useMemo(() => indexTasksByDay(tasks.data ?? [], zone), [tasks.data, zone]);
  const day = React.useMemo(() => {
    const start = new Date(dayStart);
    const today = isMachineToday(start);
    return dayColumnData(start, today, columnTasks(index, dayKeyInZone(start, zone) ?? "", today, "day-list"));
  }, [index, dayStart, zone]);
  const onAddTask = React.useCallback(() => openQuickAdd(new Date(dayStart)), [openQuickAdd, dayStart]);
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
