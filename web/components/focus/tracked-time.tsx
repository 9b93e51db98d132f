"use client";

import { useEffect, useReducer } from "react";
import { cn } from "@/lib/utils";

/** Whole hours, ":" and the minutes on two digits: 5 → "0:05", 90 → "1:30". */
export function formatClock(minutes: number): string {
  const whole = Math.max(0, Math.floor(minutes));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** `formatClock` of the whole minutes in a count of seconds. */
export function formatClockSeconds(seconds: number): string {
  return formatClock(Math.floor(Math.max(0, seconds) / 60));
}

const REDRAW_MS = 1_000;

/** Redraws the caller every second while `running`. */
function useSecondTick(running: boolean) {
  const [, tick] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(tick, REDRAW_MS);
    return () => clearInterval(timer);
  }, [running]);
}

export interface TrackedTimeProps {
  getSeconds: () => number;
  running: boolean;
  format?: (seconds: number) => string;
  className?: string;
}

/** The tracked seconds in tabular digits, counting forward while running. */
export function TrackedTime({ getSeconds, running, format = formatClockSeconds, className }: TrackedTimeProps) {
  useSecondTick(running);
  return <span className={cn("tabular-nums", className)}>{format(getSeconds())}</span>;
}

export interface PlannedProgressFillProps {
  getSeconds: () => number;
  running: boolean;
  plannedSeconds: number;
  className?: string;
}

/** A faint green layer behind its container's content, as wide as the share of the planned time spent. */
export function PlannedProgressFill({ getSeconds, running, plannedSeconds, className }: PlannedProgressFillProps) {
  useSecondTick(running);
  const share = plannedSeconds > 0 ? Math.min(100, (getSeconds() / plannedSeconds) * 100) : 0;
  return (
    <span
      aria-hidden
      data-testid="planned-progress-fill"
      className={cn(
        "pointer-events-none absolute inset-y-0 left-0 bg-green-500/15 transition-[width] duration-1000 ease-linear",
        className,
      )}
      style={{ width: `${Math.max(0, share)}%` }}
    />
  );
}
