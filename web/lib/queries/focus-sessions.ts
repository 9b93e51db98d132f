import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { focusSessionKeys } from "@/lib/query/keys";
import type { ActiveFocus } from "@/lib/types";

/** The running focus session; each request names the session this window last saw running. */
export function useActiveFocusSession() {
  const queryClient = useQueryClient();
  return useQuery({
    queryKey: focusSessionKeys.active(),
    queryFn: () => {
      const known = queryClient.getQueryData<ActiveFocus>(focusSessionKeys.active())?.session?.id;
      const query = known ? `?knownSessionId=${encodeURIComponent(known)}` : "";
      return ApiClient.get<ActiveFocus>(`/api/focus-sessions/active${query}`);
    },
  });
}
