/**
 * A simulated desktop shell for the browser tests: every desktop-build browser
 * test runs its pages through this file.
 *
 * What it sets up, as the real shell does:
 * - three windows, "main", "quick-add" and "focus-bar", as three Playwright pages
 *   of ONE browser context, so they share local storage and cookies like the
 *   shell's windows share one web context;
 * - in each page, before any page script: `window.__QUORVEL_WINDOW_LABEL__`, the
 *   transport `window.webkit.messageHandlers.ipc.postMessage(string)` (backed by
 *   an exposed binding), then the shell's own page-side bridge
 *   (platform/bridge/bridge.js, unchanged);
 * - a user agent that carries the shell's mark "Tauri";
 * - the service's default desktop address (http://localhost:8788) routed to the
 *   test's dev-service (E2E_SERVICE_URL), so the export's desktop build reaches it.
 *
 * The test plays the native half:
 * - `shell.handle("command", (args, caller) => value)` answers a command (a
 *   thrown error or rejected promise becomes the call's rejection, with the
 *   error's message as text). A command with no handler is refused with
 *   "Command <name> not found"; a plugin command ("plugin:<group>|<name>") with
 *   "Command <name> not found". `shell.calls` logs every call.
 * - "plugin:event|emit" delivers to every window (the sender included),
 *   "plugin:event|emit_to" to its target only; both answer null.
 * - `shell.emit(event, payload)` is an event sent by the native side: to every
 *   window, except "oauth-code-received" and "oauth-error", which go to "main"
 *   only. `shell.emitTo(label, event, payload)` targets one window.
 * - `shell.globalShortcuts()` plays the global-shortcut plugin (see
 *   SimulatedGlobalShortcuts below) instead of answering its commands by hand.
 * Answers and events reach the pages by script evaluation of
 * `__TAURI_INTERNALS__.resolve(id, ok, value)` and `.dispatch(event, payload, sender)`,
 * the same scripts the native side evaluates.
 *
 * Usage:
 *   const shell = await SimulatedShell.open(browser);            // pages load "/" of the dev-service
 *   shell.handle("get_auth_token", () => null);
 *   const main = shell.page("main");
 *   await main.evaluate(() => window.__TAURI__.event.emit("x", 1));
 *   await shell.close();
 * Options: `labels` (which windows to open), `path` (the page each window loads,
 * or one per label), `userAgentMark` (false leaves the plain user agent), `setup`
 * (runs on the context before the windows load, e.g. `serveHarness` of harness.ts).
 */
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { serviceUrl } from "./browser.ts";

export type WindowLabel = "main" | "quick-add" | "focus-bar";
export const WINDOW_LABELS: readonly WindowLabel[] = ["main", "quick-add", "focus-bar"];

/** The desktop build's service address when none is configured at build time. */
export const DEFAULT_DESKTOP_SERVICE = "http://localhost:8788";

// Headers that belong to one connection, or that fetch rewrites (it decodes the body).
const HOP_HEADERS = new Set(["host", "connection", "content-length", "transfer-encoding", "content-encoding", "keep-alive"]);

/** Events the native side addresses to the main window alone. */
const MAIN_ONLY_EVENTS = new Set(["oauth-code-received", "oauth-error"]);

export interface Caller {
  label: WindowLabel;
  page: Page;
}

export type CommandHandler = (args: Record<string, unknown>, caller: Caller) => unknown | Promise<unknown>;

export interface ShellCall {
  label: WindowLabel;
  cmd: string;
  args: Record<string, unknown>;
}

export interface ShellOptions {
  labels?: readonly WindowLabel[];
  /** The path each window loads on the dev-service (one for all, or one per label). Default "/". */
  path?: string | Partial<Record<WindowLabel, string>>;
  /** Add the shell's mark to the user agent (default true, as in the real shell). */
  userAgentMark?: boolean;
  /** Runs on the context before any window loads (routes, cookies, storage). */
  setup?: (context: BrowserContext) => Promise<unknown>;
  /** The browser's own zone, the machine's; Paris unless given. */
  timezoneId?: string;
}

