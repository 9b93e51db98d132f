import { describe, expect, it } from "vitest";

import { RIGHT_PANEL_IDS, type RightPanelId } from "@/components/layout/local-settings-store";
import type { UserSettings } from "@/lib/types";

import { availablePanels, isWithdrawnPanel, shownPanel, type RightPanelDefinition } from "./right-panel-views";

const Blank = () => null;
const VIEWS: RightPanelDefinition[] = RIGHT_PANEL_IDS.map((id) => ({ id, title: id, icon: Blank, content: Blank }));
const ids = (panels: readonly RightPanelDefinition[]) => panels.map((panel) => panel.id);

describe("side panels offered by the settings", () => {
  it.each<[string, Partial<UserSettings> | undefined, RightPanelId[]]>([
    ["settings not loaded: every panel", undefined, ["timeline", "daily-tasks", "backlog", "jira", "notion"]],
    ["calendar view on", { calendarViewEnabled: true }, ["timeline", "daily-tasks", "backlog", "jira", "notion"]],
    ["calendar view off: the timeline stays", { calendarViewEnabled: false }, ["timeline", "backlog", "jira", "notion"]],
    ["calendar view absent", {}, ["timeline", "backlog", "jira", "notion"]],
  ])("%s", (_name, settings, expected) => {
    expect(ids(availablePanels(VIEWS, settings as UserSettings | undefined))).toEqual(expected);
  });

  it.each<[string, RightPanelId | null, RightPanelId | null, boolean]>([
    ["no panel chosen", null, null, false],
    ["an offered panel is shown", "timeline", "timeline", false],
    ["a panel the settings took away is withdrawn", "daily-tasks", null, true],
  ])("active panel: %s", (_name, active, shown, withdrawn) => {
    const available = availablePanels(VIEWS, { calendarViewEnabled: false } as UserSettings);
    expect(shownPanel(active, available)?.id ?? null).toBe(shown);
    expect(isWithdrawnPanel(active, available)).toBe(withdrawn);
  });
});
