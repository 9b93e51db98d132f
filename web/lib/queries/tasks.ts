import { useMemo } from "react";
import { useQuery } from "@tanstack/react-query";
import { isValid } from "date-fns";
import { ApiClient } from "@/lib/api/client";
import { localDay, parseInstant, type DateInput } from "@/lib/dates/day";
import { taskKeys } from "@/lib/query/keys";
import type { Task } from "@/lib/types";

/** The user's whole task list; every screen filters this one list. */
export function useTasks() {
  return useQuery({
    queryKey: taskKeys.all,
    queryFn: () => ApiClient.get<Task[]>("/api/tasks"),
  });
}

/** The first highlight scheduled on the given machine-local day, or null. */
export function findHighlightTask(tasks: readonly Task[] | undefined, day: string): Task | null {
  for (const task of tasks ?? []) {
    if (task.type !== "highlight" || !task.scheduledDate) continue;
    const scheduled = parseInstant(task.scheduledDate);
    if (isValid(scheduled) && localDay(scheduled) === day) return task;
  }
  return null;
}

/** The Highlight of the Day for a date (found on the machine's calendar), with the list's states. */
export function useHighlightTask(date: DateInput) {
  const tasks = useTasks();
  const day = localDay(date);
  const highlight = useMemo(() => findHighlightTask(tasks.data, day), [tasks.data, day]);
  return {
    data: highlight,
    isPending: tasks.isPending,
    isLoading: tasks.isLoading,
    isFetching: tasks.isFetching,
    isError: tasks.isError,
    error: tasks.error,
    refetch: tasks.refetch,
  };
}
