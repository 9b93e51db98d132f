// The pages' one way into the desktop shell. Every call goes through the globals
// that the shell's page-side bridge defines (window.__TAURI_INTERNALS__ and
// window.__TAURI__); nothing else in web/ touches them.
//
// In the web build every function here returns without calling anything: a
// neutral value (undefined, false, null, a no-op unlisten function).
//
// Commands of the shell's plugins are "plugin:<group>|<command>". Where a plugin
// has to call back into the page (update progress, a pressed global shortcut),
// the page passes the name of a private event in the arguments and the shell
// dispatches that event to the calling window only:
//   plugin:shell|open                    {path: url}
//   plugin:updater|check                 {}            -> null | {rid, version, currentVersion, date?, body?}
//   plugin:updater|download_and_install  {rid, onEvent: eventName}
//        events: {event:"Started", data:{contentLength?}} | {event:"Progress", data:{chunkLength}} | {event:"Finished"}
//   plugin:process|restart               {}
//   plugin:global-shortcut|register      {shortcuts: [accelerator], handler: eventName}
//        events: {shortcut: accelerator, id, state: "Pressed" | "Released"}
//   plugin:global-shortcut|unregister    {shortcuts: [accelerator]}
//   plugin:global-shortcut|is_registered {shortcut: accelerator} -> boolean
//   plugin:window|start_dragging         {label}
//   plugin:window|internal_toggle_maximize {label}
//   deep links: the event "deep-link://new-url" with a list of URL strings
//   compositing: window.__QUORVEL_COMPOSITED__, then the event "quorvel://compositing-changed" with a boolean
// The program's own commands carry no prefix:
//   focus_main_window                    {path?}       brings "main" forward; with a path, "navigate-to" it
//   hide_quick_add_window                {}            orders the quick-add panel out
// A plugin whose native half is missing rejects with the shell's "Command X not
// found"; that rejection reaches the caller unchanged.

import { isDesktopBuild } from "@/lib/api/platform";

export type UnlistenFn = () => void;

/** What a listener of `listen` receives. */
export interface BridgeEvent<T> {
  event: string;
  id: number;
  payload: T;
  /** The label of the window that received it (this one). */
  windowLabel: string;
  /**
   * The label of the window whose page emitted it, stamped by the shell (a page cannot
   * choose it); null for the shell's own events.
   */
  sender: string | null;
}

interface ShellInternals {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  metadata?: { currentWindow?: { label?: string } };
}

interface ShellGlobals {
  core?: { invoke?: ShellInternals["invoke"] };
  event: {
    listen(event: string, handler: (event: BridgeEvent<unknown>) => void): Promise<UnlistenFn>;
    emit(event: string, payload?: unknown): Promise<void>;
    emitTo(target: string, event: string, payload?: unknown): Promise<void>;
  };
  window?: { getCurrentWindow?: () => { label?: string } };
}

function shellWindow(): { __TAURI_INTERNALS__?: ShellInternals; __TAURI__?: ShellGlobals } {
  return window as unknown as { __TAURI_INTERNALS__?: ShellInternals; __TAURI__?: ShellGlobals };
}

function internals(): ShellInternals {
  const value = shellWindow().__TAURI_INTERNALS__;
  if (!value) throw new Error("The desktop shell's bridge is not loaded");
  return value;
}

function events(): ShellGlobals["event"] {
  const value = shellWindow().__TAURI__?.event;
  if (!value) throw new Error("The desktop shell's event bridge is not loaded");
  return value;
}

/** Calls a command of the shell. In the web build nothing is called and it resolves to undefined. */
export async function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  if (!isDesktopBuild()) return undefined as T;
  return (await internals().invoke(command, args)) as T;
}

/** Listens for an event delivered to this window; resolves to the function that stops listening. */
export async function listen<T = unknown>(
  event: string,
  handler: (event: BridgeEvent<T>) => void,
): Promise<UnlistenFn> {
  if (!isDesktopBuild()) return () => {};
  return events().listen(event, handler as (event: BridgeEvent<unknown>) => void);
}

/** Sends an event to every window, this one included. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  if (!isDesktopBuild()) return;
  await events().emit(event, payload);
}

/** Sends an event to the window with that label only. */
export async function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  if (!isDesktopBuild()) return;
  await events().emitTo(label, event, payload);
}

/** The label of this page's window ("main", "quick-add", "focus-bar"); null in the web build. */
export function getWindowLabel(): string | null {
  if (!isDesktopBuild()) return null;
  const scope = shellWindow();
  const label =
    scope.__TAURI__?.window?.getCurrentWindow?.().label ?? scope.__TAURI_INTERNALS__?.metadata?.currentWindow?.label;
  return typeof label === "string" && label !== "" ? label : null;
}

