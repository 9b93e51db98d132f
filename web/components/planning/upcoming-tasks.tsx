"use client";

import { Filter } from "lucide-react";
import { useCallback, useMemo, useState } from "react";

import { useTimezone } from "@/lib/dates/timezone";
import { DraggableTaskCard, draggedTaskKey, taskListKey } from "@/components/tasks/draggable-task-card";
import { estimatedCardHeight } from "@/components/tasks/task-card";
import { TaskDetailDialog } from "@/components/tasks/task-detail-dialog";
import { Button } from "@/components/ui/button";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { WindowedList } from "@/components/ui/windowed-list";
import { useAlert } from "@/components/layout/alert-provider";
import { useDeleteTask, useTasks, useUpdateTask } from "@/lib/queries/tasks";
import { UPCOMING_HORIZONS, upcomingTasks, type UpcomingHorizon } from "@/lib/tasks/upcoming";
import { cn } from "@/lib/utils";


/** Tasks due soon or overdue, to be dragged into the planned day. */
export function UpcomingTasks({ day }: { day: Date }) {
  const tasks = useTasks();
  const zone = useTimezone();
  const update = useUpdateTask();
  const questions = useAlert();
  const remove = useDeleteTask(questions);
  const [horizon, setHorizon] = useState<UpcomingHorizon>("next_3_days");
  const [hidePlanned, setHidePlanned] = useState(true);
  const [editing, setEditing] = useState<string | null>(null);

  const list = useMemo(
    () => upcomingTasks(tasks.data ?? [], { day, horizon, hidePlanned, zone }),
    [tasks.data, day, horizon, hidePlanned, zone],
  );
  const onToggleComplete = useCallback((id: string, checked: boolean) => update.mutate({ id, status: checked ? "done" : "" }), [update.mutate]);
  const onUpdateTag = useCallback((id: string, tagId: string | null) => update.mutate({ id, tagId }), [update.mutate]);
  const onDelete = useCallback((id: string) => remove.mutate(id), [remove.mutate]);
  const toggleLabel = hidePlanned ? "Afficher les tâches planifiées" : "Masquer les tâches planifiées";

  return (
    <section data-testid="upcoming-tasks" className="flex min-h-0 flex-col">
      <div className="sticky top-0 z-10 bg-card pb-3">
        <div className="flex items-center justify-between gap-2">
          <h2 className="text-xl font-semibold">Upcoming Tasks</h2>
          <div className="flex items-center gap-1">
            <SimpleTooltip content={toggleLabel}>
              <Button
                variant="ghost"
                size="xs"
                aria-label={toggleLabel}
                aria-pressed={hidePlanned}
                onClick={() => setHidePlanned((on) => !on)}
              >
                <Filter size={14} className={cn(hidePlanned && "fill-primary text-primary")} />
              </Button>
            </SimpleTooltip>
            <Select value={horizon} onValueChange={(value) => setHorizon(value as UpcomingHorizon)}>
              <SelectTrigger aria-label="Horizon" className="h-7 w-28 text-xs">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {UPCOMING_HORIZONS.map((option) => (
                  <SelectItem key={option.value} value={option.value}>
                    {option.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        </div>
        <p className="text-sm text-muted-foreground">
          Check your upcoming tasks and move them to the right column to add them to your day.
        </p>
      </div>
      <div className="flex flex-col">
        {list.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">No upcoming tasks. Nice work!</p>
        ) : (
          // Only the cards in view are mounted.
          <WindowedList
            items={list}
            getKey={taskListKey}
            estimateSize={estimatedCardHeight}
            gap={8}
            dragKeyOf={draggedTaskKey}
            renderItem={(task) => (
              <DraggableTaskCard
                task={task}
                onToggleComplete={onToggleComplete}
                onUpdateTag={onUpdateTag}
                onDelete={onDelete}
                onEdit={setEditing}
              />
            )}
          />
        )}
      </div>
      <TaskDetailDialog
        taskId={editing}
        open={editing !== null}
        onOpenChange={(open) => !open && setEditing(null)}
        onTaskDeleted={() => setEditing(null)}
      />
    </section>
  );
}
