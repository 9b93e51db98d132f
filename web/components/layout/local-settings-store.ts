// What this web view keeps for itself in local storage, beside the settings the
// service holds: today only which side panel the dashboard shows.

export const LOCAL_SETTINGS_KEY = "quorvel-user-settings";

export const RIGHT_PANEL_IDS = ["timeline", "daily-tasks", "backlog", "jira", "notion"] as const;
export type RightPanelId = (typeof RIGHT_PANEL_IDS)[number];

export interface LocalUserSettings {
  /** The side panel shown; null: none. */
  rightSidebarActivePanel: RightPanelId | null;
}

export const DEFAULT_LOCAL_SETTINGS: Readonly<LocalUserSettings> = Object.freeze({ rightSidebarActivePanel: "timeline" });

type Listener = (settings: LocalUserSettings) => void;

function isPanelId(value: unknown): value is RightPanelId {
  return typeof value === "string" && (RIGHT_PANEL_IDS as readonly string[]).includes(value);
}

/** The stored object over the defaults: a stored null stays null, a missing or unknown field takes its default. */
export function mergeLocalSettings(stored: unknown): LocalUserSettings {
  const settings: LocalUserSettings = { ...DEFAULT_LOCAL_SETTINGS };
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return settings;
  const panel = (stored as Record<string, unknown>).rightSidebarActivePanel;
  if (panel === null || isPanelId(panel)) settings.rightSidebarActivePanel = panel;
  return settings;
}

/** One per page: the local settings and whoever listens to their changes. */
export class LocalSettingsStore {
  private static instance: LocalSettingsStore | null = null;
  private settings: LocalUserSettings;
  private readonly listeners = new Set<Listener>();

  private constructor() {
    this.settings = this.loadSettings();
  }

  static getInstance(): LocalSettingsStore {
    LocalSettingsStore.instance ??= new LocalSettingsStore();
    return LocalSettingsStore.instance;
  }

  /** Forgets the page's instance, so the next one reads storage again (tests). */
  static resetInstance(): void {
    LocalSettingsStore.instance = null;
  }

  loadSettings(): LocalUserSettings {
    try {
      if (typeof window === "undefined") return { ...DEFAULT_LOCAL_SETTINGS };
      const raw = window.localStorage.getItem(LOCAL_SETTINGS_KEY);
      return mergeLocalSettings(raw === null ? null : JSON.parse(raw));
    } catch (error) {
      console.error("Failed to load user settings:", error);
      return { ...DEFAULT_LOCAL_SETTINGS };
    }
  }

  /** Writes the whole object; the listeners hear of it only when the write went through. */
  saveSettings(): void {
    try {
      window.localStorage.setItem(LOCAL_SETTINGS_KEY, JSON.stringify(this.settings));
    } catch (error) {
      console.error("Failed to save user settings:", error);
      return;
    }
    this.notifyListeners();
  }

  notifyListeners(): void {
    const copy = this.getSettings();
    for (const listener of this.listeners) listener(copy);
  }

  getSettings(): LocalUserSettings {
    return { ...this.settings };
  }

  getRightSidebarActivePanel(): RightPanelId | null {
    return this.settings.rightSidebarActivePanel;
  }

  setRightSidebarActivePanel(panel: RightPanelId | null): void {
    this.settings = { ...this.settings, rightSidebarActivePanel: panel };
    this.saveSettings();
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }
}
