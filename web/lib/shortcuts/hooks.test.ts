import { act, render } from "@testing-library/react";
import { createElement, StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SHORTCUT_ACTIONS } from "./actions";

// The bridge as the shell answers it: an accelerator is held by one registration
// at a time, a second registration of it is refused, and every answer comes a
// turn of the event loop later. `gate` holds the answer for one accelerator.
const bridge = vi.hoisted(() => ({
  held: new Map<string, (event: { state: string }) => void>(),
  failOn: null as string | null,
  gate: null as { accelerator: string; open: Promise<void> } | null,
  unregistered: [] as string[],
  invoke: vi.fn(async (_command: string, _args?: unknown) => undefined),
}));

vi.mock("@/lib/bridge", () => ({
  invoke: bridge.invoke,
  registerGlobalShortcut: vi.fn(async (accelerator: string, handler: (event: { state: string }) => void) => {
    if (accelerator === bridge.failOn) throw "shortcut taken";
    if (bridge.held.has(accelerator)) throw `Shortcut "${accelerator}" is already registered`;
    bridge.held.set(accelerator, handler);
    if (bridge.gate?.accelerator === accelerator) await bridge.gate.open;
    await new Promise((resolve) => setTimeout(resolve, 0));
    return {
      accelerator,
      unregister: async () => {
        bridge.unregistered.push(accelerator);
        bridge.held.delete(accelerator);
      },
    };
  }),
}));

const { globalShortcutsSettled, handleShortcutKey, registerGlobalShortcuts, suspendGlobalShortcuts, tryGlobalShortcut, useKeyboardShortcuts } =
  await import("./hooks");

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

function resetBridge() {
  bridge.held.clear();
  bridge.failOn = null;
  bridge.gate = null;
  bridge.unregistered = [];
  bridge.invoke.mockClear();
}

/** Holds the shell's answer for one accelerator until the returned function is called. */
function holdAnswer(accelerator: string): () => void {
  let open!: () => void;
  bridge.gate = { accelerator, open: new Promise<void>((resolve) => (open = resolve)) };
  return open;
}

const settled = async () => {
  await flush();
  await globalShortcutsSettled();
};

describe("system-wide registration", () => {
  beforeEach(resetBridge);
  afterEach(() => vi.restoreAllMocks());

  it("registers both accelerators and toggles the quick-add panel on press only", async () => {
    const cleanup = registerGlobalShortcuts(defaults);
    await settled();
    expect([...bridge.held.keys()]).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    bridge.held.get("CommandOrControl+K")!({ state: "Released" });
    expect(bridge.invoke).not.toHaveBeenCalled();
    bridge.held.get("CommandOrControl+K")!({ state: "Pressed" });
    bridge.held.get("CommandOrControl+Shift+K")!({ state: "Pressed" });
    expect(bridge.invoke.mock.calls).toEqual([
      ["toggle_quick_add_window", {}],
      ["toggle_quick_add_window", { startFocus: true }],
    ]);
    cleanup();
    await settled();
    expect([...bridge.held.keys()]).toEqual([]);
  });

  it("stops at the first failure and reports it", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const onFailure = vi.fn();
    bridge.failOn = "CommandOrControl+K";
    registerGlobalShortcuts(defaults, onFailure);
    await settled();
    expect([...bridge.held.keys()]).toEqual([]);
    expect(error).toHaveBeenCalledWith("Failed to register global shortcuts:", "shortcut taken");
    expect(onFailure).toHaveBeenCalledTimes(1);
  });

  it("registers nothing when cancelled before it started, and the next run gets every accelerator", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    registerGlobalShortcuts(defaults)();
    const next = registerGlobalShortcuts(defaults);
    await settled();
    expect([...bridge.held.keys()]).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    expect(bridge.unregistered).toEqual([]);
    expect(error).not.toHaveBeenCalled();
    next();
    await settled();
    expect([...bridge.held.keys()]).toEqual([]);
  });

  it("cancelled while it runs: releases exactly what it registered, before the next run asks", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const release = holdAnswer("CommandOrControl+Shift+K");
    const first = registerGlobalShortcuts(defaults);
    await vi.waitFor(() => expect(bridge.held.has("CommandOrControl+Shift+K")).toBe(true));
    // New bindings while the first run waits for its second answer.
    first();
    const onFailure = vi.fn();
    registerGlobalShortcuts({ ...defaults, "quick-add-task": { key: "j", cmdOrCtrl: true } }, onFailure);
    release();
    await settled();
    expect(bridge.unregistered).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    expect([...bridge.held.keys()].sort()).toEqual(["CommandOrControl+J", "CommandOrControl+Shift+K"]);
    expect(onFailure).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
    bridge.held.get("CommandOrControl+Shift+K")!({ state: "Pressed" });
    expect(bridge.invoke.mock.calls).toEqual([["toggle_quick_add_window", { startFocus: true }]]);
  });
});

