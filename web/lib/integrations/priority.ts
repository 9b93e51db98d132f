// The priority names of the outside tools, in both languages, and their order.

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
