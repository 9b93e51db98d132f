// The focus-bar window in the simulated shell with the export's real pages: the main
// window's focus feeds the bar, the bar's buttons come back through main to the service,
// events from the wrong window are ignored, and the bar's place is restored and kept.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { control, launchBrowser, screenshot } from "./support/browser.ts";
import { openDesktop, type DesktopFrame } from "./support/desktop.ts";
import type { CommandHandler } from "./support/shell.ts";
import { taskRecord } from "./support/focus.ts";

const MIN = 60_000;
const POSITION_KEY = "quorvel-focus-bar-position";

interface LoggedRequest { method: string; path: string; body: string; headers: Record<string, string> }

const monitor = (x: number, y: number, width: number, height: number, scaleFactor: number) => ({
  name: null, position: { x, y }, size: { width, height }, workArea: { position: { x, y }, size: { width, height } }, scaleFactor,
});
// A 2x laptop screen as the primary, a 1x screen to its right.
const MONITORS = [monitor(0, 0, 2880, 1800, 2), monitor(2880, 0, 1920, 1080, 1)];

function windowHandlers(): Record<string, CommandHandler> {
  return {
    show_focus_bar: () => null,
    hide_focus_bar: () => null,
    focus_main_window: () => null,
    "plugin:window|available_monitors": () => MONITORS,
    "plugin:window|primary_monitor": () => MONITORS[0],
    "plugin:window|outer_size": () => ({ width: 640, height: 96 }),
    "plugin:window|set_position": () => null,
  };
}

