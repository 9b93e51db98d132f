"use client";

import { useEffect, useState } from "react";

import { todayKeyInZone } from "./day";

/** How often the screens that follow the current day look at the clock again. */
export const DAY_CHECK_INTERVAL_MS = 60_000;

/** The user's today ("yyyy-MM-dd" in the zone), moved on within a minute of the user's midnight. */
export function useTodayKey(zone: string): string {
  const [kept, setKept] = useState(() => ({ zone, key: todayKeyInZone(zone) }));
  const current = kept.zone === zone ? kept.key : todayKeyInZone(zone);
  useEffect(() => {
    const check = () => setKept((last) => {
      const key = todayKeyInZone(zone);
      return last.zone === zone && last.key === key ? last : { zone, key };
    });
    check();
    const timer = window.setInterval(check, DAY_CHECK_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [zone]);
  return current;
}
