"use client";

import { useEffect, useState, type ComponentType, type ReactNode } from "react";

import { FocusBarWindowView } from "@/components/focus/focus-bar-view";
import { QuickAddWindowView } from "@/components/tasks/quick-add-window-view";
import { isDesktopBuild } from "@/lib/api/client";
import { getWindowLabel } from "@/lib/bridge";
import { cn } from "@/lib/utils";

import { DashboardProviders } from "./dashboard-providers";

// Every window runs the dashboard's routes; the label of the window decides
// what they show. The quick-add and focus-bar panels show only their own view,
// never the route's page; every other window gets the full dashboard.

/** A window's own view, drawn in place of the dashboard. */
function WindowViewRegion({ label, className, children }: { label: string; className?: string; children?: ReactNode }) {
  return (
    <div data-testid="window-view" data-window={label} className={cn("h-screen w-screen", className)}>
      {children}
    </div>
  );
}

// The panel covers the whole screen over a see-through backdrop; on a display that does not
// composite (the body is marked "platform-opaque") nothing shows through, so the backdrop is solid.
const QuickAddWindow = () => (
  <WindowViewRegion label="quick-add" className="[.platform-opaque_&]:bg-background">
    <QuickAddWindowView />
  </WindowViewRegion>
);
const FocusBarWindow = () => (
  <WindowViewRegion label="focus-bar">
    <FocusBarWindowView />
  </WindowViewRegion>
);

export const WindowViews: Readonly<Record<string, ComponentType>> = {
  "quick-add": QuickAddWindow,
  "focus-bar": FocusBarWindow,
};

/** The window's label: from the shell in the desktop build, "main" in the web build; null until known or when unknown. */
function useWindowLabel(): string | null {
  const [label, setLabel] = useState<string | null>(null);
  useEffect(() => {
    setLabel(isDesktopBuild() ? getWindowLabel() : "main");
  }, []);
  return label;
}

export function DashboardLayout({ children }: { children: ReactNode }) {
  const label = useWindowLabel();
  if (label === null) return null;
  const View = Object.hasOwn(WindowViews, label) ? WindowViews[label] : undefined;
  if (View) return <View />;
  return <DashboardProviders>{children}</DashboardProviders>;
}