let nextChannel = 1;

// A private event name for one plugin call's callbacks. The counter restarts
// with every page load while the shell may still hold a channel of the previous
// load (a registered shortcut): the random part keeps the two apart.
async function openChannel<T>(purpose: string, handler: (payload: T) => void): Promise<{ name: string; close: UnlistenFn }> {
  const random = Math.random().toString(36).slice(2, 10);
  const name = `bridge-channel://${purpose}/${nextChannel++}-${random}`;
  const close = await listen<T>(name, (event) => handler(event.payload));
  return { name, close };
}

// ---- open-URL plugin -------------------------------------------------------

/** Opens an address in the default browser. The shell refuses anything but http(s), mailto and tel. */
export async function openUrl(url: string): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("plugin:shell|open", { path: url });
}

// ---- updater and process plugins ---------------------------------------------

export interface Update {
  rid: number;
  version: string;
  currentVersion?: string;
  date?: string;
  body?: string;
}

export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

/** Asks the updater for a newer version; null when there is none (and always in the web build). */
export async function checkUpdate(): Promise<Update | null> {
  if (!isDesktopBuild()) return null;
  const answer = await invoke<Update | null>("plugin:updater|check", {});
  return answer ?? null;
}

/** Downloads and installs an update, reporting each progress notification; resolves when installed. */
export async function downloadAndInstallUpdate(update: Update, onEvent?: (event: DownloadEvent) => void): Promise<void> {
  if (!isDesktopBuild()) return;
  const channel = await openChannel<DownloadEvent>("updater", (event) => onEvent?.(event));
  try {
    await invoke("plugin:updater|download_and_install", { rid: update.rid, onEvent: channel.name });
  } finally {
    channel.close();
  }
}

/** Restarts the program. */
export async function relaunch(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("plugin:process|restart", {});
}

// ---- global-shortcut plugin -----------------------------------------------------

export interface ShortcutEvent {
  shortcut: string;
  id?: number;
  state: "Pressed" | "Released";
}

/** One accelerator that this page registered system-wide. */
export interface GlobalShortcutRegistration {
  readonly accelerator: string;
  /**
   * Releases the accelerator and closes this registration's channel. Once a newer
   * registration of the same accelerator has replaced this one, it does nothing:
   * the newer channel and the shell's registration stay.
   */
  unregister(): Promise<void>;
}

// The page's current registration of each accelerator: the one whose channel the
// shell calls back on.
const heldShortcuts = new Map<string, { close: UnlistenFn }>();

/** Registers a system-wide accelerator; the handler gets every press and release. */
export async function registerGlobalShortcut(
  accelerator: string,
  handler: (event: ShortcutEvent) => void,
): Promise<GlobalShortcutRegistration> {
  if (!isDesktopBuild()) return { accelerator, unregister: async () => {} };
  const channel = await openChannel<ShortcutEvent>("global-shortcut", handler);
  try {
    await invoke("plugin:global-shortcut|register", { shortcuts: [accelerator], handler: channel.name });
  } catch (error) {
    channel.close();
    throw error;
  }
  const held = { close: channel.close };
  // The shell now calls back on the new channel only.
  heldShortcuts.get(accelerator)?.close();
  heldShortcuts.set(accelerator, held);
  let released = false;
  return {
    accelerator,
    unregister: async () => {
      if (released) return;
      released = true;
      if (heldShortcuts.get(accelerator) !== held) return;
      heldShortcuts.delete(accelerator);
      try {
        await invoke("plugin:global-shortcut|unregister", { shortcuts: [accelerator] });
      } finally {
        held.close();
      }
    },
  };
}

export async function isGlobalShortcutRegistered(accelerator: string): Promise<boolean> {
  if (!isDesktopBuild()) return false;
  return Boolean(await invoke<boolean>("plugin:global-shortcut|is_registered", { shortcut: accelerator }));
}

// ---- deep links -----------------------------------------------------------------

export const DEEP_LINK_EVENT = "deep-link://new-url";

/** Listens for the URLs of the program's scheme that the system opens while the page runs. */
export async function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<unknown>(DEEP_LINK_EVENT, (event) => {
    const urls = Array.isArray(event.payload) ? event.payload.filter((url): url is string => typeof url === "string") : [];
    handler(urls);
  });
}

// ---- the program's own window commands ---------------------------------------------

/**
 * Brings the main window forward (hiding the quick-add panel); with a path, the main
 * window then navigates to it. Rejects with the shell's "Main window not found".
 */
