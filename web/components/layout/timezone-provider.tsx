"use client";

import { createContext, useContext, type ReactNode } from "react";

import { isKnownTimeZone } from "@/lib/dates/day";
import { useUserSettings } from "@/lib/queries/user-settings";

// The user's IANA time zone, in which the planning screens compare days.

export const DEFAULT_TIMEZONE = "Europe/Paris";

const TimezoneContext = createContext<string>(DEFAULT_TIMEZONE);

export function TimezoneProvider({ children }: { children: ReactNode }) {
  const { data } = useUserSettings();
  const stored = data?.timezone;
  // A zone this browser does not know would make every day comparison throw.
  const timezone = typeof stored === "string" && stored !== "" && isKnownTimeZone(stored) ? stored : DEFAULT_TIMEZONE;
  return <TimezoneContext.Provider value={timezone}>{children}</TimezoneContext.Provider>;
}

/** The user's time zone; "Europe/Paris" until the settings have loaded, and outside the provider. */
export function useTimezone(): string {
  return useContext(TimezoneContext);
}
