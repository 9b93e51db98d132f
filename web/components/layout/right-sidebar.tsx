"use client";

import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

import { LocalSettingsStore, type RightPanelId } from "./local-settings-store";

export type { RightPanelId } from "./local-settings-store";

// Which side panel the dashboard shows at its right (null: none). The choice is
// read from local storage once per mount and written through on every change;
// this state stays the truth, so the rail keeps working when storage fails.

interface RightSidebarValue {
  activePanel: RightPanelId | null;
  setActivePanel: (panel: RightPanelId | null) => void;
}

const RightSidebarContext = createContext<RightSidebarValue | null>(null);

export function RightSidebarProvider({ children }: { children: ReactNode }) {
  const [activePanel, setPanel] = useState<RightPanelId | null>(() =>
    LocalSettingsStore.getInstance().getRightSidebarActivePanel(),
  );
  const setActivePanel = useCallback((panel: RightPanelId | null) => {
    setPanel(panel);
    LocalSettingsStore.getInstance().setRightSidebarActivePanel(panel);
  }, []);
  const value = useMemo(() => ({ activePanel, setActivePanel }), [activePanel, setActivePanel]);
  return <RightSidebarContext.Provider value={value}>{children}</RightSidebarContext.Provider>;
}

export function useRightSidebar(): RightSidebarValue {
  const value = useContext(RightSidebarContext);
  if (!value) throw new Error("useRightSidebar must be used within a RightSidebarProvider");
  return value;
}
