import * as React from "react";
import { cn } from "@/lib/utils";
import { SimpleTooltip } from "./tooltip";

/** The select-option colours of the outside tools, light and dark. */
export const OPTION_COLOR_CLASSES = {
  default: "bg-[#E3E2E0]/50 text-[#32302C] dark:bg-[#373737] dark:text-[#D4D4D4]",
  gray: "bg-[#E3E2E0] text-[#32302C] dark:bg-[#5A5A5A] dark:text-[#D4D4D4]",
  brown: "bg-[#EEE0DA] text-[#442A1E] dark:bg-[#603B2C] dark:text-[#E9E9E7]",
  orange: "bg-[#FADEC9] text-[#49290E] dark:bg-[#854C1D] dark:text-[#E9E9E7]",
  yellow: "bg-[#FDECC8] text-[#402C1B] dark:bg-[#89632A] dark:text-[#E9E9E7]",
  green: "bg-[#DBEDDB] text-[#1C3829] dark:bg-[#2B593F] dark:text-[#E9E9E7]",
  blue: "bg-[#D3E5EF] text-[#183347] dark:bg-[#28456C] dark:text-[#E9E9E7]",
  purple: "bg-[#E8DEEE] text-[#412454] dark:bg-[#492F64] dark:text-[#E9E9E7]",
  pink: "bg-[#F5E0E9] text-[#4C2337] dark:bg-[#69314C] dark:text-[#E9E9E7]",
  red: "bg-[#FFE2DD] text-[#5D1715] dark:bg-[#6E3630] dark:text-[#E9E9E7]",
} as const;

export type OptionColor = keyof typeof OPTION_COLOR_CLASSES;

export interface PillOption {
  name: string;
  color?: string | null;
}

/** The classes of an option colour; an absent or unknown colour is "default". */
export function optionColorClasses(color: string | null | undefined): string {
  const key = color?.toLowerCase();
  return key && Object.prototype.hasOwnProperty.call(OPTION_COLOR_CLASSES, key)
    ? OPTION_COLOR_CLASSES[key as OptionColor]
    : OPTION_COLOR_CLASSES.default;
}

const pillBase = "inline-flex h-5 min-w-0 max-w-full items-center rounded px-1.5 text-xs leading-none";

export function OptionPill({ option, className }: { option: PillOption; className?: string }) {
  return (
    <SimpleTooltip content={option.name}>
      <span className={cn(pillBase, optionColorClasses(option.color), className)}>
        <span className="truncate">{option.name}</span>
      </span>
    </SimpleTooltip>
  );
}

export function OptionPillList({ options, className }: { options: PillOption[] | null | undefined; className?: string }) {
  if (!options || options.length === 0) return null;
  return (
    <div className={cn("flex min-w-0 flex-wrap gap-1", className)}>
      {options.map((option, index) => (
        <OptionPill key={`${option.name}-${index}`} option={option} />
      ))}
    </div>
  );
}

export const MutedPill = React.forwardRef<HTMLSpanElement, React.HTMLAttributes<HTMLSpanElement>>(
  ({ className, children, ...props }, ref) => (
    <span ref={ref} className={cn(pillBase, "gap-1 bg-secondary text-muted-foreground", className)} {...props}>
      {children}
    </span>
  ),
);
MutedPill.displayName = "MutedPill";
