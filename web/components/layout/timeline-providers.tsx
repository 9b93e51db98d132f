"use client";

import { startOfDay } from "date-fns";
import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

// The day shown by the day lists and the timeline, and whether a drag is over
// the timeline. Both live in the dashboard and reset when it mounts again.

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
  const [selectedDate, setSelectedDate] = useState(() => startOfDay(new Date()));
  const value = useMemo(() => ({ selectedDate, setSelectedDate }), [selectedDate]);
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
