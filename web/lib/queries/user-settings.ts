import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { userSettingsKeys } from "@/lib/query/keys";
import type { UserSettings } from "@/lib/types";

/** The user's settings; not asked for until the session is signed in, so screens keep their defaults. */
export function useUserSettings() {
  const { status } = useTauriSession();
  return useQuery({
    queryKey: userSettingsKeys.all,
    queryFn: () => ApiClient.get<UserSettings>("/api/user/settings"),
    enabled: status === "authenticated",
  });
}
