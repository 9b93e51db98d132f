import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SHORTCUT_ACTIONS } from "./actions";

const bridge = vi.hoisted(() => ({
  registered: [] as string[],
  handlers: new Map<string, (event: { state: string }) => void>(),
  failOn: null as string | null,
  invoke: vi.fn(async (_command: string, _args?: unknown) => undefined),
}));

vi.mock("@/lib/bridge", () => ({
  invoke: bridge.invoke,
  registerGlobalShortcut: vi.fn(async (accelerator: string, handler: (event: { state: string }) => void) => {
    if (accelerator === bridge.failOn) throw "shortcut taken";
    bridge.registered.push(accelerator);
    bridge.handlers.set(accelerator, handler);
  }),
  unregisterGlobalShortcut: vi.fn(async (accelerator: string) => {
    bridge.registered = bridge.registered.filter((a) => a !== accelerator);
  }),
}));

const { handleShortcutKey, registerGlobalShortcuts } = await import("./hooks");

const defaults = Object.fromEntries(SHORTCUT_ACTIONS.map((a) => [a.id, a.defaultBinding]));
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("in-page shortcut keys", () => {
  const press = (init: KeyboardEventInit, target: Element = document.body) => {
    const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
    Object.defineProperty(event, "target", { value: target });
    return event;
  };

  it.each([
    ["Ctrl+K outside a field calls quick add", { key: "k", ctrlKey: true }, "body", false, "quick-add-task"],
    ["Ctrl+Shift+K calls quick add and focus", { key: "K", ctrlKey: true, shiftKey: true }, "body", false, "quick-add-focus"],
    ["Ctrl+K inside a text field does nothing", { key: "k", ctrlKey: true }, "input", false, null],
    ["registered global actions are left to the shell", { key: "k", ctrlKey: true }, "body", true, null],
    ["an extra Alt matches nothing", { key: "k", ctrlKey: true, shiftKey: true, altKey: true }, "body", false, null],
  ])("%s", (_name, init, where, desktop, expected) => {
    document.body.innerHTML = "<input />";
    const handlers = { "quick-add-task": vi.fn(), "quick-add-focus": vi.fn() };
    const event = press(init, where === "input" ? document.querySelector("input")! : document.body);
    const handled = handleShortcutKey(event, defaults, handlers, desktop);
    expect(handled).toBe(expected !== null);
    expect(event.defaultPrevented).toBe(expected !== null);
    for (const [id, fn] of Object.entries(handlers)) expect(fn).toHaveBeenCalledTimes(id === expected ? 1 : 0);
  });
});

describe("system-wide registration", () => {
  beforeEach(() => {
    bridge.registered = [];
    bridge.handlers.clear();
    bridge.failOn = null;
    bridge.invoke.mockClear();
  });
  afterEach(() => vi.restoreAllMocks());

  it("registers both accelerators and toggles the quick-add panel on press only", async () => {
    const cleanup = registerGlobalShortcuts(defaults);
    await flush();
    expect(bridge.registered).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    bridge.handlers.get("CommandOrControl+K")!({ state: "Released" });
    expect(bridge.invoke).not.toHaveBeenCalled();
    bridge.handlers.get("CommandOrControl+K")!({ state: "Pressed" });
    bridge.handlers.get("CommandOrControl+Shift+K")!({ state: "Pressed" });
    expect(bridge.invoke.mock.calls).toEqual([
      ["toggle_quick_add_window", {}],
      ["toggle_quick_add_window", { startFocus: true }],
    ]);
    cleanup();
    await flush();
    expect(bridge.registered).toEqual([]);
  });

  it("stops at the first failure and reports it", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const onFailure = vi.fn();
    bridge.failOn = "CommandOrControl+K";
    registerGlobalShortcuts(defaults, onFailure);
    await flush();
    expect(bridge.registered).toEqual([]);
    expect(error).toHaveBeenCalledWith("Failed to register global shortcuts:", "shortcut taken");
    expect(onFailure).toHaveBeenCalledTimes(1);
  });

  it("leaves nothing registered when cancelled before registration finished", async () => {
    const cleanup = registerGlobalShortcuts(defaults);
    cleanup();
    await flush();
    await flush();
    expect(bridge.registered).toEqual([]);
  });
});

describe("useKeyboardShortcuts in the desktop build", () => {
  it("answers the global actions in the page once system-wide registration has failed", async () => {
    const { render, act } = await import("@testing-library/react");
    const { createElement } = await import("react");
    const { useKeyboardShortcuts } = await import("./hooks");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    (window as unknown as Record<string, unknown>).__TAURI_INTERNALS__ = {};
    bridge.registered = [];
    bridge.failOn = "CommandOrControl+K";
    const quickAdd = vi.fn();
    function Frame() {
      useKeyboardShortcuts({ "quick-add-task": quickAdd });
      return null;
    }
    const view = render(createElement(Frame));
    await act(flush);
    await act(async () => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true }));
    });
    expect(quickAdd).toHaveBeenCalledTimes(1);
    view.unmount();
    delete (window as unknown as Record<string, unknown>).__TAURI_INTERNALS__;
    error.mockRestore();
  });
});
