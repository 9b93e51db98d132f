"use client";

import { ArrowRight, Crown } from "lucide-react";
import { useMemo, useState } from "react";

import { dragRegion, noDragRegion } from "@/components/layout/drag-regions";
import { TopDragStrip } from "@/components/layout/frame-regions";
import { useTimezone } from "@/lib/dates/timezone";
import { TaskDetailDialog } from "@/components/tasks/task-detail-dialog";
import { dayFromKey } from "@/lib/dates/day";
import { useTodayKey } from "@/lib/dates/use-today";
import { useDailyRitual } from "@/lib/queries/daily-ritual";
import { useHighlightTask } from "@/lib/queries/tasks";
import { cn } from "@/lib/utils";

/** The user's current day, moved on within a minute of the user's midnight. */
export function useCurrentDay(): Date {
  const key = useTodayKey(useTimezone());
  return useMemo(() => dayFromKey(key) as Date, [key]);
}

/** Today's Highlight of the Day across the top of the dashboard; a bare drag strip when the day has none. */
export function HighlightBanner() {
  const today = useCurrentDay();
  const ritual = useDailyRitual(today);
  const highlight = useHighlightTask(today);
  const [open, setOpen] = useState(false);
  const task = highlight.data;

  // Nothing read yet, or nothing to show; a later read that fails keeps the banner as it was.
  if (!ritual.data || !task) {
    return <TopDragStrip />;
  }
  const done = task.status === "done";
  return (
    <>
      <div {...dragRegion} data-testid="highlight-banner" data-status={task.status} className="w-full shrink-0 pb-2">
        <div
          {...dragRegion}
          className={cn(
            "flex h-9 w-full items-center justify-center px-4",
            done ? "bg-green-600 text-white" : "bg-primary text-primary-foreground",
          )}
        >
          <button
            {...noDragRegion}
            type="button"
            onClick={() => setOpen(true)}
            className="group flex min-w-0 max-w-[70%] items-center gap-2 text-sm font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
          >
            <Crown size={16} className="shrink-0" aria-hidden />
            <span className="relative min-w-0 truncate">
              {task.title}
              <span className="absolute inset-x-0 -bottom-0.5 h-px origin-left scale-x-0 bg-current transition-transform duration-300 group-hover:scale-x-100" />
            </span>
            <ArrowRight
              size={14}
              aria-hidden
              className="shrink-0 -translate-x-1 opacity-0 transition-all duration-300 group-hover:translate-x-0 group-hover:opacity-100"
            />
          </button>
        </div>
      </div>
      <TaskDetailDialog taskId={task.id} open={open} onOpenChange={setOpen} onTaskDeleted={() => setOpen(false)} />
    </>
  );
}