describe("trying a binding before it is stored", () => {
  beforeEach(resetBridge);
  afterEach(() => vi.restoreAllMocks());

  it("registers and releases it; a refusal comes back with the shell's reason", async () => {
    await tryGlobalShortcut({ key: "j", cmdOrCtrl: true });
    expect(bridge.unregistered).toEqual(["CommandOrControl+J"]);
    expect([...bridge.held.keys()]).toEqual([]);
    bridge.held.set("CommandOrControl+L", () => {});
    await expect(tryGlobalShortcut({ key: "l", cmdOrCtrl: true })).rejects.toBe('Shortcut "CommandOrControl+L" is already registered');
  });

  it("lets the binding through where no grab works at all, since the page answers the keys itself", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.failOn = "CommandOrControl+K";
    registerGlobalShortcuts(defaults);
    await settled();
    bridge.failOn = "CommandOrControl+J";
    await expect(tryGlobalShortcut({ key: "j", cmdOrCtrl: true })).resolves.toBeUndefined();
    // A registration that works again ends that allowance.
    bridge.failOn = null;
    const release = registerGlobalShortcuts(defaults);
    await settled();
    release();
    await settled();
    bridge.failOn = "CommandOrControl+J";
    await expect(tryGlobalShortcut({ key: "j", cmdOrCtrl: true })).rejects.toBe("shortcut taken");
  });
});

describe("useKeyboardShortcuts in the desktop build", () => {
  beforeEach(() => {
    resetBridge();
    (window as unknown as Record<string, unknown>).__TAURI_INTERNALS__ = {};
  });
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).__TAURI_INTERNALS__;
    vi.restoreAllMocks();
  });

  function Frame({ quickAdd }: { quickAdd?: () => void }) {
    useKeyboardShortcuts({ "quick-add-task": quickAdd });
    return null;
  }

  it("answers the global actions in the page once system-wide registration has failed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.failOn = "CommandOrControl+K";
    const quickAdd = vi.fn();
    const view = render(createElement(Frame, { quickAdd }));
    await act(settled);
    await act(async () => {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "k", ctrlKey: true, bubbles: true }));
    });
    expect(quickAdd).toHaveBeenCalledTimes(1);
    view.unmount();
  });

  it("releases every accelerator while suspended and registers the current bindings again after", async () => {
    const view = render(createElement(Frame));
    await act(settled);
    expect([...bridge.held.keys()]).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    let resume!: () => void;
    act(() => {
      resume = suspendGlobalShortcuts();
    });
    await act(settled);
    expect([...bridge.held.keys()]).toEqual([]);
    act(() => {
      resume();
      resume();
    });
    await act(settled);
    expect([...bridge.held.keys()]).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    view.unmount();
    await act(settled);
  });

  it("under StrictMode's mount, unmount and mount again holds each accelerator once, without a failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const view = render(createElement(StrictMode, null, createElement(Frame)));
    await act(settled);
    expect(error).not.toHaveBeenCalled();
    expect([...bridge.held.keys()]).toEqual(["CommandOrControl+K", "CommandOrControl+Shift+K"]);
    bridge.held.get("CommandOrControl+K")!({ state: "Pressed" });
    expect(bridge.invoke).toHaveBeenCalledWith("toggle_quick_add_window", {});
    view.unmount();
    await act(settled);
    expect([...bridge.held.keys()]).toEqual([]);
  });
});
