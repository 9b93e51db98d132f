"use client";

import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";

import { useAlert } from "@/components/layout/alert-provider";
import { isDesktopBuild } from "@/lib/api/client";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { focusMainWindow, hideFocusBar, showFocusBar } from "@/lib/bridge";
import { BridgeEvents, emit, listenEvent } from "@/lib/bridge/events";
import { focusSessionRequests, useActiveFocusSession } from "@/lib/queries/focus-sessions";
import { useTasks, useUpdateTask } from "@/lib/queries/tasks";
import { isMacPlatform, isTypingTarget, normalizeKey } from "@/lib/shortcuts/keys";
import { toast } from "@/lib/toast";
import type { Task } from "@/lib/types";

import { FocusMachine, PENDING_SESSION, TICK_MS, type FocusPorts, type SleepAnswer } from "./focus-machine";
import { NotConfirmedError } from "@/lib/writes/outcome";
import { isSignedOutError } from "@/lib/writes/signed-out";
import { registerUnsaved } from "@/lib/writes/unconfirmed";

import { FocusMiniBar } from "./focus-mini-bar";
import { FocusModeContext, type FocusModeValue } from "./focus-mode-context";
import { FocusOverlay } from "./focus-overlay";
import {
  buildFocusBarState, readFocusBarAction, readPausedFocus, removePausedFocus, SLEEP_KEEP, SLEEP_REMOVE,
  sleepQuestionTexts, storage, writePausedFocus, type FocusBarState,
} from "./focus-texts";
import { NotesSaver } from "./notes-saver";

const FOCUS_BAR_LABEL = "focus-bar";

/** Whether a dialog or an alert dialog is open over the page. */
function dialogOpen(): boolean {
  return document.querySelector('[role="dialog"][data-state="open"], [role="alertdialog"][data-state="open"]') !== null;
}

