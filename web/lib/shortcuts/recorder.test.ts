// @vitest-environment node
import { describe, expect, it } from "vitest";
import { SHORTCUT_ACTIONS } from "./actions";
import { conflictMessage, findConflict, isGlobalKey, readRecordedKey } from "./recorder";

const press = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {}) => ({
  key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods,
});

const DEFAULTS = Object.fromEntries(SHORTCUT_ACTIONS.map((a) => [a.id, a.defaultBinding]));

describe("readRecordedKey", () => {
  it.each([
    // [what, event, platform, desktop, expected]
    ["Escape cancels", press("Escape", { ctrlKey: true }), "Linux x86_64", true, { kind: "cancel" }],
    ["Shift alone goes on", press("Shift", { shiftKey: true }), "Linux x86_64", false, { kind: "ignore" }],
    ["Control alone goes on", press("Control", { ctrlKey: true }), "Linux x86_64", true, { kind: "ignore" }],
    ["web: Shift+A is taken", press("A", { shiftKey: true }), "Linux x86_64", false, { kind: "binding", binding: { key: "a", shift: true } }],
    ["web: a bare arrow is taken", press("ArrowUp"), "Linux x86_64", false, { kind: "binding", binding: { key: "up" } }],
    ["Mac: Control+K is cmdOrCtrl", press("k", { ctrlKey: true }), "MacIntel", false, { kind: "binding", binding: { key: "k", cmdOrCtrl: true } }],
    ["Mac: Command+Shift+J", press("J", { metaKey: true, shiftKey: true }), "MacIntel", true, { kind: "binding", binding: { key: "j", cmdOrCtrl: true, shift: true } }],
    ["Linux: Super+K is no Ctrl+K", press("k", { metaKey: true }), "Linux x86_64", false, { kind: "ignore" }],
    ["desktop: Ctrl+J", press("j", { ctrlKey: true }), "Linux x86_64", true, { kind: "binding", binding: { key: "j", cmdOrCtrl: true } }],
    ["desktop: Alt+F5", press("F5", { altKey: true }), "Linux x86_64", true, { kind: "binding", binding: { key: "f5", alt: true } }],
    ["desktop: a bare key is not global", press("a"), "Linux x86_64", true, { kind: "ignore" }],
    ["desktop: Shift+A is not global", press("A", { shiftKey: true }), "Linux x86_64", true, { kind: "ignore" }],
    ["desktop: Ctrl++ cannot be grabbed", press("+", { ctrlKey: true }), "Linux x86_64", true, { kind: "ignore" }],
    ["desktop: CapsLock cannot be grabbed", press("CapsLock", { ctrlKey: true }), "Linux x86_64", true, { kind: "ignore" }],
    ["desktop: a dead key cannot be grabbed", press("Dead", { altKey: true }), "Linux x86_64", true, { kind: "ignore" }],
  ] as const)("%s", (_what, event, platform, desktop, expected) => {
    expect(readRecordedKey(event, { desktop, platform })).toEqual(expected);
  });
});

describe("isGlobalKey", () => {
  it.each([
    ["k", true], ["7", true], ["f12", true], ["f24", true], ["f25", false], ["space", true], ["pagedown", true],
    ["/", true], ["+", false], ["capslock", false], ["é", false], ["unidentified", false],
  ])("%s: %s", (key, expected) => expect(isGlobalKey(key)).toBe(expected));
});

describe("findConflict", () => {
  it("names the other action holding the binding, ignoring case and missing flags", () => {
    const other = findConflict("quick-add-task", { key: "K", cmdOrCtrl: true, shift: true, alt: false }, DEFAULTS);
    expect(other?.id).toBe("quick-add-focus");
    expect(conflictMessage(other!)).toBe('This shortcut is already used by "Quick Add & Focus"');
  });

  it("lets an action take its own binding again, and a binding nobody holds", () => {
    expect(findConflict("quick-add-task", { key: "k", cmdOrCtrl: true }, DEFAULTS)).toBeNull();
    expect(findConflict("quick-add-task", { key: "k", cmdOrCtrl: true, alt: true }, DEFAULTS)).toBeNull();
  });
});
