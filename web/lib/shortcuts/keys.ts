// Key names, matching and display of keyboard shortcut bindings. Pure.

export interface ShortcutBinding {
  /** The normalised key name, lower case: "k", "space", "up", "escape", ... */
  key: string;
  cmdOrCtrl?: boolean;
  shift?: boolean;
  alt?: boolean;
}

/** A stored value that can serve as a binding: a non-empty key and flags that are true, false or absent. */
export function isShortcutBinding(value: unknown): value is ShortcutBinding {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const { key, cmdOrCtrl, shift, alt } = value as Record<string, unknown>;
  const flag = (v: unknown) => v === undefined || typeof v === "boolean";
  return typeof key === "string" && key !== "" && flag(cmdOrCtrl) && flag(shift) && flag(alt);
}

const NAMED_KEYS: Record<string, { accelerator: string; display: string }> = {
  space: { accelerator: "Space", display: "Space" },
  up: { accelerator: "Up", display: "↑" },
  down: { accelerator: "Down", display: "↓" },
  left: { accelerator: "Left", display: "←" },
  right: { accelerator: "Right", display: "→" },
  enter: { accelerator: "Enter", display: "↵" },
  escape: { accelerator: "Escape", display: "Esc" },
  tab: { accelerator: "Tab", display: "Tab" },
  backspace: { accelerator: "Backspace", display: "⌫" },
  delete: { accelerator: "Delete", display: "Del" },
};

const KEY_ALIASES: Record<string, string> = {
  " ": "space",
  arrowup: "up",
  arrowdown: "down",
  arrowleft: "left",
  arrowright: "right",
};

export function normalizeKey(key: string): string {
  const lower = key.toLowerCase();
  return KEY_ALIASES[lower] ?? lower;
}

export function isTypingTarget(event: Pick<KeyboardEvent, "target">): boolean {
  const target = event.target;
  if (!target || typeof (target as Element).closest !== "function") return false;
  const element = target as Element;
  return element.closest('input, textarea, select, [contenteditable="true"], [contenteditable=""]') !== null;
}

function platformName(): string {
  return typeof navigator === "undefined" ? "" : navigator.platform ?? "";
}

export function isMacPlatform(platform = platformName()): boolean {
  return platform.toUpperCase().includes("MAC");
}

type KeyEventLike = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

export function matchesBinding(event: KeyEventLike, binding: ShortcutBinding, platform = platformName()): boolean {
  const primary = isMacPlatform(platform) ? event.metaKey : event.ctrlKey;
  return (
    primary === Boolean(binding.cmdOrCtrl) &&
    event.shiftKey === Boolean(binding.shift) &&
    event.altKey === Boolean(binding.alt) &&
    normalizeKey(event.key) === binding.key.toLowerCase()
  );
}

export function toAccelerator(binding: ShortcutBinding): string {
  const parts: string[] = [];
  if (binding.cmdOrCtrl) parts.push("CommandOrControl");
  if (binding.shift) parts.push("Shift");
  if (binding.alt) parts.push("Alt");
  parts.push(NAMED_KEYS[binding.key]?.accelerator ?? binding.key.toUpperCase());
  return parts.join("+");
}

export function formatBinding(binding: ShortcutBinding, platform?: string): string {
  const mac = platform === undefined ? isMacPlatform() : platform === "mac" || isMacPlatform(platform);
  const key = NAMED_KEYS[binding.key]?.display ?? binding.key.toUpperCase();
  if (mac) {
    return [binding.cmdOrCtrl && "⌘", binding.shift && "⇧", binding.alt && "⌥", key].filter(Boolean).join("");
  }
  return [binding.cmdOrCtrl && "Ctrl", binding.shift && "Shift", binding.alt && "Alt", key].filter(Boolean).join("+");
}