const repoRoot = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..", "..", "..");
const bridgeScript = readFileSync(join(repoRoot, "platform", "bridge", "bridge.js"), "utf8");

// tsx compiles the test files keeping function names, which wraps named
// functions inside page.evaluate callbacks in a "__name" helper the page lacks.
export const EVALUATE_HELPERS = "globalThis.__name = globalThis.__name || function (f) { return f; };";

function transportShim(label: string): string {
  return `${EVALUATE_HELPERS}
    window.__QUORVEL_WINDOW_LABEL__ = ${JSON.stringify(label)};
    window.webkit = window.webkit || {};
    window.webkit.messageHandlers = window.webkit.messageHandlers || {};
    window.webkit.messageHandlers.ipc = {
      postMessage: function (text) { window.__quorvelShellPost(String(text)); }
    };`;
}

export class SimulatedShell {
  readonly context: BrowserContext;
  readonly calls: ShellCall[] = [];
  private readonly pages = new Map<WindowLabel, Page>();
  private readonly handlers = new Map<string, CommandHandler>();
  private shortcuts: SimulatedGlobalShortcuts | null = null;

  private constructor(context: BrowserContext) {
    this.context = context;
  }

  static async open(browser: Browser, options: ShellOptions = {}): Promise<SimulatedShell> {
    const labels = options.labels ?? WINDOW_LABELS;
    const userAgent =
      options.userAgentMark === false
        ? undefined
        : `Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/${browser.version()} Safari/537.36 Tauri`;
    const context = await browser.newContext({
      viewport: { width: 1280, height: 800 },
      locale: "en-US",
      timezoneId: options.timezoneId ?? "Europe/Paris",
      userAgent,
    });
    const shell = new SimulatedShell(context);
    await shell.routeDefaultService();
    await options.setup?.(context);

    await context.exposeBinding("__quorvelShellPost", (source, text: string) => {
      const label = [...shell.pages.entries()].find(([, page]) => page === source.page)?.[0];
      if (label) void shell.receive(label, text);
    });

    for (const label of labels) {
      const page = await context.newPage();
      shell.pages.set(label, page);
      await page.addInitScript({ content: transportShim(label) });
      await page.addInitScript({ content: bridgeScript });
    }
    for (const label of labels) {
      const path = typeof options.path === "string" ? options.path : (options.path?.[label] ?? "/");
      await shell.page(label).goto(new URL(path, serviceUrl()).toString());
    }
    return shell;
  }

  page(label: WindowLabel): Page {
    const page = this.pages.get(label);
    if (!page) throw new Error(`No window "${label}" in this shell`);
    return page;
  }

  get labels(): WindowLabel[] {
    return [...this.pages.keys()];
  }

  /** Answers a command from now on (replacing an earlier handler). */
  handle(command: string, handler: CommandHandler): void {
    this.handlers.set(command, handler);
  }

  /** The global-shortcut plugin, played by the shell from now on (one per shell). */
  globalShortcuts(): SimulatedGlobalShortcuts {
    this.shortcuts ??= new SimulatedGlobalShortcuts(this);
    return this.shortcuts;
  }

  /** Forgets every handler and the call log (between tests that share one shell). */
  reset(): void {
    this.handlers.clear();
    this.shortcuts = null;
    this.calls.length = 0;
  }

  /** Calls of one command, in order. */
  callsOf(command: string): ShellCall[] {
    return this.calls.filter((call) => call.cmd === command);
  }

  /** An event sent by the native side. */
  async emit(event: string, payload: unknown = null): Promise<void> {
    if (MAIN_ONLY_EVENTS.has(event)) return this.emitTo("main", event, payload);
    await Promise.all(this.labels.map((label) => this.deliver(label, event, payload)));
  }

  async emitTo(label: string, event: string, payload: unknown = null, sender: WindowLabel | null = null): Promise<void> {
    if (this.pages.has(label as WindowLabel)) await this.deliver(label as WindowLabel, event, payload, sender);
  }

