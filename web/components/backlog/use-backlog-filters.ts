"use client";

import { useCallback, useEffect, useMemo, useState } from "react";
import { useTags } from "@/lib/queries/tags";
import {
  activeBacklogFilterCount, buildTagTree, DEFAULT_BACKLOG_FILTERS, isDefaultBacklogFilters, parseStoredBacklogFilters,
  pruneBacklogFilters, toggleTagSelection, type BacklogFilters, type BacklogStatusFilter,
} from "@/lib/tasks/backlog";

export type BacklogScope = "page" | "sidebar";

export const backlogFiltersKey = (scope: BacklogScope) => `quorvel-backlog-filters:${scope}`;

function loadFilters(scope: BacklogScope): BacklogFilters {
  if (typeof window === "undefined") return DEFAULT_BACKLOG_FILTERS;
  try {
    return parseStoredBacklogFilters(window.localStorage.getItem(backlogFiltersKey(scope)));
  } catch (error) {
    console.error("Failed to load backlog filters:", error);
    return DEFAULT_BACKLOG_FILTERS;
  }
}

function saveFilters(scope: BacklogScope, filters: BacklogFilters): void {
  try {
    window.localStorage.setItem(backlogFiltersKey(scope), JSON.stringify(filters));
  } catch (error) {
    console.error("Failed to save backlog filters:", error);
  }
}

// The filters travel with the scope they were read for, so that a change of scope can
// never write one scope's filters under the other's key. `changed` marks a state that
// differs from what was read and has to be written back.
interface ScopedFilters {
  scope: BacklogScope;
  filters: BacklogFilters;
  changed: boolean;
}

/** The backlog's filters of one view, kept in local storage apart for the page and the side panel. */
export function useBacklogFilters(scope: BacklogScope) {
  const [state, setState] = useState<ScopedFilters>(() => ({ scope, filters: loadFilters(scope), changed: false }));
  let current = state;
  if (state.scope !== scope) {
    current = { scope, filters: loadFilters(scope), changed: false };
    setState(current);
  }

  useEffect(() => {
    if (state.changed) saveFilters(state.scope, state.filters);
  }, [state]);

  const tags = useTags();
  // While the tags load, or when they failed, the tree is empty: pruning against it would
  // erase every stored tag, so only a successful answer prunes.
  const tagTree = useMemo(() => (tags.isSuccess ? buildTagTree(tags.data) : []), [tags.isSuccess, tags.data]);
  useEffect(() => {
    if (!tags.isSuccess) return;
    setState((prev) => {
      const pruned = pruneBacklogFilters(prev.filters, tagTree);
      return pruned === prev.filters ? prev : { ...prev, filters: pruned, changed: true };
    });
  }, [tags.isSuccess, tagTree, current.scope]);

  const change = useCallback((next: (filters: BacklogFilters) => BacklogFilters) => {
    setState((prev) => ({ ...prev, filters: next(prev.filters), changed: true }));
  }, []);

  const setStatus = useCallback((status: BacklogStatusFilter) => change((f) => ({ ...f, status })), [change]);
  const toggleTag = useCallback(
    (tagId: string) => change((f) => ({ ...f, tagIds: toggleTagSelection(f.tagIds, tagId, tagTree) })),
    [change, tagTree],
  );
  const toggleUntagged = useCallback(() => change((f) => ({ ...f, includeUntagged: !f.includeUntagged })), [change]);
  const reset = useCallback(() => change(() => DEFAULT_BACKLOG_FILTERS), [change]);

  const filters = current.filters;
  return {
    filters,
    tagTree,
    setStatus,
    toggleTag,
    toggleUntagged,
    reset,
    activeCount: activeBacklogFilterCount(filters),
    isDefault: isDefaultBacklogFilters(filters),
  };
}
