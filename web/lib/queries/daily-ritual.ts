import { useQuery } from "@tanstack/react-query";
import { NOT_KEPT, stableText } from "@/lib/writes/outcome";
import { ApiClient } from "@/lib/api/client";
import { dayKey } from "@/lib/dates/day";
import { dailyRitualKeys } from "@/lib/query/keys";
import type { DailyRitual } from "@/lib/types";

import { refuseTemporary, useWrite } from "./write";

/** The daily ritual of a user's day (a calendar day); null while that day has none. */
export function useDailyRitual(date: Date) {
  const day = dayKey(date);
  return useQuery({
    queryKey: dailyRitualKeys.day(day),
    // The service answers null for a day without a record; the cache cannot hold "no value".
    queryFn: async () => (await ApiClient.get<DailyRitual | null>(`/api/daily-ritual?date=${day}`)) ?? null,
  });
}

/** What planning ({highlightId, timeline}) and the wrap-up ({notes, wrapupCompletedAt} or {notes}) send. */
export type DailyRitualPayload = Partial<Omit<DailyRitual, "date">>;

function useRitualWrite(date: Date, error: string) {
  const day = dayKey(date);
  return useWrite<DailyRitual, DailyRitualPayload>({
    // A record must never keep the id of a row the service has not created yet.
    refuse: (payload) => refuseTemporary(payload.highlightId, ...(payload.timeline ?? [])),
    request: (payload, _client, options) => ApiClient.post<DailyRitual>("/api/daily-ritual", { ...payload, date: day }, options),
    // A ritual write sets its fields to the values sent: it is in the day's record when they are.
    confirm: async (payload, client) => {
      const key = dailyRitualKeys.day(day);
      await client.cancelQueries({ queryKey: key });
      const fresh = await client.fetchQuery({
        queryKey: key, staleTime: 0,
        queryFn: async () => (await ApiClient.get<DailyRitual | null>(`/api/daily-ritual?date=${day}`)) ?? null,
      });
      if (!fresh) return NOT_KEPT;
      const held = Object.entries(payload).every(([name, value]) => {
        const now = fresh[name as keyof DailyRitual];
        // The completion's time is the service's own; that it is set is what counts.
        if (name === "wrapupCompletedAt") return (now === null || now === undefined) === (value === null || value === undefined);
        return stableText(now ?? null) === stableText(value ?? null);
      });
      return held ? fresh : NOT_KEPT;
    },
    error,
    invalidate: [dailyRitualKeys.day(day)],
  });
}

/** Saves the date's planning; only the fields sent change. */
export function useSaveDailyRitual(date: Date) {
  return useRitualWrite(date, "Failed to save daily ritual");
}

/** Saves the date's wrap-up; only the fields sent change. */
export function useSaveWrapup(date: Date) {
  return useRitualWrite(date, "Failed to save wrap-up");
}
