"use client";

import { createContext, useContext } from "react";
import type { Task } from "@/lib/types";

// What focus mode offers the rest of the dashboard. The provider lives around the
// main window's dashboard frame; pieces that may also run outside it (cards, the task
// dialog, quick add, the backlog) read it through `useFocusModeOptional` and hide their
// focus controls when it gives null.

export interface EnterFocusOptions {
  /** Start the timer at once (otherwise the task is focused paused). */
  startTimer?: boolean;
}

export interface FocusModeValue {
  /** The focused task as the task list has it, or null. */
  focusedTask: Task | null;
  focusedTaskId: string | null;
  isOverlayOpen: boolean;
  /** A session exists, confirmed or still pending. */
  isRunning: boolean;
  enterFocus: (taskId: string, options?: EnterFocusOptions) => void;
  openOverlay: () => void;
  exitOverlay: () => void;
  toggleTimer: () => void;
  completeFocusedTask: () => void;
  dismissFocus: () => void;
  /** Set by the task cards while the pointer is over them (null when it leaves). */
  setHoveredTask: (taskId: string | null) => void;
  /** Seconds tracked on the focused task, the running session included. */
  getElapsedSeconds: () => number;
  adjustTrackedSeconds: (totalSeconds: number) => void;
}

export const FocusModeContext = createContext<FocusModeValue | null>(null);

export function useFocusMode(): FocusModeValue {
  const value = useContext(FocusModeContext);
  if (!value) throw new Error("useFocusMode must be used within a FocusModeProvider");
  return value;
}

/** Focus mode, or null outside its provider. */
export function useFocusModeOptional(): FocusModeValue | null {
  return useContext(FocusModeContext);
}
