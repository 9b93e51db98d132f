import * as React from "react";
import { OptionPill } from "@/components/ui/option-pill";
import { cn } from "@/lib/utils";

export type StatusCategory = "todo" | "in_progress" | "done";

const CATEGORY_CLASSES: Record<StatusCategory, string> = {
  todo: "bg-slate-500/15 text-slate-700 dark:text-slate-300",
  in_progress: "bg-blue-500/15 text-blue-700 dark:text-blue-300",
  done: "bg-green-500/15 text-green-700 dark:text-green-300",
};

export interface StatusPillProps {
  status: string;
  statusCategory?: StatusCategory | string | null;
  /** An option colour of the outside tool; when set the status is drawn as that option. */
  color?: string | null;
  className?: string;
}

export function StatusPill({ status, statusCategory, color, className }: StatusPillProps) {
  if (color) return <OptionPill option={{ name: status, color }} className={className} />;
  const category: StatusCategory =
    statusCategory === "in_progress" || statusCategory === "done" ? statusCategory : "todo";
  return (
    <span
      data-category={category}
      className={cn(
        "inline-flex h-5 max-w-full items-center truncate rounded-full px-2 text-xs font-medium leading-none",
        CATEGORY_CLASSES[category],
        className,
      )}
    >
      {status}
    </span>
  );
}
