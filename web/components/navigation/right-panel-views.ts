import type { ComponentType } from "react";

import type { IntegrationProviderId } from "@/components/integrations/providers";
import type { BrandLogoProps } from "@/components/ui/brand-logos";
import type { RightPanelId } from "@/components/layout/local-settings-store";
import type { UserSettings } from "@/lib/types";

export interface RightPanelDefinition {
  id: RightPanelId;
  /** The rail button's tooltip and accessible name. */
  title: string;
  /** A lucide icon, or a brand logo for an integration. */
  icon: ComponentType<{ size?: number | string; className?: string }> | ComponentType<BrandLogoProps>;
  content: ComponentType;
  section?: "integrations";
  integrationProvider?: IntegrationProviderId;
}

/** The panels the settings let through: the daily tasks panel only with the calendar view on, once the settings are known. */
export function availablePanels(
  views: readonly RightPanelDefinition[],
  settings: UserSettings | undefined,
): RightPanelDefinition[] {
  if (settings === undefined || settings.calendarViewEnabled === true) return [...views];
  return views.filter((panel) => panel.id !== "daily-tasks");
}

/** Whether the active panel must be withdrawn: one is chosen but the settings no longer offer it. */
export function isWithdrawnPanel(active: RightPanelId | null, available: readonly RightPanelDefinition[]): boolean {
  return active !== null && !available.some((panel) => panel.id === active);
}

/** The definition of the active panel when it is shown, else null. */
export function shownPanel(
  active: RightPanelId | null,
  available: readonly RightPanelDefinition[],
): RightPanelDefinition | null {
  return available.find((panel) => panel.id === active) ?? null;
}
