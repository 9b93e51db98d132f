"use client";

import type { ReactNode } from "react";

import { FocusModeProvider } from "@/components/focus/focus-mode-provider";

import { DashboardShell } from "./dashboard-shell";
import { RightSidebarProvider } from "./right-sidebar";
import { TimelineDateProvider, TimelineDragProvider } from "./timeline-providers";

/** The state that only the dashboard of the main window (and the web build) holds, around its frame. */
export function DashboardProviders({ children }: { children: ReactNode }) {
  return (
    <RightSidebarProvider>
      <TimelineDateProvider>
        <TimelineDragProvider>
          <FocusModeProvider>
            <DashboardShell>{children}</DashboardShell>
          </FocusModeProvider>
        </TimelineDragProvider>
      </TimelineDateProvider>
    </RightSidebarProvider>
  );
}