  async close(): Promise<void> {
    await this.context.close();
  }

  // Requests to the desktop build's default address go to the test's dev-service,
  // with exactly what the browser sent (its cookies for that address included) and
  // nothing of Playwright's own cookie jar; the answer goes back unchanged.
  private async routeDefaultService(): Promise<void> {
    const target = serviceUrl();
    await this.context.route(`${DEFAULT_DESKTOP_SERVICE}/**`, async (route) => {
      const request = route.request();
      const url = new URL(request.url());
      const headers = Object.fromEntries(
        Object.entries(await request.allHeaders()).filter(([name]) => !HOP_HEADERS.has(name) && !name.startsWith(":")),
      );
      const body = request.method() === "GET" || request.method() === "HEAD" ? null : request.postDataBuffer();
      let response: Response;
      try {
        response = await fetch(new URL(`${url.pathname}${url.search}`, target), {
          method: request.method(),
          headers,
          body: body ? new Uint8Array(body) : undefined,
          redirect: "manual",
        });
      } catch {
        await route.abort("connectionrefused");
        return;
      }
      const answer: Record<string, string> = {};
      response.headers.forEach((value, name) => {
        if (!HOP_HEADERS.has(name) && name !== "set-cookie") answer[name] = value;
      });
      const cookies = response.headers.getSetCookie();
      if (cookies.length) answer["set-cookie"] = cookies.join("\n");
      await route.fulfill({ status: response.status, headers: answer, body: Buffer.from(await response.arrayBuffer()) });
    });
  }

  private async receive(label: WindowLabel, text: string): Promise<void> {
    let message: { kind?: unknown; id?: unknown; cmd?: unknown; args?: unknown };
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (message.kind !== "invoke" || !Number.isInteger(message.id) || typeof message.cmd !== "string") return;
    const id = message.id as number;
    const cmd = message.cmd;
    const args = message.args && typeof message.args === "object" ? (message.args as Record<string, unknown>) : {};
    this.calls.push({ label, cmd, args });

    let ok = true;
    let value: unknown = null;
    try {
      value = await this.run(label, cmd, args);
    } catch (error) {
      ok = false;
      value = error instanceof Error ? error.message : String(error);
    }
    await this.answer(label, id, ok, value);
  }

  private async run(label: WindowLabel, cmd: string, args: Record<string, unknown>): Promise<unknown> {
    if (cmd === "plugin:event|emit" || cmd === "plugin:event|emit_to") {
      if (typeof args.event !== "string") throw new Error(`invalid args \`event\` for command \`${cmd}\``);
      const payload = "payload" in args ? args.payload : null;
      if (cmd === "plugin:event|emit") {
        await Promise.all(this.labels.map((target) => this.deliver(target, args.event as string, payload, label)));
      } else {
        if (typeof args.target !== "string") throw new Error(`invalid args \`target\` for command \`${cmd}\``);
        await this.emitTo(args.target, args.event, payload, label);
      }
      return null;
    }
    const handler = this.handlers.get(cmd);
    if (!handler) {
      const plugin = /^plugin:[^|]+\|(.+)$/.exec(cmd);
      throw new Error(`Command ${plugin ? plugin[1] : cmd} not found`);
    }
    const value = await handler(args, { label, page: this.page(label) });
    return value === undefined ? null : value;
  }

  private async answer(label: WindowLabel, id: number, ok: boolean, value: unknown): Promise<void> {
    const script = `window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.resolve(${id},${ok},${JSON.stringify(value ?? null)})`;
    await this.evaluate(label, script);
  }

  // `sender` is the window whose page emitted the event (null for the shell's own), as the shell stamps it.
  private async deliver(label: WindowLabel, event: string, payload: unknown, sender: WindowLabel | null = null): Promise<void> {
    const script = `window.__TAURI_INTERNALS__&&window.__TAURI_INTERNALS__.dispatch(${JSON.stringify(event)},${JSON.stringify(payload ?? null)},${JSON.stringify(sender)})`;
    await this.evaluate(label, script);
  }

