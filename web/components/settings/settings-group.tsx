import * as React from "react";

import { Card } from "@/components/ui/card";
import { cn } from "@/lib/utils";

export interface SettingsGroupProps {
  /** The small muted title above the card; a list without one is a card alone. */
  title?: string;
  children: React.ReactNode;
  className?: string;
}

/** A titled card of settings whose rows are divided by lines. */
export function SettingsGroup({ title, children, className }: SettingsGroupProps) {
  const id = React.useId();
  return (
    <section className={cn("space-y-2", className)} aria-labelledby={title ? id : undefined}>
      {title && (
        <h2 id={id} className="px-1 text-sm font-medium text-muted-foreground">
          {title}
        </h2>
      )}
      <Card className="divide-y overflow-hidden">{children}</Card>
    </section>
  );
}

export interface SettingItemProps {
  icon: React.ReactNode;
  title: string;
  description?: React.ReactNode;
  /** Drawn at the right, or below the text when `stacked`. */
  control: React.ReactNode;
  /** The control takes the full width under the text (a select). */
  stacked?: boolean;
  /** The id the control carries, so the title labels it. */
  controlId?: string;
}

/** One setting of a card: its icon, its title and description, and the control that changes it. */
export function SettingItem({ icon, title, description, control, stacked = false, controlId }: SettingItemProps) {
  const text = (
    <div className="min-w-0 flex-1">
      <label htmlFor={controlId} className="block text-sm font-medium">
        {title}
      </label>
      {description && <p className="text-sm text-muted-foreground">{description}</p>}
    </div>
  );
  return (
    <div className="flex gap-3 px-4 py-4">
      <span className="mt-0.5 shrink-0 text-muted-foreground [&_svg]:h-5 [&_svg]:w-5 [&_svg]:stroke-[1.5]" aria-hidden>
        {icon}
      </span>
      {stacked ? (
        <div className="min-w-0 flex-1 space-y-3">
          {text}
          {control}
        </div>
      ) : (
        <>
          {text}
          <div className="shrink-0 self-center">{control}</div>
        </>
      )}
    </div>
  );
}
