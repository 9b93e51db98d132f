// @vitest-environment node
import { describe, expect, it } from "vitest";
import { displayName, isRitualEntryActive, mainEntries, normalisePath, ritualEntries, ritualModeOf } from "./nav-entries";

describe("sidebar entries", () => {
  it.each([
    ["not loaded", undefined, ["Kanban", "Backlog"]],
    ["calendar off", { calendarViewEnabled: false }, ["Kanban", "Backlog"]],
    ["calendar absent", {}, ["Kanban", "Backlog"]],
    ["calendar on", { calendarViewEnabled: true }, ["Kanban", "Calendar", "Backlog"]],
  ])("main entries, %s", (_name, settings, names) => {
    expect(mainEntries(settings).map((e) => e.name)).toEqual(names);
  });

  it.each([
    [undefined, "separate"],
    [{}, "separate"],
    [{ ritualMode: "morning" as const }, "morning"],
    [{ ritualMode: "bogus" as never }, "separate"],
  ])("ritual mode of %j is %s", (settings, mode) => {
    expect(ritualModeOf(settings)).toBe(mode);
  });

  it("marks ritual entries: by route when separate, on both ritual routes when combined", () => {
    const [planning, wrapup] = ritualEntries("separate");
    expect([isRitualEntryActive(planning, "separate", "/daily-planning"), isRitualEntryActive(wrapup, "separate", "/daily-planning")]).toEqual([true, false]);
    const [morning] = ritualEntries("morning");
    expect(morning.href).toBe("/daily-wrapup");
    expect(["/daily-planning", "/daily-wrapup", "/kanban"].map((p) => isRitualEntryActive(morning, "morning", p))).toEqual([true, true, false]);
  });

  it.each([
    [{ name: "Ada", email: "ada@x.org" }, "Ada"],
    [{ name: "", email: "grace.h@navy.mil" }, "grace.h"],
    [{ name: null, email: "a@b@c" }, "a"],
    [{ name: null, email: "no-at-sign" }, "no-at-sign"],
  ])("names %j as %s", (user, name) => {
    expect(displayName(user)).toBe(name);
  });

  it.each([["/kanban/", "/kanban"], ["/", "/"], [null, "/"], ["/settings/tags/", "/settings/tags"]])("path %s", (path, want) => {
    expect(normalisePath(path)).toBe(want);
  });
});
