"use client";

// The one place where the day views open a task's detail dialog.

import { TaskDetailDialog } from "@/components/tasks/task-detail-dialog";
import type { Task } from "@/lib/types";

export interface TaskDialogSlotProps {
  /** The task chosen with a card's edit action, as the task list has it now. */
  task: Task | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function TaskDialogSlot({ task, open, onOpenChange }: TaskDialogSlotProps) {
  return <TaskDetailDialog taskId={task?.id ?? null} open={open} onOpenChange={onOpenChange} />;
}
