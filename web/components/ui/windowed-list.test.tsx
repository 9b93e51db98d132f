import { describe, expect, it } from "vitest";

import { scrollParentOf, withPinned } from "./windowed-list";

describe("withPinned", () => {
  // Items 10 to 14 in view with a margin of 2 on either side, out of 100.
  const range = { startIndex: 10, endIndex: 14, overscan: 2, count: 100 };

  it.each<[string, number[], number[]]>([
    ["nothing pinned: the view and its margin", [], [8, 9, 10, 11, 12, 13, 14, 15, 16]],
    ["a pinned item already mounted is not doubled", [12], [8, 9, 10, 11, 12, 13, 14, 15, 16]],
    ["a focused item above and a dragged one below stay mounted, in list order", [90, 2], [2, 8, 9, 10, 11, 12, 13, 14, 15, 16, 90]],
    ["an item no longer in the list (-1) or past its end is ignored", [-1, 100], [8, 9, 10, 11, 12, 13, 14, 15, 16]],
  ])("%s", (_name, pinned, expected) => {
    expect(withPinned(range, pinned)).toEqual(expected);
  });
});

describe("scrollParentOf", () => {
  it("finds the nearest ancestor that scrolls vertically, passing over clipped ones", () => {
    document.body.innerHTML = `
      <div id="page" style="overflow-y: auto"><div style="overflow: hidden"><div id="list"></div></div></div>`;
    expect(scrollParentOf(document.getElementById("list"))?.id).toBe("page");
  });

  it("falls back to the document's scroller", () => {
    document.body.innerHTML = `<div><div id="list"></div></div>`;
    expect(scrollParentOf(document.getElementById("list"))).toBe(document.scrollingElement ?? document.documentElement);
  });
});
