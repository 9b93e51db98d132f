"use client";

import * as React from "react";
import { AnimatePresence, motion } from "framer-motion";
import { ChevronDown, ChevronRight } from "lucide-react";

import { useTimezone } from "@/lib/dates/timezone";
import { draggedTaskKey, taskListKey } from "@/components/tasks/draggable-task-card";
import { estimatedCardHeight, TaskCard } from "@/components/tasks/task-card";
import { useTaskCardActions } from "@/components/tasks/use-task-card-actions";
import { Button } from "@/components/ui/button";
import { WindowedList } from "@/components/ui/windowed-list";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { useTasks } from "@/lib/queries/tasks";
import { useShortcutBindings } from "@/lib/shortcuts/hooks";
import { formatBinding } from "@/lib/shortcuts/keys";
import {
  applyBacklogFilters, DEFAULT_BACKLOG_FILTERS, groupBacklog, isBacklogEligible, isDefaultBacklogFilters, type BacklogFilters,
} from "@/lib/tasks/backlog";
import { deadlineBucketLabels, type BacklogBucket } from "@/lib/tasks/rules";
import type { Task } from "@/lib/types";
import { cn } from "@/lib/utils";
import { BacklogDragSource } from "./backlog-drag-source";
import { loadFailed } from "@/lib/query/load-state";

export interface BacklogListProps {
  compact?: boolean;
  filters?: BacklogFilters;
  onResetFilters?: () => void;
}

export function KeyHint({ children, className }: { children: React.ReactNode; className?: string }) {
  return <kbd className={cn("rounded border bg-secondary px-1.5 py-0.5 font-mono text-[11px] text-foreground", className)}>{children}</kbd>;
}

/** The key hint of quick add, in the form of this platform ("Ctrl+K" on Linux). */
export function useQuickAddKeys(): string {
  const { bindings } = useShortcutBindings();
  return formatBinding(bindings["quick-add-task"]);
}

/** The open tasks in horizon buckets, each bucket folding, each card draggable onto a day or the timeline. */
export function BacklogList({ compact = false, filters = DEFAULT_BACKLOG_FILTERS, onResetFilters }: BacklogListProps) {
  const tasks = useTasks();
  const { actions, dialog } = useTaskCardActions();
  const [folded, setFolded] = React.useState<ReadonlySet<BacklogBucket>>(new Set());
  const keys = useQuickAddKeys();

  const all = tasks.data ?? [];
  const shown = React.useMemo(() => applyBacklogFilters(all, filters), [all, filters]);
  const zone = useTimezone();
  const groups = React.useMemo(() => groupBacklog(shown, zone), [shown, zone]);

  let body: React.ReactNode;
  if (tasks.isPending) {
    body = (
      <div className="flex justify-center py-10">
        <LoadingIndicator showText text="Loading tasks" />
      </div>
    );
  } else if (loadFailed(tasks)) {
    // A failed load says so; it never reads as an empty backlog.
    body = <LoadFailure message="Couldn't load your tasks." onRetry={() => tasks.refetch()} retrying={tasks.isFetching} />;
  } else if (groups.length === 0) {
    body =
      all.some(isBacklogEligible) && !isDefaultBacklogFilters(filters) ? (
        <div className="flex flex-col items-center gap-3 py-10 text-center text-sm text-muted-foreground">
          <p>Aucune tâche ne correspond à ces filtres.</p>
          {onResetFilters && (
            <Button variant="outline" size="xs" onClick={onResetFilters}>
              Réinitialiser les filtres
            </Button>
          )}
        </div>
      ) : (
        <p className="py-10 text-center text-sm text-muted-foreground">
          No tasks yet. Press <KeyHint>{keys}</KeyHint> to create your first task.
        </p>
      );
  } else {
    body = groups.map(({ bucket, tasks: bucketTasks }) => (
      <BucketBlock
        key={bucket}
        bucket={bucket}
        tasks={bucketTasks}
        open={!folded.has(bucket)}
        compact={compact}
        actions={actions}
        onToggle={() =>
          setFolded((prev) => {
            const next = new Set(prev);
            if (!next.delete(bucket)) next.add(bucket);
            return next;
          })
        }
      />
    ));
  }

  return (
    <div data-testid="backlog-list" className={cn("flex flex-col", compact ? "gap-2" : "gap-4")}>
      {body}
      {!compact && <div aria-hidden className="h-20 shrink-0" />}
      {dialog}
    </div>
  );
}

type CardActions = ReturnType<typeof useTaskCardActions>["actions"];

/** Cards mounted within this long after a bucket unfolds rise in one after the other; later ones (scrolled to) just appear. */
const UNFOLD_ANIMATION_MS = 1_000;
const STAGGER_S = 0.05;
const MAX_STAGGERED = 12;

function BucketCard({ task, index, unfoldedAt, actions }: { task: Task; index: number; unfoldedAt: number | null; actions: CardActions }) {
  const [rises] = React.useState(() => unfoldedAt !== null && performance.now() - unfoldedAt < UNFOLD_ANIMATION_MS);
  return (
    <motion.div
      initial={rises ? { opacity: 0, y: 6 } : false}
      animate={{ opacity: 1, y: 0 }}
      transition={{ duration: 0.2, delay: Math.min(index, MAX_STAGGERED) * STAGGER_S }}
    >
      <BacklogDragSource task={task}>
        <TaskCard task={task} {...actions} />
      </BacklogDragSource>
    </motion.div>
  );
}

function BucketBlock({ bucket, tasks, open, compact, actions, onToggle }: {
  bucket: BacklogBucket;
  tasks: Task[];
  open: boolean;
  compact: boolean;
  actions: CardActions;
  onToggle: () => void;
}) {
  // When the bucket was last unfolded; null while it has been open since it was first shown
  // (no animation then). Set in the render that mounts the unfolded cards, which read it.
  const unfolded = React.useRef<{ open: boolean; at: number | null }>({ open, at: null });
  if (open && !unfolded.current.open) unfolded.current.at = performance.now();
  unfolded.current.open = open;
  const unfoldedAt = unfolded.current.at;
  return (
    <section data-testid="backlog-bucket" data-bucket={bucket}>
      <button
        type="button"
        aria-expanded={open}
        onClick={onToggle}
        className="flex w-full items-center gap-1.5 rounded-md px-1 py-1 text-left text-sm font-semibold hover:bg-accent/60"
      >
        {open ? <ChevronDown className="h-4 w-4" aria-hidden /> : <ChevronRight className="h-4 w-4" aria-hidden />}
        <span className={cn(bucket === "overdue" && "text-destructive")}>{deadlineBucketLabels[bucket]}</span>
        <span className="font-normal text-muted-foreground">({tasks.length})</span>
      </button>
      {/* No animation on first display; unfolding grows from nothing. */}
      <AnimatePresence initial={false}>
        {open && (
          <motion.div
            key="cards"
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: "auto", opacity: 1 }}
            exit={{ height: 0, opacity: 0 }}
            transition={{ duration: 0.2 }}
            className="overflow-hidden"
          >
            {/* Only the cards in view are mounted. */}
            <div className="pt-1">
            <WindowedList
              items={tasks}
              getKey={taskListKey}
              estimateSize={estimatedCardHeight}
              gap={compact ? 6 : 8}
              dragKeyOf={draggedTaskKey}
              renderItem={(task, index) => <BucketCard task={task} index={index} unfoldedAt={unfoldedAt} actions={actions} />}
            />
            </div>
          </motion.div>
        )}
      </AnimatePresence>
    </section>
  );
}
