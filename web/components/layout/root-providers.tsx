"use client";

import { ThemeProvider } from "next-themes";
import type { ReactNode } from "react";

import { PopoverProvider } from "@/components/ui/popover";
import { TooltipProvider } from "@/components/ui/tooltip";
import { TauriSessionProvider } from "@/lib/auth/tauri-session";
import { PlatformProvider } from "@/lib/platform";
import { QueryProvider } from "@/lib/query/provider";

import { AlertProvider } from "./alert-provider";
import { QuickAddTaskProvider } from "./quick-add-provider";
import { TimezoneProvider } from "./timezone-provider";
import { Toaster } from "./toaster";

export const THEME_STORAGE_KEY = "quorvel-theme";

/**
 * Everything every route of every window relies on, from the outside in. The web
 * build's cookie session (next-auth) is mounted by TauriSessionProvider itself:
 * next-auth keeps one page-wide refresh hook that the last mounted provider
 * takes, so a second provider here would leave the one the session reads stale
 * after a sign-in.
 */
export function RootProviders({ children }: { children: ReactNode }) {
  return (
    <ThemeProvider attribute="class" defaultTheme="system" enableSystem storageKey={THEME_STORAGE_KEY}>
      <TauriSessionProvider>
        <QuickAddTaskProvider>
          <PlatformProvider>
            <QueryProvider>
              <TimezoneProvider>
                <AlertProvider>
                  <TooltipProvider delayDuration={200}>
                    <PopoverProvider>
                      {children}
                    </PopoverProvider>
                  </TooltipProvider>
                  <Toaster />
                </AlertProvider>
              </TimezoneProvider>
            </QueryProvider>
          </PlatformProvider>
        </QuickAddTaskProvider>
      </TauriSessionProvider>
    </ThemeProvider>
  );
}
