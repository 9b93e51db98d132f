import * as React from "react";

import type { RitualMode } from "@/lib/types";

import { OptionCard } from "./option-card";

export interface RitualModeOption {
  value: RitualMode;
  title: string;
  description: string;
  picture: string;
}

export const RITUAL_MODES: readonly RitualModeOption[] = [
  {
    value: "separate",
    title: "Separate",
    description: "Daily planning in the morning, wrap-up in the evening",
    picture: "/images/ritual-separate.svg",
  },
  {
    value: "morning",
    title: "Morning ritual",
    description: "Wrap-up yesterday + plan today, all in the morning",
    picture: "/images/ritual-morning.svg",
  },
  {
    value: "evening",
    title: "Evening ritual",
    description: "Wrap-up today + plan tomorrow, all in the evening",
    picture: "/images/ritual-evening.svg",
  },
];

export interface RitualModePickerProps {
  /** The selected mode; none selects no card. */
  value: RitualMode | null | undefined;
  onChange: (mode: RitualMode) => void;
  disabled?: boolean;
}

/** The three ways of running the daily ritual, one card each. */
export function RitualModePicker({ value, onChange, disabled = false }: RitualModePickerProps) {
  return (
    <div role="radiogroup" aria-label="Ritual mode" className="space-y-3">
      {RITUAL_MODES.map((mode) => (
        <OptionCard
          key={mode.value}
          visual={
            // A fixed drawing of the export, not an outside picture.
            <img src={mode.picture} alt="" width={40} height={40} className="h-10 w-10" />
          }
          title={mode.title}
          description={mode.description}
          selected={value === mode.value}
          disabled={disabled}
          onClick={() => onChange(mode.value)}
        />
      ))}
    </div>
  );
}
