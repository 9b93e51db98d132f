"use client";

import * as React from "react";

import { LoadFailure } from "@/components/ui/load-failure";
import { useUserSettings } from "@/lib/queries/user-settings";
import type { UserSettings } from "@/lib/types";

export interface SettingsGateProps {
  children: (settings: UserSettings | undefined, isLoading: boolean) => React.ReactNode;
}

/**
 * The settings a page shows, or why they are missing. A failed read says so with a retry instead of showing the
 * defaults: a click on a default would write it over the value the service really holds.
 */
export function SettingsGate({ children }: SettingsGateProps) {
  const settings = useUserSettings();
  const [retrying, setRetrying] = React.useState(false);
  if (settings.isError && settings.data === undefined) {
    const retry = async () => {
      setRetrying(true);
      await settings.refetch();
      setRetrying(false);
    };
    return <LoadFailure message="Your settings could not be loaded." onRetry={retry} retrying={retrying} />;
  }
  return <>{children(settings.data, settings.isPending)}</>;
}
