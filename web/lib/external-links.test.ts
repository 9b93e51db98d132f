import { afterEach, describe, expect, it, vi } from "vitest";
import { followExternalLink, openExternalUrl, safeExternalHref } from "./external-links";

type ShellScope = { __TAURI_INTERNALS__?: { invoke: ReturnType<typeof vi.fn> } };

function asDesktop() {
  const invoke = vi.fn().mockResolvedValue(undefined);
  (window as unknown as ShellScope).__TAURI_INTERNALS__ = { invoke };
  return invoke;
}

afterEach(() => {
  delete (window as unknown as ShellScope).__TAURI_INTERNALS__;
  vi.restoreAllMocks();
});

describe("safeExternalHref", () => {
  it.each([
    ["https://example.com/x", "https://example.com/x"],
    ["  http://example.com ", "http://example.com"],
    ["MAILTO:me@example.com", "MAILTO:me@example.com"],
    ["javascript:alert(1)", null],
    ["java\tscript:alert(1)", null],
    ["data:text/html,x", null],
    ["tel:+331", null],
    ["ftp://example.com", null],
    ["quorvel://tasks", null],
    ["//example.com/x", null],
    ["/settings", null],
    ["", null],
    [undefined, null],
    [42, null],
  ])("%j gives %j", (href, expected) => {
    expect(safeExternalHref(href)).toBe(expected);
  });
});

describe("opening outside links", () => {
  it("hands the address to the default browser through the shell in the desktop build", () => {
    const invoke = asDesktop();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    openExternalUrl("https://example.com/a");
    expect(invoke).toHaveBeenCalledWith("plugin:shell|open", { path: "https://example.com/a" });
    expect(open).not.toHaveBeenCalled();
  });

  it("opens a new browsing context without opener or referrer in the web build", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    openExternalUrl("mailto:me@example.com");
    expect(open).toHaveBeenCalledWith("mailto:me@example.com", "_blank", "noopener,noreferrer");
  });

  it("ignores any other scheme in both builds", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    openExternalUrl("javascript:alert(1)");
    const invoke = asDesktop();
    openExternalUrl("file:///etc/passwd");
    expect(open).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
  });

  it("logs a refused open and carries on", async () => {
    const invoke = asDesktop();
    invoke.mockRejectedValue("Command plugin:shell|open not allowed by ACL");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    openExternalUrl("https://example.com");
    await vi.waitFor(() => expect(error).toHaveBeenCalled());
    expect(error.mock.calls[0][0]).toMatch(/^\[links\]/);
  });

  it("keeps the browser's own link handling in the web build and takes it over in the desktop build", () => {
    const web = { preventDefault: vi.fn() };
    followExternalLink(web, "https://example.com");
    expect(web.preventDefault).not.toHaveBeenCalled();

    const invoke = asDesktop();
    const desktop = { preventDefault: vi.fn() };
    followExternalLink(desktop, "https://example.com");
    expect(desktop.preventDefault).toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledWith("plugin:shell|open", { path: "https://example.com" });
  });
});
