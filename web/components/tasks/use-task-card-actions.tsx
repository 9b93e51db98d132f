"use client";

import * as React from "react";

import { useAlert } from "@/components/layout/alert-provider";
import { useDeleteTask, useUpdateTask, useUpdateTaskWithReschedule } from "@/lib/queries/tasks";
import type { Task } from "@/lib/types";
import { TaskDetailDialog } from "./task-detail-dialog";

/**
 * What a list of task cards does with their clicks: tick and untick, tag change, delete after
 * its question, and edit in the detail dialog (`dialog`, to be rendered once by the list).
 * With `reschedule`, writes ask first when they take a task's events of today away.
 */
export function useTaskCardActions({ reschedule = false }: { reschedule?: boolean } = {}) {
  const update = useUpdateTask();
  const questions = useAlert();
  const rescheduling = useUpdateTaskWithReschedule(questions);
  const write = reschedule ? rescheduling.mutate : update.mutate;
  const remove = useDeleteTask(questions).mutate;
  const [editing, setEditing] = React.useState<string | null>(null);
  const writeRef = React.useRef({ write, remove });
  writeRef.current = { write, remove };
  // Stable, so the memoised cards do not draw again on every write.
  const actions = React.useMemo(
    () => ({
      onToggleComplete: (id: string, checked: boolean) => writeRef.current.write({ id, status: checked ? "done" : ("" as Task["status"]) }),
      onUpdateTag: (id: string, tagId: string | null) => writeRef.current.write({ id, tagId }),
      onDelete: (id: string) => writeRef.current.remove(id),
      onEdit: (id: string) => setEditing(id),
    }),
    [],
  );
  const dialog = <TaskDetailDialog taskId={editing} open={editing !== null} onOpenChange={(open) => !open && setEditing(null)} />;
  return { actions, dialog };
}
