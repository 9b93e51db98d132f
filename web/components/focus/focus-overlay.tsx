"use client";

import { Pause, Play, X } from "lucide-react";
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";

import { dragRegion, noDragRegion } from "@/components/layout/drag-regions";
import { Button } from "@/components/ui/button";
import { holdPresses } from "@/components/ui/press-guard";
import { preloadRichTextEditor, RichTextEditor } from "@/components/ui/rich-text-editor";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { isDesktopBuild } from "@/lib/api/client";
import { cn } from "@/lib/utils";
import { useKeptDraft } from "@/lib/writes/use-kept-draft";

import { useFocusMode } from "./focus-mode-context";
import type { NotesSaver } from "./notes-saver";
import { TimeEntryPopover } from "./time-entry-popover";
import { formatClock } from "./tracked-time";

/** The latest the notes editor's code is fetched after the page starts, idle or not. */
const EDITOR_FETCH_LATEST_MS = 3_000;

function KeyCap({ children }: { children: string }) {
  return <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-[11px] text-foreground">{children}</kbd>;
}

/** The session notes of the focused task, saved as the user types. */
function SessionNotes({ taskId, title, description, notes }: {
  taskId: string;
  title: string;
  description: string | null;
  notes: NotesSaver;
}) {
  // Loaded once per task: the text typed and not yet taken by the service wins over the description.
  const [text, setText] = useState(() => notes.open(taskId, description));
  const change = (html: string) => {
    setText(html);
    notes.change(taskId, html);
  };
  useKeptDraft<string>({
    id: `focus-notes:${taskId}`,
    label: `Focus notes of "${title}"`,
    enabled: true,
    unsaved: notes.isSaved(taskId) ? null : text,
    restore: change,
  });
  return (
    <RichTextEditor
      content={text}
      onChange={change}
      placeholder="Notes de session…"
      minHeight="140px"
    />
  );
}

/** The full-window focus view over everything. */
export function FocusOverlay({ notes }: { notes: NotesSaver }) {
  const { focusedTask, focusedTaskId, isOverlayOpen, isRunning, exitOverlay, toggleTimer, completeFocusedTask } = useFocusMode();
  const shown = isOverlayOpen && focusedTask !== null;
  const [desktop] = useState(isDesktopBuild);

  // Focus mode is one key away on every screen: the notes editor's code is fetched once the
  // page is idle after its start, so notes opened after the network went away still get their
  // editor. The desktop build reads its code from the program itself, never from the network.
  useEffect(() => {
    if (desktop) return;
    const fetchEditor = () => void preloadRichTextEditor();
    if (typeof window.requestIdleCallback === "function") {
      const handle = window.requestIdleCallback(fetchEditor, { timeout: EDITOR_FETCH_LATEST_MS });
      return () => window.cancelIdleCallback(handle);
    }
    const timer = window.setTimeout(fetchEditor, EDITOR_FETCH_LATEST_MS);
    return () => window.clearTimeout(timer);
  }, [desktop]);

  // The page beneath does not scroll while the overlay is shown.
  useEffect(() => {
    if (!shown) return;
    const previous = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    return () => {
      document.body.style.overflow = previous;
    };
  }, [shown]);

  if (!shown || !focusedTaskId) return null;
  const drag = desktop ? dragRegion : {};
  // On the body, at the dialogs' level: above the page, beneath the questions asked over it (the sleep question).
  return createPortal(
    <div
      role="region"
      aria-label="Focus mode"
      data-testid="focus-overlay"
      className="fixed inset-0 z-50 overflow-y-auto bg-background animate-in fade-in-0 duration-200"
      {...drag}
    >
      {desktop && <div className="absolute inset-x-0 top-0 h-7" {...dragRegion} />}
      <SimpleTooltip content="Quitter le focus (Échap)">
        <Button variant="ghost" size="icon" aria-label="Quitter le focus" className="absolute right-4 top-4" onClick={exitOverlay} {...noDragRegion}>
          <X className="h-5 w-5" />
        </Button>
      </SimpleTooltip>
      <div className="mx-auto flex max-w-[760px] flex-col gap-8 px-6 pb-24" style={{ paddingTop: "clamp(60px, 22vh, 200px)" }} {...noDragRegion}>
        <div className="flex items-start gap-4">
          <button
            type="button"
            role="checkbox"
            aria-checked={false}
            aria-label="Compléter la tâche"
            onClick={() => {
              // The overlay goes at once: the rest of a double click must not land on the page beneath.
              holdPresses();
              completeFocusedTask();
            }}
            className="mt-2 h-7 w-7 shrink-0 rounded-full border-2 border-muted-foreground/50 transition-colors hover:border-green-500"
          />
          <h1 className="min-w-0 flex-1 break-words text-3xl font-semibold leading-tight">{focusedTask.title}</h1>
          <div className="flex shrink-0 items-end gap-6">
            <div className="flex flex-col items-end">
              <span className="text-xs uppercase tracking-wide text-muted-foreground">Réel</span>
              <TimeEntryPopover side="bottom" className="text-2xl font-semibold" />
            </div>
            <div className="flex flex-col items-end">
              <span className="text-xs uppercase tracking-wide text-muted-foreground">Planifié</span>
              <span className="px-1 text-2xl font-semibold tabular-nums text-muted-foreground">
                {typeof focusedTask.duration === "number" ? formatClock(focusedTask.duration) : "–"}
              </span>
            </div>
            <SimpleTooltip content="Pause / reprise (Espace)">
              <Button
                variant="outline"
                onClick={toggleTimer}
                className={cn("h-11 gap-2 px-5 font-semibold tracking-wide", isRunning && "border-2 border-green-500 text-green-600 dark:text-green-400")}
              >
                {isRunning ? <Pause className="h-4 w-4" /> : <Play className="h-4 w-4" />}
                {isRunning ? "STOP" : "START"}
              </Button>
            </SimpleTooltip>
          </div>
        </div>
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium text-muted-foreground">Notes</span>
          <SessionNotes key={focusedTaskId} taskId={focusedTaskId} title={focusedTask.title} description={focusedTask.description ?? null} notes={notes} />
        </div>
      </div>
      <div className="fixed inset-x-0 bottom-6 flex justify-center gap-6 text-xs text-muted-foreground" {...noDragRegion}>
        <span className="flex items-center gap-2"><KeyCap>Espace</KeyCap> pause / reprise</span>
        <span className="flex items-center gap-2"><KeyCap>Échap</KeyCap> quitter — le timer continue</span>
      </div>
    </div>,
    document.body,
  );
}
