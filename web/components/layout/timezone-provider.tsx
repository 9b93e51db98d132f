"use client";

import type { ReactNode } from "react";

import { DEFAULT_TIME_ZONE, isKnownTimeZone } from "@/lib/dates/day";
import { TimezoneContext } from "@/lib/dates/timezone";
import { useUserSettings } from "@/lib/queries/user-settings";

// The user's IANA time zone, in which the planning screens compare days.

export function TimezoneProvider({ children }: { children: ReactNode }) {
  const { data } = useUserSettings();
  const stored = data?.timezone;
  // A zone this browser does not know would make every day comparison throw.
  const timezone = typeof stored === "string" && stored !== "" && isKnownTimeZone(stored) ? stored : DEFAULT_TIME_ZONE;
  return <TimezoneContext.Provider value={timezone}>{children}</TimezoneContext.Provider>;
}

