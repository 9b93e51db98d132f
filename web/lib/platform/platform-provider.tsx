"use client";

import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";

import { isDesktopBuild, isWebBuild } from "@/lib/api/platform";
import { getWindowLabel } from "@/lib/bridge";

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
