"use client";

import { useCallback, useMemo, useRef } from "react";

import { useTimezone } from "@/lib/dates/timezone";
import { dayStartInZone } from "@/lib/dates/day";
import { useAlert } from "@/components/layout/alert-provider";
import { useDeleteTask, useUpdateTaskWithReschedule } from "@/lib/queries/tasks";

/** The card and drop actions of the day views, stable across renders so that memoised columns stay put. */
export function useDayTaskActions() {
  const zone = useTimezone();
  const questions = useAlert();
  const update = useUpdateTaskWithReschedule(questions);
  const remove = useDeleteTask(questions);
  // The hooks hand out new functions on every render; the columns get these stable ones.
  const latest = useRef({ update: update.mutate, remove: remove.mutate, zone });
  latest.current = { update: update.mutate, remove: remove.mutate, zone };

  const onToggleComplete = useCallback((id: string, checked: boolean) => latest.current.update({ id, status: checked ? "done" : "" }), []);
  const onUpdateTag = useCallback((id: string, tagId: string | null) => latest.current.update({ id, tagId }), []);
  const onDelete = useCallback((id: string) => latest.current.remove(id), []);
  /** A task dropped on a day: the start of that day in the user's zone. */
  const moveTask = useCallback((id: string, date: Date) => latest.current.update({ id, scheduledDate: dayStartInZone(date, latest.current.zone) }), []);
  const dayStart = useCallback((date: Date) => dayStartInZone(date, latest.current.zone), []);
  return useMemo(
    () => ({ onToggleComplete, onUpdateTag, onDelete, moveTask, dayStart }),
    [onToggleComplete, onUpdateTag, onDelete, moveTask, dayStart],
  );
}
