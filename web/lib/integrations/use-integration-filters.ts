"use client";

import { useCallback, useState } from "react";

import {
  DEFAULT_INTEGRATION_FILTERS, filtersStorageKey, loadFilters, type DateFilterChoice, type IntegrationFilters,
} from "./panel-filters";

function readStored(providerId: string): string | null {
  try {
    return window.localStorage.getItem(filtersStorageKey(providerId));
  } catch {
    return null;
  }
}

function writeStored(providerId: string, filters: IntegrationFilters): void {
  try {
    window.localStorage.setItem(filtersStorageKey(providerId), JSON.stringify(filters));
  } catch {
    // A full or refused storage only costs the filters of the next start.
  }
}

/** One provider's panel filters, loaded once from local storage and written back on every change. */
export function useIntegrationFilters(providerId: string) {
  const [filters, setState] = useState<IntegrationFilters>(() => loadFilters(readStored(providerId)));

  const update = useCallback(
    (change: (current: IntegrationFilters) => IntegrationFilters) =>
      setState((current) => {
        const next = change(current);
        writeStored(providerId, next);
        return next;
      }),
    [providerId],
  );

  const setFilters = useCallback((partial: Partial<IntegrationFilters>) => update((current) => ({ ...current, ...partial })), [update]);

  const toggleProject = useCallback(
    (name: string) =>
      update((current) => ({
        ...current,
        projects: current.projects.includes(name) ? current.projects.filter((project) => project !== name) : [...current.projects, name],
      })),
    [update],
  );

  const setDateFilter = useCallback(
    (propertyId: string, value: DateFilterChoice) =>
      update((current) => {
        const { [propertyId]: _dropped, ...dates } = current.dates;
        return { ...current, dates: value === "all" ? dates : { ...dates, [propertyId]: value } };
      }),
    [update],
  );

  /** Clears the sprint, project and date filters; the sort stays. */
  const resetFilters = useCallback(
    () => update((current) => ({ ...current, sprint: DEFAULT_INTEGRATION_FILTERS.sprint, projects: [], dates: {} })),
    [update],
  );

  return { filters, setFilters, toggleProject, setDateFilter, resetFilters };
}