export async function focusMainWindow(path?: string): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("focus_main_window", path === undefined ? {} : { path });
}

/** Orders the quick-add panel out. Rejects with the shell's "Quick add panel not found". */
export async function hideQuickAddWindow(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("hide_quick_add_window", {});
}

// ---- compositing ----------------------------------------------------------------

export const COMPOSITING_CHANGED_EVENT = "quorvel://compositing-changed";

/**
 * Whether the desktop shows what lies beneath this window's transparent areas. Without a
 * compositing manager it does not (they would come out black): the shell then draws the
 * window opaque and the page draws its own background. True in the web build.
 */
export function isComposited(): boolean {
  if (!isDesktopBuild()) return true;
  return (window as unknown as { __QUORVEL_COMPOSITED__?: unknown }).__QUORVEL_COMPOSITED__ !== false;
}

/** Calls the handler each time the display starts or stops compositing. */
export async function onCompositingChanged(handler: (composited: boolean) => void): Promise<UnlistenFn> {
  return listen<unknown>(COMPOSITING_CHANGED_EVENT, (event) => handler(event.payload !== false));
}

// ---- window plugin --------------------------------------------------------------

function currentLabelArgs(): { label: string } {
  return { label: getWindowLabel() ?? "main" };
}

/** Starts moving this window with the pointer (the primary button must be down). */
export async function startDragging(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("plugin:window|start_dragging", currentLabelArgs());
}

/** Maximizes this window, or restores it when it is maximized. */
export async function toggleMaximize(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("plugin:window|internal_toggle_maximize", currentLabelArgs());
}

// ---- the focus bar's window -----------------------------------------------------------

/** Shows the focus-bar panel (reloading its page when its code is not running). */
export async function showFocusBar(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("show_focus_bar");
}

export async function hideFocusBar(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("hide_focus_bar");
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface PhysicalSize {
  width: number;
  height: number;
}

/** A monitor as the shell describes it, in physical pixels. */
export interface Monitor {
  name: string | null;
  position: PhysicalPosition;
  size: PhysicalSize;
  scaleFactor: number;
}

const finiteNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function readPosition(value: unknown): PhysicalPosition | null {
  const v = value as Partial<PhysicalPosition> | null;
  return v && finiteNumber(v.x) && finiteNumber(v.y) ? { x: v.x, y: v.y } : null;
}

function readMonitor(value: unknown): Monitor | null {
  const v = value as { name?: unknown; position?: unknown; size?: Partial<PhysicalSize>; scaleFactor?: unknown } | null;
  const position = readPosition(v?.position);
  if (!v || !position || !finiteNumber(v.size?.width) || !finiteNumber(v.size?.height)) return null;
  return {
    name: typeof v.name === "string" ? v.name : null,
    position,
    size: { width: v.size.width, height: v.size.height },
    scaleFactor: finiteNumber(v.scaleFactor) && v.scaleFactor > 0 ? v.scaleFactor : 1,
  };
}

/** The connected monitors (none in the web build). */
export async function availableMonitors(): Promise<Monitor[]> {
  if (!isDesktopBuild()) return [];
  const answer = await invoke<unknown>("plugin:window|available_monitors", currentLabelArgs());
  return Array.isArray(answer) ? answer.map(readMonitor).filter((m): m is Monitor => m !== null) : [];
}

export async function primaryMonitor(): Promise<Monitor | null> {
  if (!isDesktopBuild()) return null;
  return readMonitor(await invoke<unknown>("plugin:window|primary_monitor", currentLabelArgs()));
}

export async function outerSize(): Promise<PhysicalSize | null> {
  if (!isDesktopBuild()) return null;
  const v = (await invoke<unknown>("plugin:window|outer_size", currentLabelArgs())) as Partial<PhysicalSize> | null;
  return v && finiteNumber(v.width) && finiteNumber(v.height) ? { width: v.width, height: v.height } : null;
}

/** Moves this window's outer top left corner to a place in physical pixels. */
export async function setPosition(position: PhysicalPosition): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("plugin:window|set_position", { ...currentLabelArgs(), value: { x: Math.round(position.x), y: Math.round(position.y) } });
}

export const WINDOW_MOVED_EVENT = "tauri://move";

/**
 * Calls the handler with this window's new place each time it moves. Only the shell
 * reports moves: the same event emitted by a page is not a move.
 */
export async function onMoved(handler: (position: PhysicalPosition) => void): Promise<UnlistenFn> {
  return listen<unknown>(WINDOW_MOVED_EVENT, (event) => {
    if (event.sender !== null && event.sender !== undefined) return;
    const position = readPosition(event.payload);
    if (position) handler(position);
  });
}
