"use client";

import { Check, GripVertical, Pause, Play, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type ReactNode } from "react";

import { SimpleTooltip } from "@/components/ui/tooltip";
import { isDesktopBuild } from "@/lib/api/client";
import {
  availableMonitors, getWindowLabel, onMoved, outerSize, primaryMonitor, setPosition, startDragging, type UnlistenFn,
} from "@/lib/bridge";
import { BridgeEvents, emit, listenEvent } from "@/lib/bridge/events";
import { cn } from "@/lib/utils";

import { FOCUS_BAR_POSITION_KEY, focusBarPlacement, readFocusBarPosition, SAVE_DELAY_MS } from "./focus-bar-position";
import { focusBarSeconds, readFocusBarState, storage, type FocusBarAction, type FocusBarState } from "./focus-texts";
import { formatClockSeconds, PlannedProgressFill, TrackedTime } from "./tracked-time";

const FOCUS_BAR_FLAG = "__QUORVEL_FOCUS_BAR__";
/** How far the pointer moves on the title before a press becomes a drag. */
const DRAG_THRESHOLD_PX = 4;
const RESEND_AFTER_MS = 5_000;

// The shell's show_focus_bar reloads the page when it does not find this flag: set as soon
// as this code runs in the focus-bar window, before anything renders.
if (typeof window !== "undefined" && isDesktopBuild() && getWindowLabel() === "focus-bar") {
  (window as unknown as Record<string, unknown>)[FOCUS_BAR_FLAG] = true;
}

/** Puts the window back where the user left it, and keeps each place it is moved to. */
function useWindowPlace() {
  useEffect(() => {
    if (!isDesktopBuild()) return;
    let stopped = false;
    let unlisten: UnlistenFn | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const setup = async () => {
      const [monitors, primary, outer] = await Promise.all([availableMonitors(), primaryMonitor(), outerSize()]);
      let stored: ReturnType<typeof readFocusBarPosition> = null;
      try {
        stored = readFocusBarPosition(storage()?.getItem(FOCUS_BAR_POSITION_KEY) ?? null);
      } catch {
        stored = null;
      }
      const place = focusBarPlacement(stored, monitors, primary, outer);
      if (place && !stopped) await setPosition(place);
      const stop = await onMoved((position) => {
        if (timer) clearTimeout(timer);
        timer = setTimeout(() => {
          try {
            storage()?.setItem(FOCUS_BAR_POSITION_KEY, JSON.stringify({ x: position.x, y: position.y }));
          } catch {
            // The place is only lost for the next start.
          }
        }, SAVE_DELAY_MS);
      });
      if (stopped) stop();
      else unlisten = stop;
    };
    setup().catch((error: unknown) => console.error("[focus-bar] Failed to setup window position:", error));
    return () => {
      stopped = true;
      unlisten?.();
      if (timer) clearTimeout(timer);
    };
  }, []);
}

function drag() {
  startDragging().catch((error: unknown) => console.error("[focus-bar] Failed to start dragging:", error));
}

function RoundButton({ label, disabled, onClick, children }: { label: string; disabled: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <SimpleTooltip content={label}>
      <button
        type="button"
        aria-label={label}
        disabled={disabled}
        onClick={onClick}
        className="flex h-6 w-6 items-center justify-center rounded-full border bg-background/80 text-foreground transition-colors hover:bg-accent disabled:opacity-50"
      >
        {children}
      </button>
    </SimpleTooltip>
  );
}

