"use client";

import * as React from "react";
import { motion } from "framer-motion";
import { ArrowLeft, ArrowRight, Calendar, Check } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { CalendarConnection } from "@/lib/types";
import { cn } from "@/lib/utils";
import { SelectionCard } from "./selection-card";

export interface CalendarSetupDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  calendars: readonly CalendarConnection[];
  /** Saves the choice; rejects when it could not be saved. */
  onComplete: (selectedIds: string[], exportId: string | null) => Promise<void>;
}

const EXPORT_MUST_BE_SELECTED = "Export calendar must be one of the selected calendars";
const SAVE_FAILED = "Failed to save calendar settings. Please try again.";

/**
 * Two steps after a fresh connection: which calendars to import, then which one receives the tasks.
 * Closing without completing keeps the choices; completing starts afresh.
 */
export function CalendarSetupDialog({ open, onOpenChange, calendars, onComplete }: CalendarSetupDialogProps) {
  const [step, setStep] = React.useState<1 | 2>(1);
  const [selectedIds, setSelectedIds] = React.useState<string[]>([]);
  const [exportId, setExportId] = React.useState<string | null>(null);
  const [isSaving, setIsSaving] = React.useState(false);
  const [error, setError] = React.useState<string | null>(null);

  const toggle = (id: string) => {
    setSelectedIds((ids) => (ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id]));
    setError(null);
  };
  const chooseExport = (id: string | null) => {
    setExportId(id);
    setError(null);
  };

  const complete = async () => {
    if (exportId !== null && !selectedIds.includes(exportId)) {
      setError(EXPORT_MUST_BE_SELECTED);
      return;
    }
    setError(null);
    setIsSaving(true);
    try {
      await onComplete(selectedIds, exportId);
    } catch {
      setError(SAVE_FAILED);
      setIsSaving(false);
      return;
    }
    setIsSaving(false);
    setStep(1);
    setSelectedIds([]);
    setExportId(null);
    onOpenChange(false);
  };

  const selectedCalendars = calendars.filter((c) => selectedIds.includes(c.id));

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="flex max-h-[80vh] max-w-[700px] flex-col overflow-hidden">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <Calendar className="h-5 w-5 text-primary" aria-hidden />
            Google Calendar Setup
          </DialogTitle>
          <DialogDescription>
            {step === 1
              ? "Select which calendars you want to sync with Quorvel"
              : "Choose a calendar where your tasks will be exported (optional)"}
          </DialogDescription>
        </DialogHeader>

        <StepIndicator step={step} />

        <div className="min-h-0 flex-1 overflow-y-auto px-1 py-1">
          <motion.div
            key={step}
            initial={{ opacity: 0, x: step === 1 ? -24 : 24 }}
            animate={{ opacity: 1, x: 0 }}
            transition={{ duration: 0.2, ease: "easeOut" }}
            className="space-y-2"
            role={step === 2 ? "radiogroup" : "group"}
            aria-label={step === 1 ? "Calendars to sync" : "Export calendar"}
          >
            {step === 1 ? (
              calendars.map((calendar) => (
                <SelectionCard
                  key={calendar.id}
                  mode="multiple"
                  selected={selectedIds.includes(calendar.id)}
                  onClick={() => toggle(calendar.id)}
                >
                  <CalendarLines calendar={calendar} />
                </SelectionCard>
              ))
            ) : (
              <>
                <p className="pb-2 text-sm text-muted-foreground">
                  When you schedule a task, it will automatically be added to this calendar. You can skip this step if
                  you don&apos;t want automatic exports.
                </p>
                <SelectionCard mode="single" selected={exportId === null} onClick={() => chooseExport(null)}>
                  <p className="text-sm font-medium">No automatic export</p>
                  <p className="text-xs text-muted-foreground">Tasks won&apos;t be exported to any calendar</p>
                </SelectionCard>
                {selectedCalendars.map((calendar) => (
                  <SelectionCard
                    key={calendar.id}
                    mode="single"
                    selected={exportId === calendar.id}
                    onClick={() => chooseExport(calendar.id)}
                  >
                    <CalendarLines calendar={calendar} />
                  </SelectionCard>
                ))}
              </>
            )}
          </motion.div>
          {error && (
            <p role="alert" className="mt-3 rounded-md bg-destructive/10 px-3 py-2 text-sm text-destructive">
              {error}
            </p>
          )}
        </div>

        <DialogFooter className="gap-2">
          {step === 1 ? (
            <>
              <Button variant="outline" onClick={() => onOpenChange(false)}>
                Cancel
              </Button>
              <Button onClick={() => setStep(2)} disabled={selectedIds.length === 0}>
                Next
                <ArrowRight className="h-4 w-4" aria-hidden />
              </Button>
            </>
          ) : (
            <>
              <Button
                variant="outline"
                onClick={() => {
                  setStep(1);
                  setError(null);
                }}
                disabled={isSaving}
              >
                <ArrowLeft className="h-4 w-4" aria-hidden />
                Back
              </Button>
              <Button onClick={complete} disabled={isSaving}>
                {isSaving ? "Saving..." : "Complete Setup"}
              </Button>
            </>
          )}
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function CalendarLines({ calendar }: { calendar: CalendarConnection }) {
  return (
    <>
      <p className="truncate text-sm font-medium">{calendar.name}</p>
      <p className="truncate text-xs text-muted-foreground">
        {calendar.provider} • {calendar.calendarId}
      </p>
    </>
  );
}

function StepIndicator({ step }: { step: 1 | 2 }) {
  const circle = "flex h-7 w-7 items-center justify-center rounded-full text-xs font-semibold";
  return (
    <div className="flex items-center justify-center gap-2" aria-label={`Step ${step} of 2`}>
      <span className={cn(circle, "bg-primary text-primary-foreground")}>
        {step === 2 ? <Check className="h-4 w-4" aria-hidden /> : "1"}
      </span>
      <span className={cn("h-0.5 w-12 rounded", step === 2 ? "bg-primary" : "bg-border")} />
      <span className={cn(circle, step === 2 ? "bg-primary text-primary-foreground" : "bg-muted/20 text-muted-foreground")}>
        2
      </span>
    </div>
  );
}