async function eventually(check: () => Promise<boolean> | boolean, what: string) {
  for (let i = 0; i < 100; i++) {
    if (await check()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(what);
}

async function focusWrites(desktop: DesktopFrame): Promise<string[]> {
  const log = await control<LoggedRequest[]>("requests");
  return log
    .filter((r) => r.method !== "GET" && r.headers.authorization === `Bearer ${desktop.token}`)
    .filter((r) => r.path.startsWith("/api/focus-sessions") || r.path === "/api/tasks")
    .map((r) => `${r.method} ${r.path} ${r.body}`);
}

async function openFocusDesktop(browser: Browser, options: { storedPosition?: unknown } = {}) {
  const startedAt = new Date(Date.now() - 5 * MIN).toISOString();
  return openDesktop(browser, {
    labels: ["main", "quick-add", "focus-bar"],
    handlers: windowHandlers(),
    setup: async (context) => {
      if (options.storedPosition !== undefined) {
        await context.addInitScript(
          ([key, value]) => {
            if (!sessionStorage.getItem("seeded")) {
              sessionStorage.setItem("seeded", "1");
              localStorage.setItem(key as string, JSON.stringify(value));
            }
          },
          [POSITION_KEY, options.storedPosition],
        );
      }
    },
    beforeLoad: (userId) =>
      control("seed", {
        userId,
        tasks: [taskRecord("task-write", { title: "Write the plan", duration: 90, trackedSeconds: 600 }), taskRecord("task-call", { title: "Call the bank" })],
        focusSessions: [{ id: "focus-remote", taskId: "task-write", startedAt, calendarEventId: null, endedAt: null }],
      }),
  });
}

const bar = (page: Page) => page.getByTestId("focus-bar");

describe("the focus-bar window", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("shows main's focus, sends its buttons back through main to the service, and ignores other windows", async () => {
    const desktop = await openFocusDesktop(browser);
    const { shell } = desktop;
    const focusBar = desktop.page("focus-bar");
    await focusBar.setViewportSize({ width: 320, height: 48 });

    // Main takes over the running session; the bar shows its task and time, and is shown.
    await bar(focusBar).getByText("Write the plan").waitFor({ timeout: 15_000 });
    await bar(focusBar).getByText("0:15").waitFor();
    assert.equal(await focusBar.getByTestId("focus-bar-dot").getAttribute("data-running"), "true");
    assert.ok(shell.callsOf("show_focus_bar").some((call) => call.label === "main"));
    assert.equal(await focusBar.evaluate(() => (window as unknown as Record<string, unknown>).__QUORVEL_FOCUS_BAR__), true);
    await screenshot(focusBar, "focus-bar-light");
    await focusBar.emulateMedia({ colorScheme: "dark" });
    await focusBar.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await screenshot(focusBar, "focus-bar-dark");
    await focusBar.emulateMedia({ colorScheme: "light" });

    // A reloaded bar asks main for the state and shows it again.
    await focusBar.reload();
    await bar(focusBar).getByText("Write the plan").waitFor();

    // Forged: an action from quick-add, a state from quick-add, a hover from a page.
    const quickAdd = desktop.page("quick-add");
    await quickAdd.evaluate(() => (window as any).__TAURI__.event.emit("focus-bar-action", { action: "toggle" }));
    await quickAdd.evaluate(() => (window as any).__TAURI__.event.emit("focus-state", { taskId: "x", title: "Forged", plannedMinutes: null, startedAt: null, trackedSeconds: 0, isRunning: false }));
    await quickAdd.evaluate(() => (window as any).__TAURI__.event.emit("focus-bar-hover", true));
    await focusBar.waitForTimeout(400);
    assert.equal(await bar(focusBar).getByText("Write the plan").count(), 1);
    assert.deepEqual(await focusWrites(desktop), []);
    assert.match((await focusBar.getByTestId("focus-bar-buttons").getAttribute("class")) ?? "", /opacity-0/);

    // The shell's hover shows the buttons; "Pause" goes to main, which stops the session.
    await shell.emitTo("focus-bar", "focus-bar-hover", true);
    await focusBar.getByRole("button", { name: "Pause" }).click();
    await eventually(async () => (await focusWrites(desktop)).some((w) => w.startsWith("POST /api/focus-sessions/stop")), "stop sent");
    await focusBar.getByRole("button", { name: "Reprendre" }).waitFor();
    assert.equal(await focusBar.getByTestId("focus-bar-buttons").getByRole("button", { name: "Reprendre" }).isEnabled(), true);
    await shell.emitTo("focus-bar", "focus-bar-hover", false);
    await focusBar.getByTestId("focus-bar-dot").waitFor();
    assert.equal(await focusBar.getByTestId("focus-bar-dot").getAttribute("data-running"), "false");
    await screenshot(focusBar, "focus-bar-paused-light");

    // The title opens the task in main and brings main forward.
    await focusBar.getByTestId("focus-bar-title").click();
    await desktop.page("main").getByTestId("focus-overlay").getByText("Write the plan").waitFor();
    assert.equal(shell.callsOf("focus_main_window").length, 1);
    assert.equal(shell.callsOf("plugin:window|start_dragging").filter((c) => c.label === "focus-bar").length, 0);

    // Complete: the task is done on the service, the bar empties and is hidden.
    await shell.emitTo("focus-bar", "focus-bar-hover", true);
    await focusBar.getByRole("button", { name: "Compléter la tâche" }).click();
    await eventually(async () => (await focusWrites(desktop)).some((w) => /PATCH \/api\/tasks .*"status":"done"/.test(w)), "completion sent");
    await bar(focusBar).waitFor({ state: "detached" });
    assert.ok(shell.callsOf("hide_focus_bar").length >= 1);
    assert.equal((await focusWrites(desktop)).filter((w) => w.startsWith("PATCH")).length, 1);
    await shell.close();
  });

  it("a press on the bar drags the window; a press on a button does not", async () => {
    const desktop = await openFocusDesktop(browser);
    const focusBar = desktop.page("focus-bar");
    await focusBar.setViewportSize({ width: 320, height: 48 });
    await bar(focusBar).getByText("Write the plan").waitFor({ timeout: 15_000 });
    const drags = () => desktop.shell.callsOf("plugin:window|start_dragging").filter((c) => c.label === "focus-bar").length;
    const title = await focusBar.getByTestId("focus-bar-title").boundingBox();
    assert.ok(title);
    // A press on the title that moves becomes a drag, and sends no "open".
    await focusBar.mouse.move(title.x + 10, title.y + title.height / 2);
    await focusBar.mouse.down();
    await focusBar.mouse.move(title.x + 30, title.y + title.height / 2, { steps: 3 });
    await focusBar.mouse.up();
    assert.equal(drags(), 1);
    await desktop.shell.emitTo("focus-bar", "focus-bar-hover", true);
    await focusBar.getByRole("button", { name: "Pause" }).hover();
    await focusBar.mouse.down();
    await focusBar.mouse.up();
    assert.equal(drags(), 1);
    // The left edge of the pill drags at once.
    await focusBar.mouse.move(4, 24);
    await focusBar.mouse.down();
    await focusBar.mouse.up();
    assert.equal(drags(), 2);
    await focusBar.waitForTimeout(200);
    assert.equal(await desktop.page("main").getByTestId("focus-overlay").count(), 0);
    await desktop.shell.close();
  });

  it("a stored place off every monitor goes to the primary's top right; moves are kept 300 ms after the last", async () => {
    const desktop = await openFocusDesktop(browser, { storedPosition: { x: 5200, y: 300 } });
    const { shell } = desktop;
    const focusBar = desktop.page("focus-bar");
    await eventually(() => shell.callsOf("plugin:window|set_position").length === 1, "placed");
    // 2880 wide at 2x: 2880 − 640 − round(24 × 2), and 48 down.
    assert.deepEqual(shell.callsOf("plugin:window|set_position")[0].args.value, { x: 2192, y: 48 });

    // The shell reports a drag's moves; only the last is stored, once.
    await focusBar.evaluate((key) => {
      const scope = window as unknown as { __stored: string[] };
      scope.__stored = [];
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (name: string, value: string) {
        if (name === key) scope.__stored.push(value);
        return setItem.call(this, name, value);
      };
    }, POSITION_KEY);
    // A drag's moves, back to back, as the shell dispatches them (sender null).
    await focusBar.evaluate(() => {
      const internals = (window as unknown as { __TAURI_INTERNALS__: { dispatch(e: string, p: unknown, s: null): void } }).__TAURI_INTERNALS__;
      for (const x of [3000, 3100, 3200]) internals.dispatch("tauri://move", { x, y: 100 }, null);
    });
    const stored = () => focusBar.evaluate(() => (window as unknown as { __stored: string[] }).__stored);
    await eventually(async () => (await stored()).length > 0, "stored");
    await focusBar.waitForTimeout(500);
    assert.deepEqual(await stored(), ['{"x":3200,"y":100}']);
    // A page that emits a move places nothing.
    await desktop.page("quick-add").evaluate(() => (window as any).__TAURI__.event.emit("tauri://move", { x: 1, y: 1 }));
    await focusBar.waitForTimeout(500);
    assert.equal(await focusBar.evaluate((key) => localStorage.getItem(key), POSITION_KEY), '{"x":3200,"y":100}');

    // The next start puts it there.
    await focusBar.reload();
    await eventually(() => shell.callsOf("plugin:window|set_position").length === 2, "placed again");
    assert.deepEqual(shell.callsOf("plugin:window|set_position")[1].args.value, { x: 3200, y: 100 });
    await shell.close();
  });
});
