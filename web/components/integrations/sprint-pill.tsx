import * as React from "react";
import { format, isValid, parseISO } from "date-fns";
import { Zap } from "lucide-react";
import { MutedPill } from "@/components/ui/option-pill";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";

export interface ExternalSprint {
  /** "active", "closed", or any other value for an upcoming sprint. */
  state?: string | null;
  startDate?: string | null;
  endDate?: string | null;
}

// A bare day ("2024-05-10") is read as that day on the machine's calendar, not as UTC midnight, so that it
// never shows as the day before west of Greenwich.
function shortDate(value: string | null | undefined): string | null {
  if (!value) return null;
  const date = parseISO(value);
  return isValid(date) ? format(date, "MMM d") : null;
}

/** The text of a sprint pill; null when no pill is drawn (a closed sprint). */
export function sprintLabel(sprint: ExternalSprint): string | null {
  if (sprint.state === "closed") return null;
  const start = shortDate(sprint.startDate);
  const end = shortDate(sprint.endDate);
  if (sprint.state === "active") return end ? `→ ${end}` : "Sprint";
  if (start && end) return `${start} → ${end}`;
  return start ?? "Sprint";
}

export function SprintPill({ sprint, className }: { sprint: ExternalSprint | null | undefined; className?: string }) {
  if (!sprint) return null;
  const label = sprintLabel(sprint);
  if (label === null) return null;
  if (sprint.state === "active") {
    return (
      <SimpleTooltip content="Sprint en cours">
        <span
          className={cn(
            "inline-flex h-5 shrink-0 items-center gap-1 rounded px-1.5 text-xs font-medium leading-none",
            "bg-violet-500/15 text-violet-700 dark:text-violet-300",
            className,
          )}
        >
          <Zap className="h-3 w-3" aria-hidden />
          {label}
        </span>
      </SimpleTooltip>
    );
  }
  return (
    <SimpleTooltip content="Sprint à venir">
      <MutedPill className={cn("shrink-0", className)}>{label}</MutedPill>
    </SimpleTooltip>
  );
}
