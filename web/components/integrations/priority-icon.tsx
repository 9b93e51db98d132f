import * as React from "react";
import { priorityLevel, type PriorityLevel } from "@/lib/integrations/priority";
import { cn } from "@/lib/utils";

export const PRIORITY_COLORS: Record<PriorityLevel, string> = {
  highest: "#CD1316",
  high: "#E9494A",
  medium: "#EA7D24",
  low: "#2D8738",
  lowest: "#57A55A",
};

const chevronUp = (y: number) => `M4 ${y + 3} 8 ${y} 12 ${y + 3}`;
const chevronDown = (y: number) => `M4 ${y} 8 ${y + 3} 12 ${y}`;

const GLYPHS: Record<PriorityLevel, string> = {
  highest: `${chevronUp(3)} ${chevronUp(8)}`,
  high: chevronUp(6),
  medium: "M4 6h8 M4 10h8",
  low: chevronDown(6),
  lowest: `${chevronDown(4)} ${chevronDown(9)}`,
};

export function PriorityIcon({ priority, className }: { priority?: string | null; className?: string }) {
  // An unknown priority is drawn as medium.
  const level = priorityLevel(priority) ?? "medium";
  return (
    <svg
      viewBox="0 0 16 16"
      role="img"
      aria-label={priority || level}
      data-level={level}
      className={cn("h-3.5 w-3.5 shrink-0", className)}
    >
      <path
        d={GLYPHS[level]}
        fill="none"
        stroke={PRIORITY_COLORS[level]}
        strokeWidth="2"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}
