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
    } catch (error) {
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

  useEffect(() => {
    const globalsRegistered = isDesktopBuild() && !globalsFailed;
    const onKeyDown = (event: KeyboardEvent) =>
      handleShortcutKey(event, bindings, handlersRef.current, globalsRegistered);
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [bindings, globalsFailed]);

  useEffect(() => {
    if (!isDesktopBuild()) return;
    setGlobalsFailed(false);
    return registerGlobalShortcuts(bindings, () => setGlobalsFailed(true));
  }, [bindings]);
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
