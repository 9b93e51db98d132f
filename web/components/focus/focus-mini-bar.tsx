"use client";

import { Check, Pause, Play, X } from "lucide-react";

import { Button } from "@/components/ui/button";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { cn } from "@/lib/utils";

import { useFocusMode } from "./focus-mode-context";
import { TimeEntryPopover } from "./time-entry-popover";
import { PlannedProgressFill } from "./tracked-time";

/** The web build's pill at the bottom of the window while a task is focused and the overlay is closed. */
export function FocusMiniBar() {
  const { focusedTask, isOverlayOpen, isRunning, openOverlay, toggleTimer, completeFocusedTask, dismissFocus, getElapsedSeconds } =
    useFocusMode();
  if (!focusedTask || isOverlayOpen) return null;
  const planned = typeof focusedTask.duration === "number" && focusedTask.duration > 0 ? focusedTask.duration * 60 : null;
  return (
    <div className="pointer-events-none fixed inset-x-0 bottom-4 z-40 flex justify-center">
      <div
        data-testid="focus-mini-bar"
        className="pointer-events-auto relative flex items-center gap-3 overflow-hidden rounded-full border bg-card py-1.5 pl-4 pr-1.5 shadow-lg animate-in slide-in-from-bottom-[90px] duration-300"
      >
        {planned !== null && <PlannedProgressFill getSeconds={getElapsedSeconds} running={isRunning} plannedSeconds={planned} />}
        <span
          data-testid="focus-status-dot"
          className={cn("relative h-2 w-2 shrink-0 rounded-full", isRunning ? "animate-pulse bg-green-500" : "bg-muted-foreground/50")}
        />
        <SimpleTooltip content="Revenir en focus" side="top">
          <button type="button" onClick={openOverlay} className="relative max-w-[220px] truncate text-sm font-medium">
            {focusedTask.title}
          </button>
        </SimpleTooltip>
        <TimeEntryPopover side="top" className="relative text-sm" />
        <div className="relative flex items-center gap-1">
          <SimpleTooltip content={isRunning ? "Pause" : "Reprendre"} side="top">
            <Button variant="ghost" size="icon" className="h-8 w-8 rounded-full" aria-label={isRunning ? "Pause" : "Reprendre"} onClick={toggleTimer}>
              {isRunning ? <Pause className="h-4 w-4" /> : <Play className="h-4 w-4" />}
            </Button>
          </SimpleTooltip>
          <SimpleTooltip content="Compléter la tâche" side="top">
            <Button variant="ghost" size="icon" className="h-8 w-8 rounded-full" aria-label="Compléter la tâche" onClick={completeFocusedTask}>
              <Check className="h-4 w-4" />
            </Button>
          </SimpleTooltip>
          <SimpleTooltip content="Masquer (arrête le timer)" side="top">
            <Button variant="ghost" size="icon" className="h-8 w-8 rounded-full" aria-label="Masquer (arrête le timer)" onClick={dismissFocus}>
              <X className="h-4 w-4" />
            </Button>
          </SimpleTooltip>
        </div>
      </div>
    </div>
  );
}
