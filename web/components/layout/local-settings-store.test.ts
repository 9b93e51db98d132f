import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOCAL_SETTINGS_KEY, LocalSettingsStore, mergeLocalSettings } from "./local-settings-store";

describe("mergeLocalSettings", () => {
  it.each([
    ["nothing stored", null, "timeline"],
    ["a stored null stays null", { rightSidebarActivePanel: null }, null],
    ["a known panel", { rightSidebarActivePanel: "backlog" }, "backlog"],
    ["a missing field takes its default", {}, "timeline"],
    ["an unknown panel takes the default", { rightSidebarActivePanel: "calendar" }, "timeline"],
    ["not an object", [1, 2], "timeline"],
  ])("%s", (_name, stored, panel) => {
    expect(mergeLocalSettings(stored).rightSidebarActivePanel).toBe(panel);
  });
});

describe("LocalSettingsStore", () => {
  beforeEach(() => {
    localStorage.clear();
    LocalSettingsStore.resetInstance();
  });
  afterEach(() => vi.restoreAllMocks());

  it("writes the whole object and tells its listeners, until they unsubscribe", () => {
    const store = LocalSettingsStore.getInstance();
    const heard = vi.fn();
    const unsubscribe = store.subscribe(heard);
    store.setRightSidebarActivePanel(null);
    expect(JSON.parse(localStorage.getItem(LOCAL_SETTINGS_KEY)!)).toEqual({ rightSidebarActivePanel: null });
    expect(heard).toHaveBeenCalledWith({ rightSidebarActivePanel: null });
    unsubscribe();
    store.setRightSidebarActivePanel("daily-tasks");
    expect(heard).toHaveBeenCalledTimes(1);
    LocalSettingsStore.resetInstance();
    expect(LocalSettingsStore.getInstance().getRightSidebarActivePanel()).toBe("daily-tasks");
  });

  it("uses the defaults for stored text that does not parse", () => {
    localStorage.setItem(LOCAL_SETTINGS_KEY, "{broken");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(LocalSettingsStore.getInstance().getSettings()).toEqual({ rightSidebarActivePanel: "timeline" });
    expect(error).toHaveBeenCalledWith("Failed to load user settings:", expect.any(SyntaxError));
  });

  it("keeps the new value in memory when storage refuses the write, without telling the listeners", () => {
    const store = LocalSettingsStore.getInstance();
    const heard = vi.fn();
    store.subscribe(heard);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    store.setRightSidebarActivePanel("backlog");
    expect(store.getRightSidebarActivePanel()).toBe("backlog");
    expect(heard).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("Failed to save user settings:", expect.any(DOMException));
  });
});
