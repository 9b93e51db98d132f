"use client";

import { createContext, useContext } from "react";

import { DEFAULT_TIME_ZONE } from "./day";

// The user's IANA time zone, in which every screen counts its days. The dashboard's
// provider (components/layout/timezone-provider) fills it from the settings; the data
// hooks that send or find a day read it here.

export const TimezoneContext = createContext<string>(DEFAULT_TIME_ZONE);

/** The user's time zone; "Europe/Paris" until the settings have loaded, and outside the provider. */
export function useTimezone(): string {
  return useContext(TimezoneContext);
}
