"use client";

import { useState, type KeyboardEvent } from "react";

import { Input } from "@/components/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";

import { useFocusMode } from "./focus-mode-context";
import { parseTimeEntry } from "./focus-texts";
import { formatClockSeconds, TrackedTime } from "./tracked-time";

export interface TimeEntryPopoverProps {
  side: "top" | "bottom";
  className?: string;
}

/** The tracked time as a button; its popover takes a new total ("1:30", "90m"). */
export function TimeEntryPopover({ side, className }: TimeEntryPopoverProps) {
  const { getElapsedSeconds, isRunning, adjustTrackedSeconds } = useFocusMode();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const minutes = parseTimeEntry(text);
  const unreadable = text.trim() !== "" && minutes === null;

  const onOpenChange = (next: boolean) => {
    // Filled afresh on every opening.
    if (next) setText(formatClockSeconds(getElapsedSeconds()));
    setOpen(next);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (minutes === null) return;
    adjustTrackedSeconds(minutes * 60);
    setOpen(false);
  };

  return (
    <Popover open={open} onOpenChange={onOpenChange}>
      <SimpleTooltip content="Modifier le temps passé">
        <PopoverTrigger asChild>
          <button type="button" data-testid="time-entry" className={cn("rounded-md px-1 hover:bg-accent", isRunning && "text-green-600 dark:text-green-400", className)}>
            <TrackedTime getSeconds={getElapsedSeconds} running={isRunning} />
          </button>
        </PopoverTrigger>
      </SimpleTooltip>
      <PopoverContent side={side} className="z-[10000] w-64" onOpenAutoFocus={(event) => {
        event.preventDefault();
        const input = (event.currentTarget as HTMLElement).querySelector("input");
        input?.focus();
        input?.select();
      }}>
        <Input
          aria-label="Temps passé"
          placeholder="0:00"
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          aria-invalid={unreadable}
          className={cn("h-12 text-center text-2xl tabular-nums", unreadable && "text-red-600 dark:text-red-400")}
        />
        <p className="mt-2 text-center text-xs text-muted-foreground">
          {isRunning ? "Entrée — le timer continue" : "Entrée pour valider"}
        </p>
      </PopoverContent>
    </Popover>
  );
}
