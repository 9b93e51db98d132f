"use client";

import { useCallback, useEffect, useState } from "react";
import type { Task } from "@/lib/types";

/**
 * The task open in a view's detail dialog, looked up in the current task list by id,
 * so the dialog follows the list's changes; the dialog closes when the task leaves the
 * list (deleted from another window).
 */
export function useOpenTask(tasks: readonly Task[] | undefined) {
  const [openTaskId, setOpenTaskId] = useState<string | null>(null);
  const task = openTaskId ? (tasks?.find((t) => t.id === openTaskId) ?? null) : null;
  const gone = openTaskId !== null && tasks !== undefined && task === null;
  useEffect(() => {
    if (gone) setOpenTaskId(null);
  }, [gone]);
  const openTask = useCallback((id: string) => setOpenTaskId(id), []);
  const onOpenChange = useCallback((open: boolean) => {
    if (!open) setOpenTaskId(null);
  }, []);
  return { openTaskId, task, open: task !== null, openTask, onOpenChange };
}