/** Focus mode for the main window's dashboard (and the web build's one window). */
export function FocusModeProvider({ children }: { children: ReactNode }) {
  const client = useQueryClient();
  const { status } = useTauriSession();
  // Both reads wait for the session: before it there is no token to send.
  const signedIn = status === "authenticated";
  const tasksQuery = useTasks({ enabled: signedIn });
  const activeQuery = useActiveFocusSession({ enabled: signedIn });
  const updateTask = useUpdateTask();
  const { choose } = useAlert();
  const [desktop] = useState(isDesktopBuild);

  // The ports read the latest render's values through refs: the machine lives as long as the provider.
  const latest = useRef({ tasks: tasksQuery.data, refetchTasks: tasksQuery.refetch, updateTask, choose });
  latest.current = { tasks: tasksQuery.data, refetchTasks: tasksQuery.refetch, updateTask, choose };

  const requests = useMemo(() => focusSessionRequests(client), [client]);
  const [machine] = useState(() => {
    const ports: FocusPorts = {
      now: () => Date.now(),
      monotonic: () => performance.now(),
      findTask: (id) => latest.current.tasks?.find((task) => task.id === id),
      tasksLoaded: () => latest.current.tasks !== undefined,
      refetchTasks: () => latest.current.refetchTasks(),
      refetchActive: requests.refetchActive,
      start: requests.start,
      stop: requests.stop,
      adjust: requests.adjust,
      heartbeat: requests.heartbeat,
      complete: (id) => latest.current.updateTask.mutateAsync({ id, status: "done" }),
      readPaused: () => readPausedFocus(storage()),
      writePaused: (id) => writePausedFocus(storage(), id),
      removePaused: () => removePausedFocus(storage()),
      askSleep: async (question) => {
        const title = question.taskId ? (latest.current.tasks?.find((t) => t.id === question.taskId)?.title ?? null) : null;
        const texts = sleepQuestionTexts(question, title, isMacPlatform());
        const answer = await latest.current.choose(texts);
        return (answer === SLEEP_KEEP || answer === SLEEP_REMOVE ? answer : null) satisfies SleepAnswer;
      },
    };
    return new FocusMachine(ports);
  });
  const [notes] = useState(
    () =>
      new NotesSaver({
        save: requests.saveNotes,
        failed: (error) => {
          console.error("Failed to save focus notes:", error);
          // A session that ended has been told by the way to the sign-in; the text is kept.
          if (isSignedOutError(error)) return;
          if (error instanceof NotConfirmedError) {
            toast.warning("Focus notes not confirmed", { description: "The service could not be reached: the notes are kept and sent again." });
          } else toast.error("Failed to save focus notes");
        },
        setTimer: (run, ms) => setTimeout(run, ms),
        clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
      }),
  );

  // Notes the service has not taken yet make closing the page ask first.
  useEffect(() => registerUnsaved(() => notes.hasUnsaved()), [notes]);

  const snapshot = useSyncExternalStore(machine.subscribe, machine.getSnapshot, machine.getSnapshot);
  const focusedTask: Task | null = useMemo(
    () => (snapshot.focusedTaskId ? (tasksQuery.data?.find((task) => task.id === snapshot.focusedTaskId) ?? null) : null),
    [snapshot.focusedTaskId, tasksQuery.data],
  );

  // Following the service and the task list.
  useEffect(() => {
    if (activeQuery.data) machine.activeChanged(activeQuery.data);
  }, [machine, activeQuery.data]);
  useEffect(() => {
    machine.tasksChanged();
  }, [machine, tasksQuery.data, snapshot.focusedTaskId]);

  // The heartbeat's tick, while a confirmed session runs.
  const confirmedId = snapshot.session && snapshot.session.id !== PENDING_SESSION ? snapshot.session.id : null;
  useEffect(() => {
    if (!confirmedId) return;
    const timer = setInterval(machine.tick, TICK_MS);
    const visible = () => {
      if (document.visibilityState === "visible") machine.tick();
    };
    document.addEventListener("visibilitychange", visible);
    window.addEventListener("online", machine.networkBack);
    return () => {
      clearInterval(timer);
      document.removeEventListener("visibilitychange", visible);
      window.removeEventListener("online", machine.networkBack);
    };
  }, [machine, confirmedId]);

  // Closing the overlay in any way saves the notes first.
  const focusedId = snapshot.focusedTaskId;
  const flushNotes = useCallback(() => notes.flush(machine.getSnapshot().focusedTaskId), [notes, machine]);
  const exitOverlay = useCallback(() => {
    flushNotes();
    machine.exitOverlay();
  }, [flushNotes, machine]);
  const completeFocusedTask = useCallback(() => {
    flushNotes();
    machine.completeFocusedTask();
  }, [flushNotes, machine]);
  const dismissFocus = useCallback(() => {
    flushNotes();
    machine.dismissFocus();
  }, [flushNotes, machine]);

  const hovered = useRef<string | null>(null);
  const setHoveredTask = useCallback((taskId: string | null) => {
    hovered.current = taskId;
  }, []);

  const value = useMemo<FocusModeValue>(
    () => ({
      focusedTask,
      focusedTaskId: focusedId,
      isOverlayOpen: snapshot.isOverlayOpen && focusedId !== null,
      isRunning: snapshot.session !== null,
      enterFocus: machine.enterFocus,
      openOverlay: machine.openOverlay,
      exitOverlay,
      toggleTimer: machine.toggleTimer,
      completeFocusedTask,
      dismissFocus,
      setHoveredTask,
      getElapsedSeconds: machine.getElapsedSeconds,
      adjustTrackedSeconds: machine.adjustTrackedSeconds,
    }),
    [focusedTask, focusedId, snapshot, machine, exitOverlay, completeFocusedTask, dismissFocus, setHoveredTask],
  );

  // The keyboard.
  const valueRef = useRef(value);
  valueRef.current = value;
  const flushRef = useRef(flushNotes);
  flushRef.current = flushNotes;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.metaKey || event.ctrlKey || event.altKey) return;
      const key = normalizeKey(event.key);
      const focus = valueRef.current;
      const typing = isTypingTarget(event);
      // The notes' rich-text editor claims every Escape for itself (it marks the key handled):
      // leaving the notes is still this one's to do.
      const editorEscape = key === "escape" && focus.isOverlayOpen && (event.target as HTMLElement | null)?.isContentEditable === true;
      if (event.defaultPrevented && !editorEscape) return;
      if (focus.isOverlayOpen) {
        if (key === "escape") {
          event.preventDefault();
          if (typing) {
            // Leaving the notes (or the time entry) saves them at once; the overlay stays.
            (event.target as HTMLElement).blur?.();
            flushRef.current();
          } else {
            focus.exitOverlay();
          }
        } else if (key === "space" && !typing) {
          event.preventDefault();
          focus.toggleTimer();
        }
        return;
      }
      if ((key !== "space" && key !== "a") || typing || dialogOpen()) return;
      const id = hovered.current;
      const task = id ? latest.current.tasks?.find((t) => t.id === id) : undefined;
      if (!task || task.status === "done") return;
      event.preventDefault();
      focus.enterFocus(task.id, { startTimer: key === "space" });
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  // The feed to the focus bar (desktop build).
  const barState = useMemo(
    () => buildFocusBarState(snapshot, focusedTask),
    // Rebuilt when a field it shows changes, not on every new task list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [focusedId, focusedTask?.title, focusedTask?.duration, snapshot.session?.id, snapshot.session?.startedAt, snapshot.session !== null, snapshot.baseSeconds],
  );
  const lastBarState = useRef<FocusBarState | null>(null);
  const sentBar = useRef<string | undefined>(undefined);
  const publishBar = useCallback((state: FocusBarState | null) => {
    const text = JSON.stringify(state);
    if (text === sentBar.current) return;
    sentBar.current = text;
    lastBarState.current = state;
    void emit(BridgeEvents.FOCUS_STATE, state);
    (state ? showFocusBar() : hideFocusBar()).catch((error: unknown) =>
      console.error("[focus-bar] Failed to toggle window visibility:", error),
    );
  }, []);
  // A change of the machine goes to the bar at once, before this window draws it: starting
  // focus redraws much of main, and the bar would show the task before for that long.
  useEffect(() => {
    if (!desktop) return;
    return machine.subscribe(() => {
      const next = machine.getSnapshot();
      const task = next.focusedTaskId ? (latest.current.tasks?.find((t) => t.id === next.focusedTaskId) ?? null) : null;
      publishBar(buildFocusBarState(next, task));
    });
  }, [desktop, machine, publishBar]);
  // Changes of the task itself (a new title or duration) come with the task list.
  useEffect(() => {
    if (desktop) publishBar(barState);
  }, [desktop, barState, publishBar]);
  useEffect(() => {
    if (!desktop) return;
    const stops: Promise<() => void>[] = [
      listenEvent(BridgeEvents.FOCUS_STATE_REQUEST, () => void emit(BridgeEvents.FOCUS_STATE, lastBarState.current)),
      listenEvent(BridgeEvents.FOCUS_BAR_ACTION, (payload, { sender }) => {
        if (sender !== FOCUS_BAR_LABEL) return;
        const focus = valueRef.current;
        switch (readFocusBarAction(payload)) {
          case "toggle":
            return focus.toggleTimer();
          case "complete":
            return focus.completeFocusedTask();
          case "dismiss":
            return focus.dismissFocus();
          case "open":
            focus.openOverlay();
            return void focusMainWindow().catch(() => {});
        }
      }),
    ];
    return () => {
      for (const stop of stops) void stop.then((unlisten) => unlisten());
      void hideFocusBar().catch(() => {});
    };
  }, [desktop]);

  return (
    <FocusModeContext.Provider value={value}>
      {children}
      <FocusOverlay notes={notes} />
      {!desktop && <FocusMiniBar />}
    </FocusModeContext.Provider>
  );
}
