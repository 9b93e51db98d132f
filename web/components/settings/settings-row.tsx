import * as React from "react";
import { ChevronRight } from "lucide-react";

import { cn } from "@/lib/utils";

export interface SettingsRowProps extends Omit<React.ButtonHTMLAttributes<HTMLButtonElement>, "title"> {
  icon: React.ReactNode;
  title: React.ReactNode;
  subtitle?: React.ReactNode;
  /** The right chevron; on unless turned off. */
  chevron?: boolean;
}

/** One row of a settings list: a full-width button leading to a page or doing one thing. */
export const SettingsRow = React.forwardRef<HTMLButtonElement, SettingsRowProps>(
  ({ icon, title, subtitle, chevron = true, className, type = "button", ...props }, ref) => (
    <button
      ref={ref}
      type={type}
      className={cn(
        "flex w-full items-center gap-3 px-4 py-3 text-left transition-colors hover:bg-surface-hover focus-visible:bg-surface-hover focus-visible:outline-none disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
      {...props}
    >
      <span className="flex shrink-0 items-center justify-center text-muted-foreground [&_svg]:h-5 [&_svg]:w-5 [&_svg]:stroke-[1.5]">
        {icon}
      </span>
      <span className="min-w-0 flex-1">
        <span className="block text-sm font-medium">{title}</span>
        {subtitle && <span className="block truncate text-sm text-muted-foreground">{subtitle}</span>}
      </span>
      {chevron && <ChevronRight className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />}
    </button>
  ),
);
SettingsRow.displayName = "SettingsRow";
