import type { Layout } from "react-resizable-panels";

// The widths of the dashboard's resizable panels, as the panel library reports
// them: panel id to its share of the group's width in percent.

export const DASHBOARD_LAYOUT_KEY = "quorvel-dashboard-layout";

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** The stored layout; anything that is not an object of panel sizes counts as absent. */
export function readDashboardLayout(store: Storage | null = storage()): Layout | undefined {
  let parsed: unknown;
  try {
    const raw = store?.getItem(DASHBOARD_LAYOUT_KEY);
    if (raw === null || raw === undefined) return undefined;
    parsed = JSON.parse(raw);
  } catch {
    return undefined;
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return undefined;
  const entries = Object.entries(parsed as Record<string, unknown>);
  if (entries.length === 0 || !entries.every(([, size]) => typeof size === "number" && Number.isFinite(size))) return undefined;
  return Object.fromEntries(entries) as Layout;
}

export function writeDashboardLayout(layout: Layout, store: Storage | null = storage()): void {
  try {
    store?.setItem(DASHBOARD_LAYOUT_KEY, JSON.stringify(layout));
  } catch (error) {
    console.error("Failed to save the dashboard layout:", error);
  }
}
