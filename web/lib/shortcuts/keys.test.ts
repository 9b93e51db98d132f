import { describe, expect, it } from "vitest";
import { formatBinding, isTypingTarget, matchesBinding, normalizeKey, toAccelerator, type ShortcutBinding } from "./keys";

const ctrlK: ShortcutBinding = { key: "k", cmdOrCtrl: true };
const ctrlShiftK: ShortcutBinding = { key: "k", cmdOrCtrl: true, shift: true };

const key = (init: Partial<KeyboardEvent> & { key: string }) =>
  ({ metaKey: false, ctrlKey: false, shiftKey: false, altKey: false, ...init }) as KeyboardEvent;

describe("normalizeKey", () => {
  it.each([
    ["K", "k"], [" ", "space"], ["ArrowUp", "up"], ["ArrowDown", "down"], ["ArrowLeft", "left"],
    ["ArrowRight", "right"], ["Enter", "enter"], ["Escape", "escape"], ["/", "/"],
  ])("%j → %j", (input, expected) => expect(normalizeKey(input)).toBe(expected));
});

describe("matchesBinding", () => {
  it.each([
    ["Ctrl+K elsewhere", key({ key: "k", ctrlKey: true }), ctrlK, "Linux x86_64", true],
    ["Cmd+K elsewhere is not the primary modifier", key({ key: "k", metaKey: true }), ctrlK, "Linux x86_64", false],
    ["Cmd+K on a Mac", key({ key: "K", metaKey: true }), ctrlK, "MacIntel", true],
    ["Ctrl is not looked at on a Mac", key({ key: "k", metaKey: true, ctrlKey: true }), ctrlK, "MacIntel", true],
    ["Meta is not looked at elsewhere", key({ key: "k", ctrlKey: true, metaKey: true }), ctrlK, "Win32", true],
    ["an extra Shift", key({ key: "k", ctrlKey: true, shiftKey: true }), ctrlK, "Linux", false],
    ["Ctrl+Shift+K", key({ key: "K", ctrlKey: true, shiftKey: true }), ctrlShiftK, "Linux", true],
    ["an extra Alt matches nothing", key({ key: "k", ctrlKey: true, shiftKey: true, altKey: true }), ctrlShiftK, "Linux", false],
    ["no modifier", key({ key: "k" }), ctrlK, "Linux", false],
    ["another key", key({ key: "j", ctrlKey: true }), ctrlK, "Linux", false],
    ["arrow keys by name", key({ key: "ArrowUp", altKey: true }), { key: "up", alt: true }, "Linux", true],
  ])("%s", (_name, event, binding, platform, expected) => {
    expect(matchesBinding(event, binding, platform)).toBe(expected);
  });
});

describe("toAccelerator and formatBinding", () => {
  it.each([
    [ctrlK, "CommandOrControl+K", "⌘K", "Ctrl+K"],
    [ctrlShiftK, "CommandOrControl+Shift+K", "⌘⇧K", "Ctrl+Shift+K"],
    [{ key: "space", alt: true }, "Alt+Space", "⌥Space", "Alt+Space"],
    [{ key: "up", cmdOrCtrl: true }, "CommandOrControl+Up", "⌘↑", "Ctrl+↑"],
    [{ key: "escape" }, "Escape", "Esc", "Esc"],
    [{ key: "backspace", shift: true }, "Shift+Backspace", "⇧⌫", "Shift+⌫"],
    [{ key: "/", cmdOrCtrl: true }, "CommandOrControl+/", "⌘/", "Ctrl+/"],
  ] as [ShortcutBinding, string, string, string][])("%j", (binding, accelerator, mac, other) => {
    expect(toAccelerator(binding)).toBe(accelerator);
    expect(formatBinding(binding, "mac")).toBe(mac);
    expect(formatBinding(binding, "Linux x86_64")).toBe(other);
  });
});

describe("isTypingTarget", () => {
  it.each([
    ["<input>", "input", true],
    ["<textarea></textarea>", "textarea", true],
    ["<select><option>a</option></select>", "select", true],
    ['<div contenteditable="true"><p>text</p></div>', "p", true],
    ['<div contenteditable=""><span>x</span></div>', "span", true],
    ['<div contenteditable="false"><span>x</span></div>', "span", false],
    ["<button>ok</button>", "button", false],
  ])("%s", (html, selector, expected) => {
    document.body.innerHTML = html;
    const target = document.querySelector(selector)!;
    expect(isTypingTarget({ target } as unknown as KeyboardEvent)).toBe(expected);
  });
});
