"use client";

import * as React from "react";
import { motion } from "framer-motion";
import { Check } from "lucide-react";

import { MutedPill, OptionPill } from "@/components/ui/option-pill";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { chipCardValue } from "@/lib/integrations/item-text";
import type { ExternalItem, ExternalItemChip } from "@/lib/types";
import { cn } from "@/lib/utils";

import { IssueTypeIcon } from "./issue-type-icon";
import { PriorityIcon } from "./priority-icon";
import { SprintPill } from "./sprint-pill";
import { StatusPill } from "./status-pill";

/** The key an item shows: its display key, else its key where the tool's keys mean something to the user. */
export function shownItemKey(item: Pick<ExternalItem, "displayKey" | "key">, showKey: boolean): string | undefined {
  return item.displayKey || (showKey ? item.key : undefined) || undefined;
}

function ChipPills({ chip }: { chip: ExternalItemChip }) {
  if (chip.values && chip.values.length > 0) {
    return (
      <>
        {chip.values.map((value, index) => (
          <OptionPill key={`${value.name}-${index}`} option={value} />
        ))}
      </>
    );
  }
  return (
    <SimpleTooltip content={`${chip.name}: ${chip.displayValue}`}>
      <MutedPill className="max-w-[160px]">
        <span className="truncate">{chipCardValue(chip)}</span>
      </MutedPill>
    </SimpleTooltip>
  );
}

export interface ExternalItemCardProps {
  item: ExternalItem;
  showSiteName?: boolean;
  showKey?: boolean;
  onClick?: () => void;
}

export function ExternalItemCard({ item, showSiteName = false, showKey = true, onClick }: ExternalItemCardProps) {
  const key = shownItemKey(item, showKey);
  const chips = item.chips ?? [];
  const hasFacts = Boolean(item.priority || (key && item.project) || (showSiteName && item.siteName) || chips.length > 0 || item.sprint);
  return (
    <motion.div
      layout="position"
      initial={{ opacity: 0, y: 10 }}
      animate={{ opacity: 1, y: 0, x: 0 }}
      exit={{ opacity: 0, x: -10 }}
      whileHover={{ y: -2 }}
      transition={{ duration: 0.2 }}
    >
      <button
        type="button"
        onClick={onClick}
        data-testid="external-item-card"
        className="flex w-full flex-col gap-1.5 rounded-lg border bg-card p-3 text-left shadow-sm transition-shadow hover:shadow-md focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
      >
        <div className="flex w-full items-center gap-1.5">
          {item.type && <IssueTypeIcon type={item.type} />}
          <span className={cn("min-w-0 flex-1 truncate text-xs text-muted-foreground", key && "font-mono")}>{key ?? item.project}</span>
          {item.linkedTaskId && (
            <span className="inline-flex h-5 shrink-0 items-center gap-1 rounded-full bg-green-500/15 px-1.5 text-xs font-medium text-green-700 dark:text-green-300">
              <Check className="h-3 w-3" aria-hidden />
              Imported
            </span>
          )}
          {item.status && <StatusPill status={item.status} statusCategory={item.statusCategory} color={item.statusColor} className="shrink-0" />}
        </div>
        <p className="line-clamp-2 text-sm font-medium leading-snug text-foreground">{item.title}</p>
        {hasFacts && (
          <div className="flex w-full min-w-0 flex-wrap items-center gap-1 text-xs text-muted-foreground">
            {item.priority && <PriorityIcon priority={item.priority} />}
            {key && item.project && <span className="truncate">{item.project}</span>}
            {showSiteName && item.siteName && <span className="truncate">{`• ${item.siteName}`}</span>}
            {chips.map((chip) => (
              <ChipPills key={chip.id} chip={chip} />
            ))}
            {item.sprint && <SprintPill sprint={item.sprint} className="ml-auto" />}
          </div>
        )}
      </button>
    </motion.div>
  );
}
