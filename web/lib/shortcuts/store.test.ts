import { beforeEach, describe, expect, it, vi } from "vitest";
import { handleShortcutKey } from "./hooks";
import { SHORTCUTS_STORAGE_KEY, ShortcutStore } from "./store";

describe("ShortcutStore", () => {
  beforeEach(() => localStorage.clear());

  it("starts with the table's defaults and keeps one snapshot until a change", () => {
    const store = new ShortcutStore(localStorage);
    const first = store.getAllBindings();
    expect(first).toEqual({
      "quick-add-task": { key: "k", cmdOrCtrl: true },
      "quick-add-focus": { key: "k", cmdOrCtrl: true, shift: true },
    });
    expect(store.getAllBindings()).toBe(first);
    store.setBinding("quick-add-task", { key: "j", cmdOrCtrl: true });
    expect(store.getAllBindings()).not.toBe(first);
  });

  it("saves overrides, notifies, and resets back to the default", () => {
    const store = new ShortcutStore(localStorage);
    const listener = vi.fn();
    const unsubscribe = store.subscribe(listener);
    store.setBinding("quick-add-task", { key: "j", alt: true });
    expect(listener).toHaveBeenCalledTimes(1);
    expect(JSON.parse(localStorage.getItem(SHORTCUTS_STORAGE_KEY)!)).toEqual({ "quick-add-task": { key: "j", alt: true } });
    expect(new ShortcutStore(localStorage).getBinding("quick-add-task")).toEqual({ key: "j", alt: true });

    store.resetBinding("quick-add-task");
    expect(store.hasOverride("quick-add-task")).toBe(false);
    expect(store.getAllBindings()["quick-add-task"]).toEqual({ key: "k", cmdOrCtrl: true });
    unsubscribe();
    store.setBinding("quick-add-focus", { key: "f" });
    expect(listener).toHaveBeenCalledTimes(2);
  });

  it("keeps an override of an unknown action in storage but never uses it", () => {
    localStorage.setItem(SHORTCUTS_STORAGE_KEY, JSON.stringify({ "no-such-action": { key: "x" } }));
    const store = new ShortcutStore(localStorage);
    expect(store.getBinding("no-such-action")).toBeUndefined();
    expect(Object.keys(store.getAllBindings())).toEqual(["quick-add-task", "quick-add-focus"]);
    store.setBinding("quick-add-task", { key: "q", cmdOrCtrl: true });
    expect(JSON.parse(localStorage.getItem(SHORTCUTS_STORAGE_KEY)!)["no-such-action"]).toEqual({ key: "x" });
  });

  it.each([
    ["not JSON", "{oops"],
    ["not an object", "[1,2]"],
  ])("falls back to the defaults when storage holds %s", (_name, raw) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem(SHORTCUTS_STORAGE_KEY, raw);
    const store = new ShortcutStore(localStorage);
    expect(store.getBinding("quick-add-task")).toEqual({ key: "k", cmdOrCtrl: true });
    if (raw.startsWith("{")) expect(error).toHaveBeenCalledWith("Failed to load keyboard shortcut overrides:", expect.anything());
    error.mockRestore();
  });

  it.each([
    ["an empty object", {}],
    ["a key that is not text", { key: 5, cmdOrCtrl: true }],
    ["an empty key", { key: "" }],
    ["a flag that is not a boolean", { key: "j", shift: "yes" }],
    ["null", null],
    ["a string", "ctrl+j"],
  ])("counts a stored override of the wrong shape (%s) as absent, and key presses still work", (_name, entry) => {
    localStorage.setItem(SHORTCUTS_STORAGE_KEY, JSON.stringify({ "quick-add-task": entry, "quick-add-focus": { key: "f", alt: true } }));
    const store = new ShortcutStore(localStorage);
    expect(store.getBinding("quick-add-task")).toEqual({ key: "k", cmdOrCtrl: true });
    expect(store.hasOverride("quick-add-task")).toBe(false);
    expect(store.getAllBindings()["quick-add-focus"]).toEqual({ key: "f", alt: true });

    const quickAdd = vi.fn();
    const press = new KeyboardEvent("keydown", { key: "k", ctrlKey: true, cancelable: true });
    expect(handleShortcutKey(press, store.getAllBindings(), { "quick-add-task": quickAdd }, false)).toBe(true);
    expect(quickAdd).toHaveBeenCalledTimes(1);
  });

  it("does not notify, and changes nothing, when saving fails", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = { getItem: () => null, setItem: () => { throw new Error("quota"); } } as unknown as Storage;
    const store = new ShortcutStore(failing);
    const listener = vi.fn();
    store.subscribe(listener);
    store.setBinding("quick-add-task", { key: "j" });
    expect(listener).not.toHaveBeenCalled();
    expect(store.getBinding("quick-add-task")).toEqual({ key: "k", cmdOrCtrl: true });
    expect(error).toHaveBeenCalledWith("Failed to save keyboard shortcut overrides:", expect.any(Error));
    error.mockRestore();
  });
});
