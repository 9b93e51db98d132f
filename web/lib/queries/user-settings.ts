import { useQuery } from "@tanstack/react-query";
import { NOT_KEPT, stableText } from "@/lib/writes/outcome";
import { ApiClient } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { userSettingsKeys } from "@/lib/query/keys";
import type { UserSettings } from "@/lib/types";

import { useWrite } from "./write";
import { loadFailed } from "@/lib/query/load-state";

/** The user's settings; not asked for until the session is signed in, so screens keep their defaults. */
export function useUserSettings() {
  const { status } = useTauriSession();
  return useQuery({
    queryKey: userSettingsKeys.all,
    queryFn: () => ApiClient.get<UserSettings>("/api/user/settings"),
    enabled: status === "authenticated",
  });
}

/** Fields that keep a layout choice of a screen (the calendar's day count), not a setting the user saves. */
const LAYOUT_FIELDS: readonly (keyof UserSettings)[] = ["calendarDaysVisible"];

const isLayoutChoice = (changes: Partial<UserSettings>) => {
  const fields = Object.keys(changes) as (keyof UserSettings)[];
  return fields.length > 0 && fields.every((field) => LAYOUT_FIELDS.includes(field));
};

/**
 * Sends the changed settings only (the settings screens send one field at a time); shown at once.
 * A layout choice is kept the same way but without "Settings updated": the screen shows the change.
 */
export function useUpdateUserSettings() {
  return useWrite<UserSettings, Partial<UserSettings>, UserSettings>({
    request: (changes, _client, options) => ApiClient.patch<UserSettings>("/api/user/settings", changes, options),
    confirm: async (changes, client) => {
      await client.cancelQueries({ queryKey: userSettingsKeys.all });
      const fresh = await client.fetchQuery({
        queryKey: userSettingsKeys.all, queryFn: () => ApiClient.get<UserSettings>("/api/user/settings"), staleTime: 0,
      });
      const held = Object.entries(changes).every(([name, value]) => stableText(fresh[name as keyof UserSettings]) === stableText(value));
      return held ? fresh : NOT_KEPT;
    },
    optimistic: { key: userSettingsKeys.all, apply: (settings, changes) => ({ ...settings, ...changes }) },
    success: (_answer, changes) => (isLayoutChoice(changes) ? null : "Settings updated"),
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
    isError: loadFailed(settings),
    /** Marks it done without waiting for the answer. */
    completeOnboarding: () => mutate({ hasCompletedOnboarding: true }),
    /** Starts it over; the promise settles with the write. */
    resetOnboarding: () => mutateAsync({ hasCompletedOnboarding: false }),
  };
}
