// Requests and rules of the calendar connections, shared by the calendars settings page, the onboarding's
// calendar step and the timeline (which syncs on each range change and reports expired authorisations).
import { ApiClient } from "@/lib/api/client";
import type { CalendarConnection, CalendarSyncResult } from "@/lib/types";

/** The calendars settings page: the default route the Google consent returns to. */
export const CALENDARS_ROUTE = "/settings/calendars";

export type ConnectionUpdate = { id: string; isActive: boolean } | { id: string; isExportTarget: true };

export function updateConnection(update: ConnectionUpdate): Promise<unknown> {
  return ApiClient.patch("/api/calendar-connections", update);
}

export function removeConnection(id: string): Promise<unknown> {
  return ApiClient.delete(`/api/calendar-connections?${new URLSearchParams({ id })}`);
}

/** A sync of the user's calendars: for a range of instants (ISO texts), or with {} for the service's choice. */
export function requestCalendarSync(range?: { startDate: string; endDate: string }): Promise<CalendarSyncResult> {
  return ApiClient.post<CalendarSyncResult>("/api/calendar-sync", range ?? {});
}

/**
 * Whether a sync answer may have brought changes to read: some calendar was synced. When none was (no
 * connection, or none reachable), nothing was imported or exported, and reading the events and the whole
 * task list again would only send them once more. An answer without the count is taken as a change.
 */
export function syncMayHaveChanged(result: Pick<CalendarSyncResult, "syncedCount"> | null | undefined): boolean {
  return typeof result?.syncedCount !== "number" || result.syncedCount > 0;
}

/** The names of the connections whose authorisation expired, in the answer's order. */
export function authErrorNames(result: Pick<CalendarSyncResult, "results"> | null | undefined): string[] {
  const results = Array.isArray(result?.results) ? result.results : [];
  return results.filter((r) => r?.status === "auth_error").map((r) => String(r.connectionName ?? ""));
}

/**
 * The writes that complete the setup, in the order they are sent: each connection (in list order) whose
 * active state differs from its selection, then the export target when one was chosen.
 */
export function setupRequests(
  connections: readonly CalendarConnection[],
  selectedIds: readonly string[],
  exportId: string | null,
): ConnectionUpdate[] {
  const selected = new Set(selectedIds);
  const requests: ConnectionUpdate[] = connections
    .filter((c) => c.isActive !== selected.has(c.id))
    .map((c) => ({ id: c.id, isActive: selected.has(c.id) }));
  if (exportId) requests.push({ id: exportId, isExportTarget: true });
  return requests;
}

/** Sends the setup's writes one after the other; the first failure stops the rest and rejects. */
export async function applyCalendarSetup(
  connections: readonly CalendarConnection[],
  selectedIds: readonly string[],
  exportId: string | null,
): Promise<void> {
  for (const request of setupRequests(connections, selectedIds, exportId)) await updateConnection(request);
}

export type CalendarReturn = { kind: "error"; error: string } | { kind: "onboarding" } | null;

/** What the Google consent's return left in the query: a failure wins over a fresh connection. */
export function readCalendarReturn(search: string): CalendarReturn {
  const params = new URLSearchParams(search);
  const error = params.get("error");
  if (error !== null) return { kind: "error", error };
  if (params.get("onboarding") === "true") return { kind: "onboarding" };
  return null;
}
