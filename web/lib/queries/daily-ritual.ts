import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { localDay, type DateInput } from "@/lib/dates/day";
import { dailyRitualKeys } from "@/lib/query/keys";
import type { DailyRitual } from "@/lib/types";

/** The daily ritual of a date's machine-local day; null while that day has none. */
export function useDailyRitual(date: DateInput) {
  const day = localDay(date);
  return useQuery({
    queryKey: dailyRitualKeys.day(day),
    // The service answers null for a day without a record; the cache cannot hold "no value".
    queryFn: async () => (await ApiClient.get<DailyRitual | null>(`/api/daily-ritual?date=${day}`)) ?? null,
  });
}
