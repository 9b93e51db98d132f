"use client";

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

// Whether the quick-add dialog is open, and with what. Lives in the root frame,
// so the state survives navigation within a window; each window has its own.

export interface QuickAddOptions {
  startFocus?: boolean;
}

interface QuickAddTaskValue {
  isOpen: boolean;
  prefilledDate: Date | null;
  startFocus: boolean;
  openQuickAdd: (date?: Date | null, options?: QuickAddOptions) => void;
  closeQuickAdd: () => void;
}

const QuickAddTaskContext = createContext<QuickAddTaskValue | null>(null);

export function QuickAddTaskProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState({ isOpen: false, prefilledDate: null as Date | null, startFocus: false });

  const openQuickAdd = useCallback((date?: Date | null, options?: QuickAddOptions) => {
    setState({ isOpen: true, prefilledDate: date ?? null, startFocus: options?.startFocus === true });
  }, []);
  const closeQuickAdd = useCallback(() => setState({ isOpen: false, prefilledDate: null, startFocus: false }), []);

  const value = useMemo(() => ({ ...state, openQuickAdd, closeQuickAdd }), [state, openQuickAdd, closeQuickAdd]);
  return <QuickAddTaskContext.Provider value={value}>{children}</QuickAddTaskContext.Provider>;
}

export function useQuickAddTask(): QuickAddTaskValue {
  const value = useContext(QuickAddTaskContext);
  if (!value) throw new Error("useQuickAddTask must be used within a QuickAddTaskProvider");
  return value;
}
