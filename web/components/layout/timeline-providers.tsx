"use client";

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

import { dayKey, todayInZone } from "@/lib/dates/day";
import { useTimezone } from "@/lib/dates/timezone";

// The day shown by the day lists and the timeline (a calendar day of the user), and whether
// a drag is over the timeline. Both live in the dashboard and reset when it mounts again.

interface TimelineDateValue {
  selectedDate: Date;
  setSelectedDate: (date: Date) => void;
}

interface TimelineDragValue {
  isOverTimeline: boolean;
  setIsOverTimeline: (over: boolean) => void;
}

const TimelineDateContext = createContext<TimelineDateValue | null>(null);
const TimelineDragContext = createContext<TimelineDragValue | null>(null);

export function TimelineDateProvider({ children }: { children: ReactNode }) {
  const zone = useTimezone();
  const [shown, setShown] = useState(() => ({ zone, date: todayInZone(zone), chosen: false }));
  // Until a day is chosen the shared day is the user's today, also once the settings name another zone than the fallback.
  if (!shown.chosen && shown.zone !== zone) {
    const today = todayInZone(zone);
    setShown({ zone, date: dayKey(today) === dayKey(shown.date) ? shown.date : today, chosen: false });
  }
  const setSelectedDate = useCallback((date: Date) => setShown((last) => ({ zone: last.zone, date, chosen: true })), []);
  const value = useMemo(() => ({ selectedDate: shown.date, setSelectedDate }), [shown.date, setSelectedDate]);
  return <TimelineDateContext.Provider value={value}>{children}</TimelineDateContext.Provider>;
}

export function useTimelineDate(): TimelineDateValue {
  const value = useContext(TimelineDateContext);
  if (!value) throw new Error("useTimelineDate must be used within a TimelineDateProvider");
  return value;
}

export function TimelineDragProvider({ children }: { children: ReactNode }) {
  const [isOverTimeline, setIsOverTimeline] = useState(false);
  const value = useMemo(() => ({ isOverTimeline, setIsOverTimeline }), [isOverTimeline]);
  return <TimelineDragContext.Provider value={value}>{children}</TimelineDragContext.Provider>;
}

export function useTimelineDrag(): TimelineDragValue {
  const value = useContext(TimelineDragContext);
  if (!value) throw new Error("useTimelineDrag must be used within a TimelineDragProvider");
  return value;
}
