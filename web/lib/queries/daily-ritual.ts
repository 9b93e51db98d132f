import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { localDay, type DateInput } from "@/lib/dates/day";
import { dailyRitualKeys } from "@/lib/query/keys";
import type { DailyRitual } from "@/lib/types";

import { refuseTemporary, useWrite } from "./write";

/** The daily ritual of a date's machine-local day; null while that day has none. */
export function useDailyRitual(date: DateInput) {
  const day = localDay(date);
  return useQuery({
    queryKey: dailyRitualKeys.day(day),
    // The service answers null for a day without a record; the cache cannot hold "no value".
    queryFn: async () => (await ApiClient.get<DailyRitual | null>(`/api/daily-ritual?date=${day}`)) ?? null,
  });
}

/** What planning ({highlightId, timeline}) and the wrap-up ({notes, wrapupCompletedAt} or {notes}) send. */
export type DailyRitualPayload = Partial<Omit<DailyRitual, "date">>;

function useRitualWrite(date: DateInput, error: string) {
  const day = localDay(date);
  return useWrite<DailyRitual, DailyRitualPayload>({
    // A record must never keep the id of a row the service has not created yet.
    refuse: (payload) => refuseTemporary(payload.highlightId, ...(payload.timeline ?? [])),
    request: (payload) => ApiClient.post<DailyRitual>("/api/daily-ritual", { ...payload, date: day }),
    error,
    invalidate: [dailyRitualKeys.day(day)],
  });
}

/** Saves the date's planning; only the fields sent change. */
export function useSaveDailyRitual(date: DateInput) {
  return useRitualWrite(date, "Failed to save daily ritual");
}

/** Saves the date's wrap-up; only the fields sent change. */
export function useSaveWrapup(date: DateInput) {
  return useRitualWrite(date, "Failed to save wrap-up");
}
