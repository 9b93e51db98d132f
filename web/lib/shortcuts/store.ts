import { SHORTCUT_ACTIONS, type ShortcutBindings, type ShortcutOverrides } from "./actions";
import { isShortcutBinding, type ShortcutBinding } from "./keys";

export const SHORTCUTS_STORAGE_KEY = "quorvel-keyboard-shortcuts";

type Listener = () => void;

/** The effective shortcut bindings of one page: the table's defaults with the stored overrides. */
export class ShortcutStore {
  private overrides: ShortcutOverrides = {};
  private snapshot: ShortcutBindings;
  private listeners = new Set<Listener>();

  constructor(private readonly storage: Storage | null = safeLocalStorage()) {
    try {
      const raw = this.storage?.getItem(SHORTCUTS_STORAGE_KEY);
      if (raw) {
        const parsed: unknown = JSON.parse(raw);
        if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) this.overrides = parsed as ShortcutOverrides;
      }
    } catch (error) {
      this.overrides = {};
      console.error("Failed to load keyboard shortcut overrides:", error);
    }
    this.snapshot = this.buildSnapshot();
  }

  getBinding(actionId: string): ShortcutBinding | undefined {
    const action = SHORTCUT_ACTIONS.find((a) => a.id === actionId);
    if (!action) return undefined;
    return this.override(actionId) ?? action.defaultBinding;
  }

  /** The same object until the next change, so views can compare it cheaply. */
  getAllBindings = (): ShortcutBindings => this.snapshot;

  setBinding(actionId: string, binding: ShortcutBinding) {
    this.save({ ...this.overrides, [actionId]: binding });
  }

  resetBinding(actionId: string) {
    const { [actionId]: _removed, ...rest } = this.overrides;
    this.save(rest);
  }

  hasOverride(actionId: string): boolean {
    return this.override(actionId) !== undefined;
  }

  // A stored entry of the wrong shape counts as absent; it stays in storage like any other.
  private override(actionId: string): ShortcutBinding | undefined {
    if (!Object.prototype.hasOwnProperty.call(this.overrides, actionId)) return undefined;
    const value: unknown = this.overrides[actionId];
    return isShortcutBinding(value) ? value : undefined;
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private save(next: ShortcutOverrides) {
    try {
      this.storage?.setItem(SHORTCUTS_STORAGE_KEY, JSON.stringify(next));
    } catch (error) {
      // Nothing changes, so what the page shows stays what storage holds.
      console.error("Failed to save keyboard shortcut overrides:", error);
      return;
    }
    this.overrides = next;
    this.snapshot = this.buildSnapshot();
    this.listeners.forEach((listener) => listener());
  }

  private buildSnapshot(): ShortcutBindings {
    const bindings: Record<string, ShortcutBinding> = {};
    for (const action of SHORTCUT_ACTIONS) bindings[action.id] = this.getBinding(action.id) ?? action.defaultBinding;
    return Object.freeze(bindings);
  }
}

function safeLocalStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

let pageStore: ShortcutStore | null = null;

/** The page's one store, created when first used. */
export function getShortcutStore(): ShortcutStore {
  pageStore ??= new ShortcutStore();
  return pageStore;
}

/** For tests: forget the page's store so the next use reads storage again. */
export function resetShortcutStoreForTests() {
  pageStore = null;
}
