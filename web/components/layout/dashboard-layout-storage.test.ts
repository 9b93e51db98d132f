import { beforeEach, describe, expect, it } from "vitest";
import { DASHBOARD_LAYOUT_KEY, readDashboardLayout, writeDashboardLayout } from "./dashboard-layout-storage";

describe("the stored dashboard layout", () => {
  beforeEach(() => localStorage.clear());

  it("reads back what was written", () => {
    writeDashboardLayout({ "main-content": 68.5, "right-sidebar": 31.5 });
    expect(localStorage.getItem(DASHBOARD_LAYOUT_KEY)).toBe('{"main-content":68.5,"right-sidebar":31.5}');
    expect(readDashboardLayout()).toEqual({ "main-content": 68.5, "right-sidebar": 31.5 });
  });

  it.each([
    ["absent", null],
    ["not JSON", "{main-content: 70"],
    ["a list", "[70, 30]"],
    ["a number", "70"],
    ["null", "null"],
    ["an empty object", "{}"],
    ["a size that is not a number", '{"main-content":"70"}'],
  ])("counts a layout that is %s as absent", (_name, raw) => {
    if (raw !== null) localStorage.setItem(DASHBOARD_LAYOUT_KEY, raw);
    expect(readDashboardLayout()).toBeUndefined();
  });
});
