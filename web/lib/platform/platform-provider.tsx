"use client";

import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";

import { isDesktopBuild, isWebBuild } from "@/lib/api/platform";
import { getWindowLabel, isComposited, onCompositingChanged } from "@/lib/bridge";

export interface PlatformFacts {
  isTauri: boolean;
  isWeb: boolean;
  isReady: boolean;
  isQuickAddWindow: boolean;
  /** "main", "quick-add" or "focus-bar"; "main" in the web build; null until known. */
  windowLabel: string | null;
}

export const DEFAULT_PLATFORM: PlatformFacts = Object.freeze({
  isTauri: false,
  isWeb: true,
  isReady: false,
  isQuickAddWindow: false,
  windowLabel: null,
});

const BODY_CLASSES = ["platform-tauri", "platform-web", "platform-ready"] as const;

/** On the body while the window is drawn without compositing: the page then draws its own background. */
export const OPAQUE_BODY_CLASS = "platform-opaque";

const PlatformContext = createContext<PlatformFacts>(DEFAULT_PLATFORM);

export function PlatformProvider({ children }: { children: ReactNode }) {
  const [facts, setFacts] = useState<Omit<PlatformFacts, "isQuickAddWindow">>(DEFAULT_PLATFORM);

  useEffect(() => {
    const desktop = isDesktopBuild();
    const web = isWebBuild();
    if (typeof document !== "undefined" && document.body) {
      document.body.classList.remove(...BODY_CLASSES);
      document.body.classList.add(desktop ? "platform-tauri" : "platform-web");
      document.body.classList.add("platform-ready");
    }
    setFacts({ isTauri: desktop, isWeb: web, isReady: true, windowLabel: desktop ? null : "main" });
  }, []);

  // Transparent windows show the desktop only where it composites them; elsewhere the page is solid.
  useEffect(() => {
    if (typeof document === "undefined" || !document.body) return;
    const mark = (composited: boolean) => document.body.classList.toggle(OPAQUE_BODY_CLASS, !composited);
    mark(isComposited());
    let stopped = false;
    let stop: (() => void) | null = null;
    void onCompositingChanged(mark).then(
      (unlisten) => {
        if (stopped) unlisten();
        else stop = unlisten;
      },
      (error) => console.error("[tauri-events] Failed to listen to compositing changes:", error),
    );
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);

  // In the desktop build the label is asked of the bridge once the page is marked
  // ready, so consumers see a ready page whose window is not known yet.
  useEffect(() => {
    if (!facts.isReady || !facts.isTauri || facts.windowLabel !== null) return;
    setFacts((current) => ({ ...current, windowLabel: getWindowLabel() }));
  }, [facts.isReady, facts.isTauri, facts.windowLabel]);

  const value = useMemo<PlatformFacts>(() => ({ ...facts, isQuickAddWindow: facts.windowLabel === "quick-add" }), [facts]);
  return <PlatformContext.Provider value={value}>{children}</PlatformContext.Provider>;
}

/** The page's platform facts; the defaults outside any provider. */
export function usePlatform(): PlatformFacts {
  return useContext(PlatformContext);
}
