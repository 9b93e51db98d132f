"use client";

import * as React from "react";
import { RotateCcw } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Card } from "@/components/ui/card";
import { isDesktopBuild } from "@/lib/api/client";
import { SHORTCUT_ACTIONS, type ShortcutAction } from "@/lib/shortcuts/actions";
import { suspendGlobalShortcuts, tryGlobalShortcut, useShortcutBindings } from "@/lib/shortcuts/hooks";
import { formatBinding, type ShortcutBinding } from "@/lib/shortcuts/keys";
import { conflictMessage, findConflict, readRecordedKey } from "@/lib/shortcuts/recorder";
import { cn } from "@/lib/utils";
import { SettingsPageShell } from "./settings-page-shell";

function KeyCap({ className, ...props }: React.HTMLAttributes<HTMLElement>) {
  return (
    <kbd
      className={cn("inline-flex h-7 min-w-7 items-center rounded-md border bg-secondary px-2 font-sans text-xs font-medium text-foreground shadow-sm", className)}
      {...props}
    />
  );
}

const failureText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** /settings/shortcuts: every action's key combination, recorded anew from the keyboard. */
export function ShortcutsPage() {
  const { bindings, setBinding, resetBinding, hasOverride } = useShortcutBindings();
  const [recording, setRecording] = React.useState<string | null>(null);
  const [error, setError] = React.useState<string | null>(null);
  // The shell is trying a new binding before it is stored.
  const [checking, setChecking] = React.useState(false);
  const desktop = isDesktopBuild();

  // The system-wide grab would swallow the very combination being recorded, so it is let go meanwhile.
  const holdGlobals = desktop && (recording !== null || checking);
  React.useEffect(() => (holdGlobals ? suspendGlobalShortcuts() : undefined), [holdGlobals]);

  const bindingsRef = React.useRef(bindings);
  bindingsRef.current = bindings;

  const store = React.useCallback(
    (actionId: string, binding: ShortcutBinding) => {
      const conflict = findConflict(actionId, binding, bindingsRef.current);
      if (conflict) {
        setError(conflictMessage(conflict));
        return;
      }
      if (!desktop) {
        setError(null);
        setBinding(actionId, binding);
        return;
      }
      setChecking(true);
      tryGlobalShortcut(binding)
        .then(
          () => {
            setError(null);
            setBinding(actionId, binding);
          },
          (reason) => setError(`This shortcut could not be registered: ${failureText(reason)}`),
        )
        .finally(() => setChecking(false));
    },
    [desktop, setBinding],
  );

  React.useEffect(() => {
    if (recording === null) return;
    const onKeyDown = (event: KeyboardEvent) => {
      // In the desktop build no press goes further while recording: nothing else of the page acts on it.
      if (desktop) {
        event.preventDefault();
        event.stopPropagation();
      }
      const read = readRecordedKey(event, { desktop });
      if (read.kind === "ignore") return;
      event.preventDefault();
      if (read.kind === "cancel") {
        setRecording(null);
        return;
      }
      event.stopPropagation();
      setRecording(null);
      store(recording, read.binding);
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [recording, desktop, store]);

  const startRecording = (actionId: string) => {
    setError(null);
    setRecording(actionId);
  };

  return (
    <SettingsPageShell title="Keyboard Shortcuts" subtitle="Customize your keyboard shortcuts" contentClassName="max-w-[42rem] space-y-4">
      {error && (
        <div role="alert" data-testid="shortcut-error" className="rounded-md border border-destructive/30 bg-destructive/10 px-4 py-3 text-sm text-destructive">
          {error}
        </div>
      )}
      <Card className="divide-y">
        {SHORTCUT_ACTIONS.map((action) => (
          <ShortcutRow
            key={action.id}
            action={action}
            binding={bindings[action.id]}
            recording={recording === action.id}
            disabled={checking}
            overridden={hasOverride(action.id)}
            onRecord={() => startRecording(action.id)}
            onReset={() => {
              setError(null);
              resetBinding(action.id);
            }}
          />
        ))}
      </Card>
      <p className="text-center text-xs text-muted-foreground">
        Click on a shortcut to change it. Press Escape to cancel recording.
      </p>
    </SettingsPageShell>
  );
}

interface ShortcutRowProps {
  action: ShortcutAction;
  binding: ShortcutBinding | undefined;
  recording: boolean;
  disabled: boolean;
  overridden: boolean;
  onRecord: () => void;
  onReset: () => void;
}

function ShortcutRow({ action, binding, recording, disabled, overridden, onRecord, onReset }: ShortcutRowProps) {
  return (
    <div data-testid="shortcut-row" data-action-id={action.id} className="flex items-center justify-between gap-4 px-5 py-4">
      <div className="min-w-0 space-y-1">
        <p className="text-sm font-medium">{action.label}</p>
        <p className="text-xs text-muted-foreground">
          {action.description}
          {action.global && <span className="text-primary"> (global)</span>}
        </p>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {recording ? (
          <KeyCap className="animate-pulse border-primary text-primary">Press a key combo...</KeyCap>
        ) : binding ? (
          <button
            type="button"
            onClick={onRecord}
            disabled={disabled}
            aria-label={`Change shortcut for ${action.label}`}
            className="rounded-md focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:opacity-50"
          >
            <KeyCap className="cursor-pointer hover:border-primary">{formatBinding(binding)}</KeyCap>
          </button>
        ) : (
          <Button variant="outline" size="xs" onClick={onRecord} disabled={disabled}>
            Set shortcut
          </Button>
        )}
        {overridden && (
          <Button variant="ghost" size="xs" title="Reset to default" aria-label="Reset to default" onClick={onReset} disabled={disabled}>
            <RotateCcw className="h-3.5 w-3.5" aria-hidden />
          </Button>
        )}
      </div>
    </div>
  );
}
