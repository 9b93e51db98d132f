// @vitest-environment node
import { describe, expect, it } from "vitest";

import {
  buildFocusBarState, focusBarSeconds, formatSleepLength, isBlankNotes, parseTimeEntry, readFocusBarAction,
  readFocusBarState, readPausedFocus, sleepQuestionTexts,
} from "./focus-texts";

describe("parseTimeEntry", () => {
  it.each([
    ["1:30", 90], ["1h30", 90], ["2h", 120], ["1 h 5", 65], [" 1H30 ", 90], ["0:00", 0], ["100:59", 6059],
    ["90", 90], ["90m", 90], ["90min", 90], ["90 MIN", 90], ["1234", 1234],
    ["1:75", null], ["abc", null], ["h", null], ["", null], ["1:30:00", null], ["12345", null], ["1000:00", null],
    ["-5", null], ["1.5", null], ["90 minutes", null],
  ])("%j reads %j minutes", (text, minutes) => {
    expect(parseTimeEntry(text)).toBe(minutes);
  });
});

describe("the sleep question", () => {
  it.each([[50, "50 min"], [59.6, "1 h"], [65, "1 h 05"], [120, "2 h"], [134, "2 h 14"]])("%d minutes read %s", (minutes, text) => {
    expect(formatSleepLength(minutes * 60_000)).toBe(text);
  });

  it("names the machine by platform and tells the local times", () => {
    const start = new Date(2026, 2, 2, 9, 5).getTime();
    const question = { sleepStart: start, sleepEnd: start + 50 * 60_000, taskId: "a" };
    const linux = sleepQuestionTexts(question, "Write", false);
    expect(linux.title).toBe("Ton ordinateur a dormi 50 min");
    expect(linux.description).toBe("Le timer de « Write » a continué de tourner de 09:05 à 09:55. Tu travaillais pendant ce temps ?");
    expect(linux.options.map((o) => [o.id, o.title, o.description])).toEqual([
      ["keep", "Garder ce temps", "Je travaillais hors écran (papier, réunion…)"],
      ["remove", "Retirer ce temps", "Le timer reprend à 09:55, au réveil"],
    ]);
    expect(sleepQuestionTexts(question, null, true).title).toBe("Ton Mac a dormi 50 min");
    expect(sleepQuestionTexts(question, null, true).description).toMatch(/^Le timer a continué/);
  });
});

describe("the stored paused focus", () => {
  it.each([
    ['{"taskId":"a"}', "a"], ['{"taskId":5}', null], ["not json", null], ["null", null], [null, null],
  ])("%j reads %j", (raw, taskId) => {
    expect(readPausedFocus({ getItem: () => raw })).toBe(taskId);
  });

  it("a storage that throws counts as empty", () => {
    expect(readPausedFocus({ getItem: () => { throw new Error("denied"); } })).toBeNull();
  });
});

describe("the focus bar's state", () => {
  const snapshot = { focusedTaskId: "a", isOverlayOpen: false, session: { id: "s", startedAt: Date.parse("2026-03-02T09:00:00Z") }, baseSeconds: 60 };

  it("is built in its field order, and null without a focused task or its record", () => {
    const state = buildFocusBarState(snapshot, { title: "Write", duration: 30 });
    expect(JSON.stringify(state)).toBe(
      '{"taskId":"a","title":"Write","plannedMinutes":30,"startedAt":"2026-03-02T09:00:00.000Z","trackedSeconds":60,"isRunning":true}',
    );
    expect(buildFocusBarState({ ...snapshot, session: null }, { title: "Write", duration: null })).toMatchObject({ startedAt: null, isRunning: false, plannedMinutes: null });
    expect(buildFocusBarState({ ...snapshot, focusedTaskId: null }, { title: "Write", duration: 30 })).toBeNull();
    expect(buildFocusBarState(snapshot, null)).toBeNull();
  });

  const good = { taskId: "a", title: "Write", plannedMinutes: 30, startedAt: "2026-03-02T09:00:00.000Z", trackedSeconds: 60, isRunning: true };
  it.each([
    ["null", null],
    ["a text", "x"],
    ["no task id", { ...good, taskId: "" }],
    ["a bad start", { ...good, startedAt: "soon" }],
    ["seconds as text", { ...good, trackedSeconds: "60" }],
    ["NaN seconds", { ...good, trackedSeconds: Number.NaN }],
    ["negative planned minutes", { ...good, plannedMinutes: -1 }],
    ["a running flag as text", { ...good, isRunning: "yes" }],
  ])("a payload with %s counts as null", (_name, payload) => {
    expect(readFocusBarState(payload)).toBeNull();
  });

  it("counts forward only while running with a start", () => {
    const now = Date.parse("2026-03-02T09:01:00Z");
    expect(readFocusBarState(good)).toEqual(good);
    expect(focusBarSeconds(good, now)).toBe(120);
    expect(focusBarSeconds({ ...good, startedAt: null }, now)).toBe(60);
    expect(focusBarSeconds({ ...good, isRunning: false }, now)).toBe(60);
  });

  it.each([
    [{ action: "toggle" }, "toggle"], [{ action: "open" }, "open"], [{ action: "complete" }, "complete"], [{ action: "dismiss" }, "dismiss"],
    [{ action: "delete" }, null], [null, null], ["toggle", null],
  ])("action %j reads %j", (payload, action) => {
    expect(readFocusBarAction(payload)).toBe(action);
  });
});

it.each([[null, true], ["", true], ["<p></p>", true], ["<p> </p><p><br></p>", true], ["<p>x</p>", false], ["text", false]])(
  "notes %j are blank: %j",
  (html, blank) => {
    expect(isBlankNotes(html)).toBe(blank);
  },
);
