import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { OPAQUE_BODY_CLASS, PlatformProvider } from "./platform-provider";

type Listener = (event: { payload: unknown }) => void;
type ShellScope = Record<string, unknown>;

// The shell's globals as its bootstrap leaves them, with the event listeners kept for the test.
function installShell(composited: boolean | undefined): Map<string, Listener> {
  const listeners = new Map<string, Listener>();
  const scope = window as unknown as ShellScope;
  scope.__TAURI_INTERNALS__ = { invoke: async () => null, metadata: { currentWindow: { label: "quick-add" } } };
  scope.__TAURI__ = {
    event: {
      listen: async (event: string, handler: Listener) => {
        listeners.set(event, handler);
        return () => listeners.delete(event);
      },
    },
  };
  if (composited !== undefined) scope.__QUORVEL_COMPOSITED__ = composited;
  return listeners;
}

afterEach(() => {
  const scope = window as unknown as ShellScope;
  for (const name of ["__TAURI_INTERNALS__", "__TAURI__", "__QUORVEL_COMPOSITED__"]) delete scope[name];
  document.body.className = "";
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("PlatformProvider on a display without compositing", () => {
  it.each([
    ["the shell says the display does not composite", false, true],
    ["the shell says it composites", true, false],
    ["the shell says nothing (an older shell, the web build's tests)", undefined, false],
  ])("marks the body opaque only when %s", async (_, composited, opaque) => {
    installShell(composited);
    render(<PlatformProvider>page</PlatformProvider>);
    await act(flush);
    expect(document.body.classList.contains(OPAQUE_BODY_CLASS)).toBe(opaque);
    expect(document.body.classList.contains("platform-tauri")).toBe(true);
  });

  it("follows a compositing manager that starts and stops, until it unmounts", async () => {
    const listeners = installShell(false);
    const view = render(<PlatformProvider>page</PlatformProvider>);
    await act(flush);
    const changed = listeners.get("quorvel://compositing-changed");
    expect(changed).toBeDefined();
    act(() => changed!({ payload: true }));
    expect(document.body.classList.contains(OPAQUE_BODY_CLASS)).toBe(false);
    act(() => changed!({ payload: false }));
    expect(document.body.classList.contains(OPAQUE_BODY_CLASS)).toBe(true);
    view.unmount();
    expect(listeners.has("quorvel://compositing-changed")).toBe(false);
  });
});
