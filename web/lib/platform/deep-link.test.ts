// @vitest-environment node
import { describe, expect, it, vi } from "vitest";

import { deepLinkRoute, handleDeepLinks } from "./deep-link";

describe("deepLinkRoute", () => {
  it.each([
    ["quorvel://settings/tags?x=1#a", "/settings/tags?x=1#a"],
    ["quorvel://open", "/open"],
    ["quorvel:///kanban/", "/kanban"],
    ["quorvel://daily-planning?date=2024-05-01", "/daily-planning?date=2024-05-01"],
    ["quorvel:calendar", "/calendar"],
    // Extra slashes collapse at the start only; what stays is still a path here.
    ["quorvel:////evil.example/x", "/evil.example/x"],
    ["quorvel://evil.example//x", "/evil.example//x"],
    // A scheme inside the path is only a path segment once "/" stands before it.
    ["quorvel:///javascript:alert(1)", "/javascript:alert(1)"],
    ["quorvel:///https://evil.example", "/https://evil.example"],
    // Encoded separators stay encoded: the router sees one segment.
    ["quorvel:///%2F%2Fevil.example", "/%2F%2Fevil.example"],
    ["quorvel:///%5Cevil.example", "/%5Cevil.example"],
  ])("%s routes to %s", (url, route) => {
    expect(deepLinkRoute(url)).toEqual({ ok: true, route });
  });

  it.each([
    ["quorvel://", "unparsable"],
    ["quorvel:///", "unparsable"],
    ["not a url", "unparsable"],
    ["", "unparsable"],
    // A browser reads "/\host" as "//host": another origin.
    ["quorvel:///\\evil.example", "outside"],
    ["quorvel:\\\\evil.example/x", "outside"],
    ["quorvel:/\\/evil.example", "outside"],
    // Dot segments resolve "/../" away and leave "//evil.example".
    ["quorvel://%2e%2e//evil.example", "outside"],
  ])("%j is refused (%s)", (url, reason) => {
    expect(deepLinkRoute(url)).toEqual({ ok: false, reason });
  });

  it("never yields a route that leaves the page's origin", () => {
    const hostile = [
      "quorvel:////\\evil.example", "quorvel:/\t/evil.example", "quorvel:\n//evil.example",
      "quorvel:/..//evil.example", "quorvel://%2e%2e//evil.example", "quorvel:///./\\evil.example",
    ];
    for (const url of hostile) {
      const result = deepLinkRoute(url);
      if (!result.ok) continue;
      const resolved = new URL(result.route, "https://app.test");
      expect(resolved.origin, url).toBe("https://app.test");
      expect(resolved.pathname.startsWith("//"), url).toBe(false);
    }
  });
});

describe("handleDeepLinks", () => {
  it("navigates to every good URL in order and logs the others", () => {
    const navigate = vi.fn();
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    handleDeepLinks(["::nope", "quorvel://kanban", "quorvel://", "quorvel:///\\evil.example", "quorvel://backlog"], navigate);
    expect(navigate.mock.calls).toEqual([["/kanban"], ["/backlog"]]);
    expect(consoleError.mock.calls).toEqual([
      ["[Deep Link] Failed to parse URL:", "::nope"],
      ["[Deep Link] Failed to parse URL:", "quorvel://"],
      ["[Deep Link] Refused URL outside the app:", "quorvel:///\\evil.example"],
    ]);
    consoleError.mockRestore();
  });
});
