// What a key press means while a shortcut is being recorded. Pure.
import { SHORTCUT_ACTIONS, type ShortcutAction, type ShortcutBindings } from "./actions";
import { isMacPlatform, normalizeKey, type ShortcutBinding } from "./keys";

export type RecordedKey =
  | { kind: "cancel" }
  /** Not a combination to take: the recording goes on. */
  | { kind: "ignore" }
  | { kind: "binding"; binding: ShortcutBinding };

type KeyEventLike = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">;

const MODIFIER_KEYS = new Set(["Control", "Meta", "Shift", "Alt"]);

// The keys the shell's global-shortcut grab can name, as normalised key names.
const NAMED_GLOBAL_KEYS = new Set([
  "space", "up", "down", "left", "right", "enter", "escape", "tab", "backspace", "delete", "insert", "home", "end",
  "pageup", "pagedown", "/", "\\", ",", ".", ";", "'", "[", "]", "-", "=", "`",
]);

/** A normalised key that the system-wide registration accepts. */
export function isGlobalKey(key: string): boolean {
  return /^[a-z0-9]$/.test(key) || /^f([1-9]|1[0-9]|2[0-4])$/.test(key) || NAMED_GLOBAL_KEYS.has(key);
}

export interface RecordOptions {
  /** The desktop build registers the actions system-wide, which narrows what can be taken. */
  desktop: boolean;
  platform?: string;
}

export function readRecordedKey(event: KeyEventLike, { desktop, platform }: RecordOptions): RecordedKey {
  if (event.key === "Escape") return { kind: "cancel" };
  if (MODIFIER_KEYS.has(event.key)) return { kind: "ignore" };
  const mac = isMacPlatform(platform);
  // Off a Mac the Meta key is Super: a binding cannot hold it, and it must not be stored as Control.
  if (!mac && event.metaKey) return { kind: "ignore" };
  const cmdOrCtrl = event.metaKey || event.ctrlKey;
  const key = normalizeKey(event.key);
  if (desktop) {
    // Grabbed for the whole desktop, a bare key or Shift+key would fire on every one typed anywhere.
    if (!cmdOrCtrl && !event.altKey) return { kind: "ignore" };
    if (!isGlobalKey(key)) return { kind: "ignore" };
  }
  const binding: ShortcutBinding = { key };
  if (cmdOrCtrl) binding.cmdOrCtrl = true;
  if (event.shiftKey) binding.shift = true;
  if (event.altKey) binding.alt = true;
  return { kind: "binding", binding };
}

/** The same key, ignoring case, and the same three flags, a missing flag counting as false. */
export function sameBinding(a: ShortcutBinding, b: ShortcutBinding): boolean {
  return (
    a.key.toLowerCase() === b.key.toLowerCase() &&
    Boolean(a.cmdOrCtrl) === Boolean(b.cmdOrCtrl) &&
    Boolean(a.shift) === Boolean(b.shift) &&
    Boolean(a.alt) === Boolean(b.alt)
  );
}

/** Another action of the table whose effective binding is this one. */
export function findConflict(actionId: string, binding: ShortcutBinding, bindings: ShortcutBindings): ShortcutAction | null {
  return (
    SHORTCUT_ACTIONS.find((action) => {
      if (action.id === actionId) return false;
      const other = bindings[action.id];
      return other !== undefined && sameBinding(other, binding);
    }) ?? null
  );
}

export function conflictMessage(action: ShortcutAction): string {
  return `This shortcut is already used by "${action.label}"`;
}
