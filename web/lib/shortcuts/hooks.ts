"use client";

import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { isDesktopBuild } from "@/lib/api/client";
import { invoke, registerGlobalShortcut, type GlobalShortcutRegistration, type ShortcutEvent } from "@/lib/bridge";
import { SHORTCUT_ACTIONS, type ShortcutBindings } from "./actions";
import { isTypingTarget, matchesBinding, toAccelerator, type ShortcutBinding } from "./keys";
import { getShortcutStore } from "./store";

export type ShortcutHandlers = Partial<Record<string, () => void>>;

/** The document key handler for the in-page shortcuts. Pure apart from the event it is given. */
export function handleShortcutKey(
  event: KeyboardEvent,
  bindings: ShortcutBindings,
  handlers: ShortcutHandlers,
  globalsRegistered: boolean,
): boolean {
  if (isTypingTarget(event)) return false;
  for (const action of SHORTCUT_ACTIONS) {
    // While the system-wide registration holds these, it answers them.
    if (action.global && globalsRegistered) continue;
    const binding = bindings[action.id];
    const handler = handlers[action.id];
    if (binding && handler && matchesBinding(event, binding)) {
      event.preventDefault();
      handler();
      return true;
    }
  }
  return false;
}

// The registration runs of this page and their releases, one after the other in
// the order they were asked for. A run starts only once every earlier run has
// released what it held, so a view mounted again (StrictMode, new bindings, a
// remount) never asks for an accelerator that the previous run still holds.
let registrationQueue: Promise<void> = Promise.resolve();

function enqueue(step: () => Promise<void>): void {
  registrationQueue = registrationQueue.then(step).catch(() => {});
}

// Why the last registration run failed, or null when it registered everything. A display
// that allows no global grab at all (Wayland) fails every run with the same words.
let lastRunFailure: string | null = null;

const failureText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function togglesQuickAdd(startFocus: boolean) {
  return (event: ShortcutEvent) => {
    if (event.state !== "Pressed") return;
    void invoke("toggle_quick_add_window", startFocus ? { startFocus: true } : {}).catch((error) =>
      console.error("[shortcuts] toggle_quick_add_window failed:", error),
    );
  };
}

/**
 * Registers the global actions system-wide, in table order, stopping at the first failure.
 * Returns the clean-up that releases exactly what this run registered; a run cancelled
 * before it started registers nothing, and one cancelled while it runs registers nothing more.
 */
export function registerGlobalShortcuts(bindings: ShortcutBindings, onFailure?: () => void): () => void {
  let cancelled = false;
  const held: GlobalShortcutRegistration[] = [];

  enqueue(async () => {
    try {
      for (const action of SHORTCUT_ACTIONS) {
        if (cancelled) return;
        const binding = action.global ? bindings[action.id] : undefined;
        if (!binding) continue;
        held.push(await registerGlobalShortcut(toAccelerator(binding), togglesQuickAdd(action.id === "quick-add-focus")));
      }
      if (!cancelled) lastRunFailure = null;
    } catch (error) {
      lastRunFailure = failureText(error);
      console.error("Failed to register global shortcuts:", error);
      if (!cancelled) onFailure?.();
    }
  });

  return () => {
    cancelled = true;
    // Queued behind the run itself, so everything it registered is released.
    enqueue(async () => {
      for (const registration of held.splice(0)) await registration.unregister().catch(() => {});
    });
  };
}

/**
 * Checks that the shell can register this binding system-wide: registers it and releases it again,
 * in turn with the other runs. Resolves when it can, or when no grab works on this display at all
 * (then the page answers the keys itself); rejects with the shell's reason otherwise.
 */
export function tryGlobalShortcut(binding: ShortcutBinding): Promise<void> {
  return new Promise((resolve, reject) => {
    enqueue(async () => {
      try {
        const registration = await registerGlobalShortcut(toAccelerator(binding), () => {});
        await registration.unregister().catch(() => {});
        resolve();
      } catch (error) {
        if (lastRunFailure !== null && failureText(error) === lastRunFailure) resolve();
        else reject(error);
      }
    });
  });
}

// While a shortcut is being recorded the system-wide registration is released, or the grab
// would swallow the very combination the user presses.
let suspensions = 0;
const suspensionListeners = new Set<() => void>();

/** Releases the global shortcuts until the returned function is called. */
export function suspendGlobalShortcuts(): () => void {
  suspensions += 1;
  suspensionListeners.forEach((listener) => listener());
  let resumed = false;
  return () => {
    if (resumed) return;
    resumed = true;
    suspensions -= 1;
    suspensionListeners.forEach((listener) => listener());
  };
}

function subscribeSuspensions(listener: () => void) {
  suspensionListeners.add(listener);
  return () => suspensionListeners.delete(listener);
}

const isSuspended = () => suspensions > 0;

/** For tests: resolves once every queued registration run and release has finished. */
export function globalShortcutsSettled(): Promise<void> {
  return registrationQueue;
}

/** Installs the shortcuts while the calling view is mounted. */
export function useKeyboardShortcuts(handlers: ShortcutHandlers) {
  const bindings = useShortcutSnapshot();
  // The latest handlers, without re-installing the key handler on every render.
  const handlersRef = useRef(handlers);
  handlersRef.current = handlers;

  // Where the desktop cannot grab keys system-wide (a Wayland session, keys held by
  // another program), the page answers the global actions itself while it has focus.
  const [globalsFailed, setGlobalsFailed] = useState(false);
  const suspended = useSyncExternalStore(subscribeSuspensions, isSuspended, isSuspended);

  useEffect(() => {
    const globalsRegistered = isDesktopBuild() && !globalsFailed;
    const onKeyDown = (event: KeyboardEvent) =>
      handleShortcutKey(event, bindings, handlersRef.current, globalsRegistered);
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [bindings, globalsFailed]);

  useEffect(() => {
    if (!isDesktopBuild() || suspended) return;
    setGlobalsFailed(false);
    return registerGlobalShortcuts(bindings, () => setGlobalsFailed(true));
  }, [bindings, suspended]);
}

function useShortcutSnapshot(): ShortcutBindings {
  const store = getShortcutStore();
  return useSyncExternalStore(store.subscribe, store.getAllBindings, store.getAllBindings);
}

/** The effective bindings and the store's changes, for the shortcuts page. */
export function useShortcutBindings() {
  const store = getShortcutStore();
  const bindings = useShortcutSnapshot();
  const setBinding = useCallback((id: string, binding: ShortcutBinding) => store.setBinding(id, binding), [store]);
  const resetBinding = useCallback((id: string) => store.resetBinding(id), [store]);
  const hasOverride = useCallback((id: string) => store.hasOverride(id), [store]);
  return { bindings, setBinding, resetBinding, hasOverride };
}
