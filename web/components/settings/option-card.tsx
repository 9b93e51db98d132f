import * as React from "react";
import { cva } from "class-variance-authority";
import { Check } from "lucide-react";

import { cn } from "@/lib/utils";

const optionCardVariants = cva(
  "flex w-full items-center gap-4 rounded-lg border p-4 text-left transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50",
  {
    variants: {
      selected: {
        true: "border-primary bg-primary/5",
        false: "border-border bg-card hover:bg-surface-hover",
      },
    },
    defaultVariants: { selected: false },
  },
);

export interface OptionCardProps extends Omit<React.ButtonHTMLAttributes<HTMLButtonElement>, "title"> {
  /** A 40 px picture or icon. */
  visual: React.ReactNode;
  title: React.ReactNode;
  description?: React.ReactNode;
  /** Drawn under the description (a status). */
  extra?: React.ReactNode;
  selected: boolean;
}

/** A full-width selectable card of a one-of-several choice. */
export const OptionCard = React.forwardRef<HTMLButtonElement, OptionCardProps>(
  ({ visual, title, description, extra, selected, className, type = "button", ...props }, ref) => (
    <button
      ref={ref}
      type={type}
      role="radio"
      aria-checked={selected}
      className={cn(optionCardVariants({ selected }), className)}
      {...props}
    >
      <span className="flex h-10 w-10 shrink-0 items-center justify-center overflow-hidden rounded-lg">{visual}</span>
      <span className="min-w-0 flex-1">
        <span className="block text-sm font-semibold">{title}</span>
        {description && <span className="block text-sm text-muted-foreground">{description}</span>}
        {extra}
      </span>
      <span
        className={cn(
          "flex h-5 w-5 shrink-0 items-center justify-center rounded-full border",
          selected ? "border-primary bg-primary text-primary-foreground" : "border-muted-foreground/40",
        )}
        aria-hidden
      >
        {selected && <Check className="h-3 w-3" strokeWidth={3} />}
      </span>
    </button>
  ),
);
OptionCard.displayName = "OptionCard";
