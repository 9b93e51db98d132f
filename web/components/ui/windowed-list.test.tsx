import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { scrollParentOf, WindowedList, withPinned } from "./windowed-list";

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

describe("WindowedList", () => {
  // A scroller 200 px high over items of 50 px: four in view, and a margin of two beyond.
  function Board({ count }: { count: number }) {
    const items = Array.from({ length: count }, (_, i) => `item ${i}`);
    return (
      <div data-testid="scroller" style={{ overflowY: "auto" }} ref={(node) => {
        if (node) Object.defineProperties(node, { clientHeight: { value: 200, configurable: true }, clientWidth: { value: 300, configurable: true } });
      }}>
        <WindowedList items={items} getKey={(item) => item} estimateSize={() => 50} overscan={2} renderItem={(item) => <p>{item}</p>} />
      </div>
    );
  }

  it("places the items in view first and their margin once those have been drawn, busy until then", async () => {
    const { container } = render(<Board count={40} />);
    const list = container.querySelector("[aria-busy]");
    await waitFor(() => expect(screen.getAllByText(/^item /)).toHaveLength(4));
    expect(list).toHaveAttribute("aria-busy", "true");
    await waitFor(() => expect(screen.getAllByText(/^item /).map((p) => p.textContent)).toEqual(
      ["item 0", "item 1", "item 2", "item 3", "item 4", "item 5"],
    ));
    expect(list).not.toHaveAttribute("aria-busy");
  });
});
