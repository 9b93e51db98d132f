"use client";

import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

// Which side panel the dashboard shows at its right (null: none). The first
// start opens the timeline panel.

export type RightPanelId = "timeline" | "daily-tasks" | "backlog" | "jira" | "notion";

interface RightSidebarValue {
  activePanel: RightPanelId | null;
  setActivePanel: (panel: RightPanelId | null) => void;
}

const RightSidebarContext = createContext<RightSidebarValue | null>(null);

export function RightSidebarProvider({ children }: { children: ReactNode }) {
  const [activePanel, setActivePanel] = useState<RightPanelId | null>("timeline");
  const value = useMemo(() => ({ activePanel, setActivePanel }), [activePanel]);
  return <RightSidebarContext.Provider value={value}>{children}</RightSidebarContext.Provider>;
}

export function useRightSidebar(): RightSidebarValue {
  const value = useContext(RightSidebarContext);
  if (!value) throw new Error("useRightSidebar must be used within a RightSidebarProvider");
  return value;
}
