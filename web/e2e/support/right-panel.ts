/**
 * The dashboard's side panel for a browser context: a new account opens on the Timeline panel, whose
 * timeline reads and syncs the calendar on every dashboard page. Specs that count calendar syncs, or
 * that measure the page without a side panel, start their context on a panel of their choosing
 * (null: none) instead.
 */
import type { BrowserContext } from "playwright-core";

export const LOCAL_SETTINGS_KEY = "quorvel-user-settings";

export type RightPanelChoice = "timeline" | "daily-tasks" | "backlog" | "jira" | "notion" | null;

/**
 * Stores the panel before the first page of the context runs, as if the user had chosen it earlier.
 * Only where nothing is stored yet: what the pages choose afterwards holds across reloads.
 */
export async function startWithRightPanel(context: BrowserContext, panel: RightPanelChoice = null): Promise<void> {
  await context.addInitScript(
    ([key, choice]) => {
      try {
        if (localStorage.getItem(key) === null) localStorage.setItem(key, JSON.stringify({ rightSidebarActivePanel: choice }));
      } catch {
        // A page without storage of its own (about:blank) has nothing to seed.
      }
    },
    [LOCAL_SETTINGS_KEY, panel] as const,
  );
}
