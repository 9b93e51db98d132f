"use client";

import { usePlatform } from "@/lib/platform";
import { cn } from "@/lib/utils";

import { dragRegion } from "./drag-regions";

// The regions of the dashboard frame that the navigation, the side panels and
// the highlight banner fill. They carry the frame's drag marks and sizes and
// show nothing of their own.

/** The strip across the top by which the window is dragged: room for the title-bar buttons on the desktop. */
export function TopDragStrip() {
  const { isTauri } = usePlatform();
  return <div {...dragRegion} data-testid="top-drag-strip" className={cn("w-full shrink-0", isTauri ? "h-6" : "h-2")} />;
}

/** The navigation column at the left: 208 px, 64 px collapsed. */
export function SidebarRegion({ isCollapsed }: { isCollapsed: boolean; onToggleCollapse: () => void }) {
  return (
    <aside
      {...dragRegion}
      data-testid="sidebar"
      className={cn("h-full shrink-0 transition-[width] duration-300", isCollapsed ? "w-16" : "w-52")}
    />
  );
}

/** The rail of side-panel buttons at the far right. */
export function RightPanelRailRegion() {
  return <div data-testid="right-panel-rail" className="h-full w-14 shrink-0 rounded-r-xl border" />;
}

/** The box the active side panel is drawn in. */
export function RightPanelHostRegion() {
  return <div data-testid="right-panel-host" className="h-full w-full border-y border-l bg-card shadow-sm" />;
}
