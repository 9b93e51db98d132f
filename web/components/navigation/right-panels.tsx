"use client";

import { CalendarClock, ClipboardList, ListTodo } from "lucide-react";
import { useEffect, useMemo } from "react";

import { BacklogSidePanel } from "@/components/backlog/backlog-page";
import { LazyTimeline } from "@/components/calendar/lazy-timeline";
import { IntegrationPanel } from "@/components/integrations/integration-panel";
import { INTEGRATION_PROVIDERS } from "@/components/integrations/providers";
import { useRightSidebar } from "@/components/layout/right-sidebar";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { useIntegrationConnections } from "@/lib/queries/integrations";
import { useUserSettings } from "@/lib/queries/user-settings";
import type { IntegrationConnection } from "@/lib/types";
import { cn } from "@/lib/utils";

import { DailyTasksPanel } from "./daily-tasks-panel";
import {
  availablePanels,
  isWithdrawnPanel,
  shownPanel,
  type RightPanelDefinition,
} from "./right-panel-views";

// The timeline with its defaults: one day, the dashboard's shared day, its own header. Its grid
// library is fetched the first time the panel is drawn, and never into the static pages.
const TimelinePanel = () => <LazyTimeline />;
const JiraPanel = () => <IntegrationPanel provider={INTEGRATION_PROVIDERS.jira} />;
const NotionPanel = () => <IntegrationPanel provider={INTEGRATION_PROVIDERS.notion} />;

/**
 * The side panels of the rail, in rail order: the timeline, the day's tasks, the backlog, then the
 * integrations section.
 */
export const RIGHT_PANEL_VIEWS: readonly RightPanelDefinition[] = [
  { id: "timeline", title: "Timeline", icon: CalendarClock, content: TimelinePanel },
  { id: "daily-tasks", title: "Daily tasks", icon: ListTodo, content: DailyTasksPanel },
  { id: "backlog", title: "Backlog", icon: ClipboardList, content: BacklogSidePanel },
  { id: "jira", title: "Jira", icon: INTEGRATION_PROVIDERS.jira.icon, content: JiraPanel, section: "integrations", integrationProvider: "jira" },
  { id: "notion", title: "Notion", icon: INTEGRATION_PROVIDERS.notion.icon, content: NotionPanel, section: "integrations", integrationProvider: "notion" },
];

/** The panels the rail offers under the user's settings. */
export function useAvailablePanels(): RightPanelDefinition[] {
  const settings = useUserSettings();
  return useMemo(() => availablePanels(RIGHT_PANEL_VIEWS, settings.data), [settings.data]);
}

/** The active panel when it is offered, else null: what the frame gives room to. Withdraws a panel the settings took away. */
export function useShownRightPanel(): RightPanelDefinition | null {
  const { activePanel, setActivePanel } = useRightSidebar();
  const available = useAvailablePanels();
  const withdrawn = isWithdrawnPanel(activePanel, available);
  useEffect(() => {
    if (withdrawn) setActivePanel(null);
  }, [withdrawn, setActivePanel]);
  return shownPanel(activePanel, available);
}

function isConnected(connections: readonly IntegrationConnection[] | undefined, provider: string): boolean {
  return (connections ?? []).some((c) => c.provider === provider && c.isActive && !c.needsReauth);
}

/** An integration panel's icon: in the provider's brand colour while one of its connections works. */
function IntegrationPanelIcon({ panel }: { panel: RightPanelDefinition }) {
  const connections = useIntegrationConnections();
  const provider = panel.integrationProvider ? INTEGRATION_PROVIDERS[panel.integrationProvider] : undefined;
  const brand = provider && isConnected(connections.data, provider.id) ? provider.brandColorClassName || "text-foreground" : undefined;
  return <panel.icon size={20} className={brand} />;
}

export interface RightPanelRailProps {
  panels: readonly RightPanelDefinition[];
  activePanel: RightPanelDefinition["id"] | null;
  onToggle: (id: RightPanelDefinition["id"]) => void;
}

/** One button per offered panel; the open panel's button closes it. */
export function RightPanelRail({ panels, activePanel, onToggle }: RightPanelRailProps) {
  const firstIntegration = panels.findIndex((panel) => panel.section === "integrations");
  return (
    <div
      data-testid="right-panel-rail"
      role="toolbar"
      aria-label="Side panels"
      aria-orientation="vertical"
      className="flex h-full w-14 shrink-0 flex-col items-center gap-1 rounded-r-xl border bg-card py-2"
    >
      {panels.map((panel, index) => {
        const active = panel.id === activePanel;
        return (
          <div key={panel.id} className="flex flex-col items-center">
            {index === firstIntegration && index > 0 && <div role="separator" className="my-1 h-px w-6 bg-border" />}
            <SimpleTooltip content={panel.title} side="left">
              <button
                type="button"
                data-panel={panel.id}
                aria-label={panel.title}
                aria-pressed={active}
                onClick={() => onToggle(panel.id)}
                className={cn(
                  "flex h-10 w-10 items-center justify-center rounded-lg transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
                  active ? "bg-primary/10 text-primary" : "text-muted-foreground hover:bg-nav-hover hover:text-foreground",
                )}
              >
                {panel.integrationProvider ? (
                  <IntegrationPanelIcon panel={panel} />
                ) : (
                  <panel.icon size={20} />
                )}
              </button>
            </SimpleTooltip>
          </div>
        );
      })}
    </div>
  );
}

/** The rail wired to the dashboard's active panel. */
export function DashboardRightPanelRail() {
  const { activePanel, setActivePanel } = useRightSidebar();
  const panels = useAvailablePanels();
  const onToggle = (id: RightPanelDefinition["id"]) => setActivePanel(activePanel === id ? null : id);
  return <RightPanelRail panels={panels} activePanel={activePanel} onToggle={onToggle} />;
}

/** The box the active side panel is drawn in; nothing when no offered panel is active. */
export function RightPanelHost() {
  const { activePanel } = useRightSidebar();
  const panel = shownPanel(activePanel, useAvailablePanels());
  if (!panel) return null;
  return (
    <div
      data-testid="right-panel-host"
      data-panel={panel.id}
      className="h-full w-full overflow-hidden border-y border-l bg-card shadow-sm"
    >
      <panel.content />
    </div>
  );
}
