import { describe, expect, it } from "vitest";
import type { Monitor } from "@/lib/bridge";

import { focusBarPlacement, readFocusBarPosition } from "./focus-bar-position";

const monitor = (x: number, y: number, width: number, height: number, scaleFactor = 1): Monitor => ({
  name: null, position: { x, y }, size: { width, height }, scaleFactor,
});
// A 2x primary at the origin and a 1x monitor to its right.
const primary = monitor(0, 0, 2880, 1800, 2);
const side = monitor(2880, 0, 1920, 1080);
const outer = { width: 640, height: 96 };

describe("the focus bar's placement", () => {
  it.each([
    ["a place on the side monitor", { x: 3000, y: 100 }, { x: 3000, y: 100 }],
    ["a place at a monitor's top left", { x: 2880, y: 0 }, { x: 2880, y: 0 }],
    ["a place within 40 px of the right edge", { x: 2880 + 1920 - 40, y: 100 }, { x: 2880 - 640 - 48, y: 48 }],
    ["a place within 40 px of the bottom edge", { x: 100, y: 1800 - 40 }, { x: 2880 - 640 - 48, y: 48 }],
    ["a place on a monitor no longer there", { x: -1500, y: 200 }, { x: 2880 - 640 - 48, y: 48 }],
    ["nothing stored", null, { x: 2880 - 640 - 48, y: 48 }],
  ])("%s", (_name, stored, expected) => {
    expect(focusBarPlacement(stored, [primary, side], primary, outer)).toEqual(expected);
  });

  it("without a primary monitor an unusable place leaves the window alone", () => {
    expect(focusBarPlacement({ x: -1500, y: 0 }, [side], null, outer)).toBeNull();
  });

  it.each([
    ['{"x":10,"y":20}', { x: 10, y: 20 }], ['{"x":"10","y":20}', null], ["[1,2]", null], ["nope", null], [null, null], ["null", null],
  ])("stored %j reads %j", (raw, position) => {
    expect(readFocusBarPosition(raw)).toEqual(position);
  });
});
