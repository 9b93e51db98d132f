import fc from "fast-check";
import { describe, expect, it } from "vitest";

import { checkProperty } from "@/lib/testing/property";
import { deepLinkRoute } from "./deep-link";
import { isInAppPath } from "./in-app-path";

const PROBE = "https://probe.invalid";

// Pieces of addresses that other programs may hand over: separators, dot segments in their escaped
// forms, backslashes, control characters and plain text.
const piece = fc.oneof(
  fc.constantFrom("/", "//", "\\", ".", "..", "%2e", "%2E%2e", "%2f", "%5c", "?", "#", "@", ":", "%", "%00", "\t", "\n", " ", "\u2028"),
  fc.string({ unit: "grapheme", maxLength: 6 }),
);
const hostileLink = fc.tuple(fc.constantFrom("quorvel://", "quorvel:", "QUORVEL://", "quorvel:///", ""), fc.array(piece, { maxLength: 12 }))
  .map(([scheme, pieces]) => scheme + pieces.join(""));
const segment = fc.stringMatching(/^[a-z0-9][a-z0-9-]{0,8}$/);

describe("deep-link routes of outside addresses", () => {
  it("never throw, and every route they give stays a path of this app", () => {
    checkProperty(
      fc.property(fc.oneof(hostileLink, fc.string({ unit: "binary" }), fc.webUrl()), (raw) => {
        const result = deepLinkRoute(raw);
        if (!result.ok) return;
        expect(result.route.startsWith("/")).toBe(true);
        expect(result.route.startsWith("//")).toBe(false);
        expect(result.route.startsWith("/\\")).toBe(false);
        const resolved = new URL(result.route, PROBE);
        expect(resolved.origin).toBe(PROBE);
        expect(resolved.pathname.startsWith("//")).toBe(false);
        // Nothing the router or the history would read as a line break or a control.
        expect(/[\u0000-\u001f\u007f]/.test(result.route)).toBe(false);
      }),
      2000,
    );
  });

  it("keep the host and path as the route, with the query and the fragment after them", () => {
    checkProperty(
      fc.property(
        fc.array(segment, { minLength: 1, maxLength: 4 }),
        fc.boolean(),
        fc.option(fc.stringMatching(/^[a-z0-9=&]{1,10}$/)),
        fc.option(fc.stringMatching(/^[a-z0-9-]{1,10}$/)),
        (segments, trailingSlash, query, fragment) => {
          const tail = (query === null ? "" : `?${query}`) + (fragment === null ? "" : `#${fragment}`);
          const raw = `quorvel://${segments.join("/")}${trailingSlash ? "/" : ""}${tail}`;
          expect(deepLinkRoute(raw)).toEqual({ ok: true, route: `/${segments.join("/")}${tail}` });
        },
      ),
    );
  });
});

describe("in-app paths sent by the other windows", () => {
  it("are accepted only when they resolve to a path of this origin", () => {
    checkProperty(
      fc.property(fc.oneof(hostileLink.map((link) => link.replace(/^[a-zA-Z]+:\/*/, "/")), fc.string({ unit: "binary" })), (path) => {
        if (!isInAppPath(path)) return;
        const resolved = new URL(path, PROBE);
        expect(resolved.origin).toBe(PROBE);
        expect(resolved.pathname.startsWith("//")).toBe(false);
        expect(/[\u0000-\u001f\u007f\\]/.test(path)).toBe(false);
      }),
      2000,
    );
  });
});
