import { describe, expect, it } from "vitest";

import { chipCardValue, detailPropertyText, dueText, sprintDetailText } from "./item-text";

describe("item values as text", () => {
  it.each([
    [{ displayValue: "Ops" }, "Ops"],
    [{ displayValue: "March 12, 2026", rawValue: "2026-03-12" }, "Mar 12"],
    [{ displayValue: "2026-03-12 → 2026-04-02", rawValue: "2026-03-12" }, "Mar 12 → Apr 2"],
    [{ displayValue: "2026-03-12 → later", rawValue: "2026-03-12" }, "Mar 12 → later"],
    [{ displayValue: "soon", rawValue: "soon" }, "soon"],
  ])("a card chip %j reads %s", (chip, text) => {
    expect(chipCardValue(chip)).toBe(text);
  });

  it.each([
    [{ type: "select", displayValue: "Ops" }, "Ops"],
    [{ type: "date", displayValue: "2026-03-12" }, "Mar 12, 2026"],
    [{ type: "last_edited_time", displayValue: "2026-01-05T10:00:00" }, "Jan 5, 2026"],
    [{ type: "date", displayValue: "2026-03-12 → 2026-04-02" }, "Mar 12 → Apr 2, 2026"],
    [{ type: "formula", displayValue: "2026-12-31", rawValue: "2026-12-31" }, "Dec 31, 2026"],
    [{ type: "date", displayValue: "whenever" }, "whenever"],
  ])("a detail property %j reads %s", (property, text) => {
    expect(detailPropertyText(property)).toBe(text);
  });

  it.each([
    [{ state: "active", startDate: "2026-03-02", endDate: "2026-03-15" }, "In progress · Mar 2 → Mar 15"],
    [{ state: "future", startDate: "2026-03-16" }, "Upcoming · starts Mar 16"],
    [{ state: "future" }, "Upcoming"],
    [{ state: "closed", startDate: "2026-01-01", endDate: "2026-01-14" }, null],
  ])("the sprint %j reads %s", (sprint, text) => {
    expect(sprintDetailText(sprint)).toBe(text);
  });

  it("writes a due day on the machine's calendar", () => {
    expect([dueText("2026-03-01"), dueText(null), dueText("someday")]).toEqual(["Mar 1, 2026", null, "someday"]);
  });
});
