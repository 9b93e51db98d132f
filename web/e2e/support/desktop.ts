/**
 * The simulated shell's windows signed in with a fresh account's token: the test plays the keychain
 * and answers the plugins every dashboard calls (updater, global shortcuts, window dragging).
 */
import type { Browser, BrowserContext, Page } from "playwright-core";
import { verifiedUser } from "./accounts.ts";
import { control, serviceUrl } from "./browser.ts";
import { SimulatedShell, type CommandHandler, type WindowLabel } from "./shell.ts";

export interface DesktopFrame {
  shell: SimulatedShell;
  page(label: WindowLabel): Page;
  /** The signed-in account and its bearer token. */
  userId: string;
  token: string;
}

export interface DesktopOptions {
  labels?: readonly WindowLabel[];
  paths?: Partial<Record<WindowLabel, string>>;
  /** The keychain answers once this settles. */
  keychainGate?: Promise<void>;
  setup?: (context: BrowserContext) => Promise<void>;
  /** Runs once the handlers are in place, before the windows load their routes (seeding the account). */
  beforeLoad?: (userId: string) => Promise<unknown>;
  /** The account to sign in; a fresh confirmed e-mail account when absent. */
  userId?: string;
  /** More commands answered from the start (the windows' own routes load after these are in place). */
  handlers?: Record<string, CommandHandler>;
  /** The browser's own zone, the machine's. */
  timezoneId?: string;
}

export async function openDesktop(browser: Browser, options: DesktopOptions = {}): Promise<DesktopFrame> {
  const id = options.userId ?? (await verifiedUser("Desk Frame")).id;
  const minted = await control<{ token: string; expiresAt: number }>("token", { userId: id, lifetimeSeconds: 30 * 86400 });
  const labels = options.labels ?? (["main"] as const);
  const paths = { main: "/kanban/", "quick-add": "/calendar/", "focus-bar": "/focus-bar/", ...options.paths };
  // The windows first load a blank route, so the handlers are in place before the frame starts.
  const shell = await SimulatedShell.open(browser, { labels, path: "/404.html", setup: options.setup, timezoneId: options.timezoneId });
  shell.handle("get_auth_token", async () => {
    await options.keychainGate;
    return { token: minted.token, expires_at: minted.expiresAt };
  });
  shell.handle("plugin:updater|check", () => null);
  shell.handle("plugin:global-shortcut|register", () => null);
  shell.handle("plugin:global-shortcut|unregister", () => null);
  shell.handle("plugin:window|start_dragging", () => null);
  shell.handle("plugin:window|internal_toggle_maximize", () => null);
  shell.handle("toggle_quick_add_window", () => null);
  shell.handle("show_focus_bar", () => null);
  shell.handle("hide_focus_bar", () => null);
  for (const [command, handler] of Object.entries(options.handlers ?? {})) shell.handle(command, handler);
  await options.beforeLoad?.(id);
  for (const label of labels) await shell.page(label).goto(new URL(paths[label], serviceUrl()).toString());
  return { shell, page: (label) => shell.page(label), userId: id, token: minted.token };
}
