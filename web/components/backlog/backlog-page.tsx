"use client";

import { useFocusModeOptional } from "@/components/focus/focus-mode-context";
import { PageHeader } from "@/components/ui/page-header";
import { useTasks } from "@/lib/queries/tasks";
import { BacklogFilterPopover } from "./backlog-filter-popover";
import { BacklogList, KeyHint, useQuickAddKeys } from "./backlog-list";
import { useBacklogFilters, type BacklogScope } from "./use-backlog-filters";

/** The filter button of one backlog view, bound to that view's stored filters. */
function useBacklogView(scope: BacklogScope, compact: boolean) {
  const tasks = useTasks();
  const { filters, tagTree, setStatus, toggleTag, toggleUntagged, reset, activeCount, isDefault } = useBacklogFilters(scope);
  const popover = (
    <BacklogFilterPopover
      filters={filters}
      tagTree={tagTree}
      tasks={tasks.data ?? []}
      onStatusChange={setStatus}
      onToggleTag={toggleTag}
      onToggleUntagged={toggleUntagged}
      onReset={reset}
      activeCount={activeCount}
      isDefault={isDefault}
      compact={compact}
    />
  );
  return { popover, filters, reset };
}

/** /backlog: every open task by horizon, filtered, with the quick-add hint floating below. */
export function BacklogPage() {
  const { popover, filters, reset } = useBacklogView("page", false);
  const focus = useFocusModeOptional();
  const keys = useQuickAddKeys();
  // The focus bar takes the bottom of the window while a task is focused outside the overlay.
  const hidePill = focus !== null && focus.focusedTaskId !== null && !focus.isOverlayOpen;
  return (
    <div className="relative flex h-full min-h-0 flex-col">
      <PageHeader title="Backlog" subtitle="All your tasks, organized by deadline" actions={popover} />
      <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4">
        <div className="mx-auto max-w-3xl">
          <BacklogList filters={filters} onResetFilters={reset} />
        </div>
      </div>
      {!hidePill && (
        <div
          data-testid="backlog-quick-add-pill"
          className="pointer-events-none absolute bottom-4 left-1/2 flex -translate-x-1/2 items-center gap-1.5 whitespace-nowrap rounded-full border bg-background/90 px-4 py-1.5 text-xs text-muted-foreground shadow-md backdrop-blur"
        >
          Press <KeyHint>{keys}</KeyHint> to create a task anywhere in the app
        </div>
      )}
    </div>
  );
}

/** The backlog in the right panel: the same list and filters in compact form, stored apart from the page's. */
export function BacklogSidePanel() {
  const { popover, filters, reset } = useBacklogView("sidebar", true);
  return (
    <div data-testid="backlog-panel" className="flex h-full min-h-0 flex-col">
      <div className="flex items-center justify-between gap-2 border-b px-3 py-2">
        <div className="min-w-0">
          <h2 className="text-sm font-semibold">Backlog</h2>
          <p className="truncate text-xs text-muted-foreground">All your tasks, organized by deadline</p>
        </div>
        {popover}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-3 py-2">
        <BacklogList compact filters={filters} onResetFilters={reset} />
      </div>
    </div>
  );
}
