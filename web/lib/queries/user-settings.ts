import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { userSettingsKeys } from "@/lib/query/keys";
import type { UserSettings } from "@/lib/types";

import { useWrite } from "./write";

/** The user's settings; not asked for until the session is signed in, so screens keep their defaults. */
export function useUserSettings() {
  const { status } = useTauriSession();
  return useQuery({
    queryKey: userSettingsKeys.all,
    queryFn: () => ApiClient.get<UserSettings>("/api/user/settings"),
    enabled: status === "authenticated",
  });
}

/** Sends the changed settings only (the settings screens send one field at a time); shown at once. */
export function useUpdateUserSettings() {
  return useWrite<UserSettings, Partial<UserSettings>, UserSettings>({
    request: (changes) => ApiClient.patch<UserSettings>("/api/user/settings", changes),
    optimistic: { key: userSettingsKeys.all, apply: (settings, changes) => ({ ...settings, ...changes }) },
    success: "Settings updated",
    error: "Failed to update settings",
    invalidate: [userSettingsKeys.all],
    emit: ["user-settings"],
  });
}

/** Where the user stands with the onboarding, for the first page and the onboarding itself. */
export function useOnboarding() {
  const { status } = useTauriSession();
  const settings = useUserSettings();
  const update = useUpdateUserSettings();
  const { mutate, mutateAsync } = update;
  return {
    isAuthenticated: status === "authenticated",
    isUnauthenticated: status === "unauthenticated",
    isCompleted: settings.data?.hasCompletedOnboarding === true,
    isLoading: status === "loading" || (status === "authenticated" && settings.isPending),
    isError: settings.isError,
    /** Marks it done without waiting for the answer. */
    completeOnboarding: () => mutate({ hasCompletedOnboarding: true }),
    /** Starts it over; the promise settles with the write. */
    resetOnboarding: () => mutateAsync({ hasCompletedOnboarding: false }),
  };
}
