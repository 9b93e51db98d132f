import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { calendarConnectionKeys } from "@/lib/query/keys";
import type { CalendarConnection } from "@/lib/types";

async function fetchConnections(): Promise<CalendarConnection[]> {
  try {
    return await ApiClient.get<CalendarConnection[]>("/api/calendar-connections");
  } catch (error) {
    console.error("Error fetching connections:", error);
    throw error;
  }
}

/**
 * The user's calendar connections. Every list on a page shares one cached copy, read again whenever a
 * screen that shows it opens; `refetch` reads it again for all of them and resolves once it has answered.
 */
export function useCalendarConnections() {
  const query = useQuery({
    queryKey: calendarConnectionKeys.all,
    queryFn: fetchConnections,
    refetchOnMount: "always",
  });
  const { refetch } = query;
  return {
    connections: query.data ?? [],
    isLoading: query.isPending,
    /** The last read failed (after the cache's retry); `connections` is then what was read before, or empty. */
    isError: query.isError,
    refetch: async (): Promise<void> => {
      await refetch();
    },
  };
}