/** The focus-bar window: the main window's focused task and its timer, on a pill above everything. */
export function FocusBarWindowView() {
  const [state, setState] = useState<FocusBarState | null>(null);
  const [hovered, setHovered] = useState(false);
  // A press disables the buttons until the main window's answer (the next state) arrives.
  const [sent, setSent] = useState(false);

  useEffect(() => {
    let stopped = false;
    const stops: UnlistenFn[] = [];
    const start = async () => {
      const listening = await Promise.all([
        listenEvent(BridgeEvents.FOCUS_STATE, (payload, { sender }) => {
          if (sender !== "main") return;
          setState(readFocusBarState(payload));
          setSent(false);
        }),
        listenEvent(BridgeEvents.FOCUS_BAR_HOVER, (payload, { sender }) => {
          if (sender === null) setHovered(payload === true);
        }),
      ]);
      if (stopped) {
        for (const stop of listening) stop();
        return;
      }
      stops.push(...listening);
      await emit(BridgeEvents.FOCUS_STATE_REQUEST);
    };
    void start();
    return () => {
      stopped = true;
      for (const stop of stops) stop();
    };
  }, []);
  useWindowPlace();

  const send = useCallback((action: FocusBarAction) => {
    // "open" changes nothing the bar shows, so no new state would come to enable the buttons again.
    if (action !== "open") setSent(true);
    void emit(BridgeEvents.FOCUS_BAR_ACTION, { action });
  }, []);
  // Should the main window never answer, the buttons come back rather than stay dead.
  useEffect(() => {
    if (!sent) return;
    const timer = setTimeout(() => setSent(false), RESEND_AFTER_MS);
    return () => clearTimeout(timer);
  }, [sent]);

  // The title opens the task on a click; a press that moves becomes a drag instead.
  const titlePress = useRef<{ x: number; y: number; dragged: boolean } | null>(null);
  const onTitleDown = (event: ReactPointerEvent) => {
    event.stopPropagation();
    if (event.button === 0) titlePress.current = { x: event.clientX, y: event.clientY, dragged: false };
  };
  const onTitleMove = (event: ReactPointerEvent) => {
    const press = titlePress.current;
    if (!press || press.dragged || (event.buttons & 1) === 0) return;
    if (Math.hypot(event.clientX - press.x, event.clientY - press.y) < DRAG_THRESHOLD_PX) return;
    press.dragged = true;
    drag();
  };
  const onTitleClick = () => {
    const press = titlePress.current;
    titlePress.current = null;
    if (!press?.dragged) send("open");
  };

  const getSeconds = useCallback(() => (state ? focusBarSeconds(state, Date.now()) : 0), [state]);

  if (!state) return null;
  const running = state.isRunning && state.startedAt !== null;
  const planned = state.plannedMinutes ? state.plannedMinutes * 60 : null;

  return (
    <div
      data-testid="focus-bar"
      className="relative flex h-screen w-screen select-none items-center gap-2 overflow-hidden rounded-full border bg-card/35 pl-3 [.platform-opaque_&]:bg-card"
      onPointerEnter={() => setHovered(true)}
      onPointerMove={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      onPointerDown={(event) => {
        if (event.button === 0 && !(event.target as Element).closest("button")) drag();
      }}
    >
      {planned !== null && <PlannedProgressFill getSeconds={getSeconds} running={running} plannedSeconds={planned} />}
      <span className="relative flex w-3 shrink-0 items-center justify-center">
        {hovered ? (
          <GripVertical className="h-3 w-3 text-muted-foreground" aria-hidden />
        ) : (
          <span
            data-testid="focus-bar-dot"
            data-running={running}
            className={cn("h-1.5 w-1.5 rounded-full", running ? "animate-pulse bg-green-500" : "bg-muted-foreground/50")}
          />
        )}
      </span>
      <SimpleTooltip content="Ouvrir dans Quorvel">
        <span
          role="button"
          tabIndex={-1}
          data-testid="focus-bar-title"
          onPointerDown={onTitleDown}
          onPointerMove={onTitleMove}
          onClick={onTitleClick}
          className="relative min-w-0 flex-1 cursor-pointer truncate text-sm font-medium hover:text-green-600 dark:hover:text-green-400"
        >
          {state.title}
        </span>
      </SimpleTooltip>
      <TrackedTime
        getSeconds={getSeconds}
        running={running}
        format={formatClockSeconds}
        className={cn("relative shrink-0 pr-4 text-sm", running ? "text-green-600 dark:text-green-400" : "text-muted-foreground")}
      />
      <div
        data-testid="focus-bar-buttons"
        className={cn(
          "absolute inset-y-0 right-0 flex items-center gap-1.5 bg-gradient-to-l from-card via-card to-transparent pl-8 pr-3 transition-opacity",
          hovered ? "opacity-100" : "pointer-events-none opacity-0",
        )}
      >
        <RoundButton label={running ? "Pause" : "Reprendre"} disabled={sent} onClick={() => send("toggle")}>
          {running ? <Pause className="h-3 w-3" /> : <Play className="h-3 w-3" />}
        </RoundButton>
        <RoundButton label="Compléter la tâche" disabled={sent} onClick={() => send("complete")}>
          <Check className="h-3 w-3" />
        </RoundButton>
        <RoundButton label="Masquer (arrête le timer)" disabled={sent} onClick={() => send("dismiss")}>
          <X className="h-3 w-3" />
        </RoundButton>
      </div>
    </div>
  );
}
