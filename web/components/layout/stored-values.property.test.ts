// Every reader of what the pages keep in local storage, given text that any
// writer could have left there (another build, an extension, a hand edit):
// it never throws, and what it hands the page has the shape the page relies on.
import fc from "fast-check";
import { afterEach, describe, expect, it, vi } from "vitest";

import { DASHBOARD_LAYOUT_KEY, readDashboardLayout } from "@/components/layout/dashboard-layout-storage";
import { LOCAL_SETTINGS_KEY, LocalSettingsStore, RIGHT_PANEL_IDS } from "@/components/layout/local-settings-store";
import { PAUSED_FOCUS_KEY, readPausedFocus } from "@/components/focus/focus-texts";
import { DATE_FILTER_CHOICES, loadFilters } from "@/lib/integrations/panel-filters";
import { SHORTCUT_ACTIONS } from "@/lib/shortcuts/actions";
import { isShortcutBinding } from "@/lib/shortcuts/keys";
import { SHORTCUTS_STORAGE_KEY, ShortcutStore } from "@/lib/shortcuts/store";
import { BACKLOG_STATUS_FILTERS, parseStoredBacklogFilters } from "@/lib/tasks/backlog";
import { checkProperty, storedText } from "@/lib/testing/property";

function storageHolding(key: string, raw: string): Storage {
  const items = new Map([[key, raw]]);
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (k: string) => items.get(k) ?? null,
    key: (i: number) => [...items.keys()][i] ?? null,
    removeItem: (k: string) => void items.delete(k),
    setItem: (k: string, v: string) => void items.set(k, v),
  };
}

const unpolluted = () => expect(({} as Record<string, unknown>).polluted).toBeUndefined();

afterEach(() => {
  window.localStorage.clear();
  vi.restoreAllMocks();
});

describe("stored values read back", () => {
  it("keyboard shortcuts: every action keeps a valid binding, the stored one when it is valid", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const binding = fc.record(
      { key: fc.string({ maxLength: 3 }), cmdOrCtrl: fc.boolean(), shift: fc.jsonValue(), alt: fc.boolean() },
      { requiredKeys: [] },
    );
    const overrides = fc
      .dictionary(fc.oneof(fc.constantFrom(...SHORTCUT_ACTIONS.map((a) => a.id), "__proto__", "constructor"), fc.string()), fc.oneof(binding, fc.jsonValue()))
      .map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, overrides), (raw) => {
        const store = new ShortcutStore(storageHolding(SHORTCUTS_STORAGE_KEY, raw));
        const all = store.getAllBindings();
        let stored: unknown = null;
        try {
          stored = JSON.parse(raw);
        } catch {
          // Unreadable: every action keeps its default.
        }
        for (const action of SHORTCUT_ACTIONS) {
          expect(isShortcutBinding(all[action.id])).toBe(true);
          const own = stored && typeof stored === "object" && !Array.isArray(stored) && Object.prototype.hasOwnProperty.call(stored, action.id)
            ? (stored as Record<string, unknown>)[action.id]
            : undefined;
          expect(store.getBinding(action.id)).toEqual(isShortcutBinding(own) ? own : action.defaultBinding);
        }
        unpolluted();
      }),
    );
  });

  it("integration panel filters: a known sort, sprint and date choices, and project names only", () => {
    const filters = fc
      .record({
        sort: fc.oneof(fc.constantFrom("priority", "updated", "date:", "date:due"), fc.jsonValue()),
        sprint: fc.oneof(fc.constantFrom("active", "in_sprint", "no_sprint", "all"), fc.jsonValue()),
        projects: fc.oneof(fc.array(fc.oneof(fc.string(), fc.jsonValue())), fc.jsonValue()),
        dates: fc.oneof(fc.dictionary(fc.string(), fc.oneof(fc.constantFrom(...DATE_FILTER_CHOICES), fc.jsonValue())), fc.jsonValue()),
      }, { requiredKeys: [] })
      .map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, filters), (raw) => {
        const read = loadFilters(raw);
        expect(read.sort === "priority" || read.sort === "updated" || /^date:.+/s.test(read.sort)).toBe(true);
        expect(["all", "active", "in_sprint", "no_sprint"]).toContain(read.sprint);
        expect(read.projects.every((name) => typeof name === "string")).toBe(true);
        for (const choice of Object.values(read.dates)) {
          expect(DATE_FILTER_CHOICES).toContain(choice);
          expect(choice).not.toBe("all");
        }
        unpolluted();
      }),
    );
  });

  it("backlog filters: a known status, distinct tag ids and a flag, or a refusal the hook catches", () => {
    const filters = fc
      .record({
        status: fc.oneof(fc.constantFrom(...BACKLOG_STATUS_FILTERS), fc.jsonValue()),
        tagIds: fc.oneof(fc.array(fc.oneof(fc.constantFrom("a", "b"), fc.jsonValue())), fc.jsonValue()),
        includeUntagged: fc.jsonValue(),
      }, { requiredKeys: [] })
      .map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, filters), (raw) => {
        let read;
        try {
          read = parseStoredBacklogFilters(raw);
        } catch (error) {
          // Only text that is not JSON at all is refused; the hook then keeps the defaults.
          expect(error).toBeInstanceOf(SyntaxError);
          return;
        }
        expect(BACKLOG_STATUS_FILTERS).toContain(read.status);
        expect(read.tagIds.every((id) => typeof id === "string")).toBe(true);
        expect(new Set(read.tagIds).size).toBe(read.tagIds.length);
        expect(typeof read.includeUntagged).toBe("boolean");
      }),
    );
  });

  it("local settings: the side panel is none or one of the panels", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const settings = fc
      .record({ rightSidebarActivePanel: fc.oneof(fc.constantFrom(...RIGHT_PANEL_IDS, null, "Timeline"), fc.jsonValue()) }, { requiredKeys: [] })
      .map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, settings), (raw) => {
        window.localStorage.setItem(LOCAL_SETTINGS_KEY, raw);
        LocalSettingsStore.resetInstance();
        const panel = LocalSettingsStore.getInstance().getSettings().rightSidebarActivePanel;
        expect(panel === null || (RIGHT_PANEL_IDS as readonly string[]).includes(panel)).toBe(true);
        unpolluted();
      }),
      300,
    );
    LocalSettingsStore.resetInstance();
  });

  it("dashboard layout: absent, or panel sizes that are all finite numbers", () => {
    const layout = fc.dictionary(fc.string(), fc.oneof(fc.double(), fc.jsonValue())).map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, layout), (raw) => {
        const read = readDashboardLayout(storageHolding(DASHBOARD_LAYOUT_KEY, raw));
        if (read === undefined) return;
        const sizes = Object.values(read);
        expect(sizes.length).toBeGreaterThan(0);
        expect(sizes.every((size) => typeof size === "number" && Number.isFinite(size))).toBe(true);
      }),
    );
  });

  it("paused focus: a task id text or none", () => {
    const paused = fc.record({ taskId: fc.oneof(fc.string(), fc.jsonValue()) }, { requiredKeys: [] }).map((value) => JSON.stringify(value));
    checkProperty(
      fc.property(fc.oneof(storedText, paused), (raw) => {
        const read = readPausedFocus(storageHolding(PAUSED_FOCUS_KEY, raw));
        expect(read === null || typeof read === "string").toBe(true);
      }),
    );
  });
});
