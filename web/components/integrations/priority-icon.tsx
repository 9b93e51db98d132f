import * as React from "react";
import { cn } from "@/lib/utils";

export type PriorityLevel = "highest" | "high" | "medium" | "low" | "lowest";

const LEVEL_OF_NAME: Record<string, PriorityLevel> = {
  highest: "highest",
  "très haute": "highest",
  critical: "highest",
  high: "high",
  haute: "high",
  major: "high",
  medium: "medium",
  moyenne: "medium",
  low: "low",
  basse: "low",
  minor: "low",
  lowest: "lowest",
  "très basse": "lowest",
  trivial: "lowest",
};

const RANKS: Record<PriorityLevel, number> = { highest: 0, high: 1, medium: 2, low: 3, lowest: 4 };

export const PRIORITY_COLORS: Record<PriorityLevel, string> = {
  highest: "#CD1316",
  high: "#E9494A",
  medium: "#EA7D24",
  low: "#2D8738",
  lowest: "#57A55A",
};

/** The level of a priority name, matched without regard to case; undefined when the name is unknown. */
export function priorityLevel(priority: string | null | undefined): PriorityLevel | undefined {
  const key = (priority ?? "").trim().normalize("NFC").toLowerCase();
  return Object.prototype.hasOwnProperty.call(LEVEL_OF_NAME, key) ? LEVEL_OF_NAME[key] : undefined;
}

/** 0 (highest) to 4 (lowest); 2.5 for an empty or unknown priority, so that those sort just after medium. */
export function priorityRank(priority: string | null | undefined): number {
  const level = priorityLevel(priority);
  return level === undefined ? 2.5 : RANKS[level];
}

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
