"use client";

import { usePlatform } from "@/lib/platform";
import { cn } from "@/lib/utils";

import { dragRegion } from "./drag-regions";

// The bare strip the highlight banner leaves at the top of the dashboard.

/** The strip across the top by which the window is dragged: room for the title-bar buttons on the desktop. */
export function TopDragStrip() {
  const { isTauri } = usePlatform();
  return <div {...dragRegion} data-testid="top-drag-strip" className={cn("w-full shrink-0", isTauri ? "h-6" : "h-2")} />;
}
