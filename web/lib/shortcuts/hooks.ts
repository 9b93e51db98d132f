"use client";

import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { isDesktopBuild } from "@/lib/api/client";
import { invoke, registerGlobalShortcut, unregisterGlobalShortcut } from "@/lib/bridge";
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

/**
 * Registers the global actions system-wide, in table order, stopping at the first failure.
 * Returns the clean-up that releases what this run registered; a run cancelled before
 * its registration finished registers nothing more and releases what it had.
 */
export function registerGlobalShortcuts(bindings: ShortcutBindings, onFailure?: () => void): () => void {
  let cancelled = false;
  const registered: string[] = [];

  const run = async () => {
    try {
      for (const action of SHORTCUT_ACTIONS) {
        if (!action.global) continue;
        const binding = bindings[action.id];
        if (!binding) continue;
        const accelerator = toAccelerator(binding);
        const startFocus = action.id === "quick-add-focus";
        await registerGlobalShortcut(accelerator, (event) => {
          if (event.state !== "Pressed") return;
          void invoke("toggle_quick_add_window", startFocus ? { startFocus: true } : {}).catch((error) =>
            console.error("[shortcuts] toggle_quick_add_window failed:", error),
          );
        });
        if (cancelled) {
          await unregisterGlobalShortcut(accelerator).catch(() => {});
          return;
        }
        registered.push(accelerator);
      }
    } catch (error) {
      console.error("Failed to register global shortcuts:", error);
      if (!cancelled) onFailure?.();
    }
  };
  void run();

  return () => {
    cancelled = true;
    for (const accelerator of registered.splice(0)) void unregisterGlobalShortcut(accelerator).catch(() => {});
  };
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
