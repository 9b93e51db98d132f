"use client";

import * as React from "react";
import { motion } from "framer-motion";
import { Check } from "lucide-react";
import { cn } from "@/lib/utils";

export interface SelectionCardProps {
  selected: boolean;
  onClick: () => void;
  /** "multiple": one of many picks (a round check); "single": one choice among the cards (a dot). */
  mode: "multiple" | "single";
  disabled?: boolean;
  children: React.ReactNode;
  className?: string;
}

/** A full-width card the user picks, with its mark at the top right. */
export function SelectionCard({ selected, onClick, mode, disabled = false, children, className }: SelectionCardProps) {
  return (
    <motion.button
      type="button"
      role={mode === "multiple" ? "checkbox" : "radio"}
      aria-checked={selected}
      disabled={disabled}
      onClick={onClick}
      whileHover={disabled ? undefined : { scale: 1.02 }}
      whileTap={disabled ? undefined : { scale: 0.98 }}
      className={cn(
        "relative w-full rounded-lg border-2 px-4 py-3 pr-10 text-left transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
        selected ? "border-primary bg-primary/5 ring-1 ring-primary" : "border-border hover:border-primary/40",
        disabled && "opacity-50",
        className,
      )}
    >
      {children}
      <span className="absolute right-3 top-3" aria-hidden>
        {mode === "multiple" ? (
          selected ? (
            <span className="flex h-5 w-5 items-center justify-center rounded-full bg-primary text-primary-foreground">
              <Check className="h-3 w-3" />
            </span>
          ) : (
            <span className="block h-5 w-5 rounded-full border-2 border-muted-foreground/40" />
          )
        ) : (
          <span
            className={cn(
              "flex h-4 w-4 items-center justify-center rounded-full border-2",
              selected ? "border-primary" : "border-muted-foreground/40",
            )}
          >
            {selected && <span className="h-2 w-2 rounded-full bg-primary" />}
          </span>
        )}
      </span>
    </motion.button>
  );
}
