"use client";

import { createContext, useContext, type ReactNode } from "react";

import { useUserSettings } from "@/lib/queries/user-settings";

// The user's IANA time zone, in which the planning screens compare days.

export const DEFAULT_TIMEZONE = "Europe/Paris";

const TimezoneContext = createContext<string>(DEFAULT_TIMEZONE);

export function TimezoneProvider({ children }: { children: ReactNode }) {
  const { data } = useUserSettings();
  const timezone = typeof data?.timezone === "string" && data.timezone !== "" ? data.timezone : DEFAULT_TIMEZONE;
  return <TimezoneContext.Provider value={timezone}>{children}</TimezoneContext.Provider>;
}

/** The user's time zone; "Europe/Paris" until the settings have loaded, and outside the provider. */
export function useTimezone(): string {
  return useContext(TimezoneContext);
}