  // A window that is navigating or closed simply misses the script, as in the shell.
  private async evaluate(label: WindowLabel, script: string): Promise<void> {
    const page = this.pages.get(label);
    if (!page || page.isClosed()) return;
    try {
      await page.evaluate(script);
    } catch {
      /* the page went away meanwhile */
    }
  }
}

interface HeldShortcut {
  label: WindowLabel;
  /** The page's private event that receives the presses. */
  handler: string;
  id: number;
}

/**
 * The global-shortcut plugin as the shell keeps it: each accelerator held by one
 * window's registration at a time. A window that registers an accelerator it
 * already holds replaces its registration; another window's is refused with
 * "Shortcut "X" is already registered". What a page registered ends with its
 * document (a reload or a navigation of its window). `press` delivers a key
 * event to the holder's channel, as the shell does when the keys are pressed.
 */
export class SimulatedGlobalShortcuts {
  readonly held = new Map<string, HeldShortcut>();
  private nextId = 1;
  private gates: { accelerator: string | null; open: Promise<void> }[] = [];

  constructor(private readonly shell: SimulatedShell) {
    shell.handle("plugin:global-shortcut|register", async (args, caller) => {
      const accelerators = SimulatedGlobalShortcuts.accelerators(args);
      await this.gated(accelerators);
      if (typeof args.handler !== "string") throw new Error("invalid args `handler` for command `register`");
      for (const accelerator of accelerators) {
        const holder = this.held.get(accelerator);
        if (holder && holder.label !== caller.label) throw new Error(`Shortcut "${accelerator}" is already registered`);
      }
      for (const accelerator of accelerators) this.held.set(accelerator, { label: caller.label, handler: args.handler, id: this.nextId++ });
      return null;
    });
    shell.handle("plugin:global-shortcut|unregister", async (args, caller) => {
      const accelerators = SimulatedGlobalShortcuts.accelerators(args);
      await this.gated(accelerators);
      for (const accelerator of accelerators) {
        if (this.held.get(accelerator)?.label !== caller.label) throw new Error(`Shortcut "${accelerator}" is not registered`);
        this.held.delete(accelerator);
      }
      return null;
    });
    shell.handle("plugin:global-shortcut|is_registered", (args) => this.held.has(String(args.shortcut)));
    for (const label of shell.labels) {
      const page = shell.page(label);
      page.on("framenavigated", (frame) => {
        if (frame !== page.mainFrame()) return;
        for (const [accelerator, holder] of this.held) if (holder.label === label) this.held.delete(accelerator);
      });
    }
  }

  private static accelerators(args: Record<string, unknown>): string[] {
    const list = args.shortcuts;
    if (!Array.isArray(list) || !list.every((item) => typeof item === "string")) {
      throw new Error("invalid args `shortcuts`: expected a list of strings");
    }
    return list;
  }

  /** The accelerators held, each with the label of the window that holds it, sorted. */
  holders(): [string, WindowLabel][] {
    return [...this.held].map(([accelerator, holder]): [string, WindowLabel] => [accelerator, holder.label]).sort();
  }

  /** Holds the plugin's answers (or only those about one accelerator) until the returned function is called. */
  holdAnswers(accelerator: string | null = null): () => void {
    let release!: () => void;
    this.gates.push({ accelerator, open: new Promise<void>((resolve) => (release = resolve)) });
    return release;
  }

  private gated(accelerators: string[]): Promise<unknown> {
    const gates = this.gates.filter((gate) => gate.accelerator === null || accelerators.includes(gate.accelerator));
    return Promise.all(gates.map((gate) => gate.open));
  }

  /** The keys of an accelerator pressed (or released): its holder's channel hears it. */
  async press(accelerator: string, state: "Pressed" | "Released" = "Pressed"): Promise<void> {
    const holder = this.held.get(accelerator);
    if (!holder) throw new Error(`Nothing holds ${accelerator}`);
    await this.shell.emitTo(holder.label, holder.handler, { shortcut: accelerator, id: holder.id, state });
  }
}
