// The shortcut registry's system-wide half in Chromium, against the simulated
// shell's global-shortcut plugin: React's development build (StrictMode mounts
// every effect twice), bindings that change while a registration runs, and a
// late release of a registration that a newer one replaced.
import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { launchBrowser } from "./support/browser.ts";
import { HARNESS_PATH, loadHarness, serveHarness } from "./support/harness.ts";
import { SimulatedShell, type SimulatedGlobalShortcuts } from "./support/shell.ts";

const K = "CommandOrControl+K";
const SHIFT_K = "CommandOrControl+Shift+K";

describe("desktop build: global shortcuts through the shell's plugin", () => {
  let browser: Browser;
  let shell: SimulatedShell;
  let plugin: SimulatedGlobalShortcuts;
  let main: Page;
  let errors: string[];

  before(async () => {
    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: ["main"] });
    main = shell.page("main");
    main.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
  });
  after(async () => {
    await shell.close();
    await browser.close();
  });

  // Each test starts on a fresh document with no stored overrides.
  beforeEach(async () => {
    shell.reset();
    plugin = shell.globalShortcuts();
    shell.handle("toggle_quick_add_window", () => null);
    await main.evaluate(() => localStorage.clear());
    await main.reload();
    errors = [];
    await loadHarness(main, { mode: "development" });
  });

  /** Waits for a condition on what the shell saw; the page's messages reach it asynchronously. */
  const eventually = async (condition: () => boolean) => {
    for (let i = 0; i < 200 && !condition(); i++) await main.waitForTimeout(20);
  };
  const holdersAre = async (expected: [string, string][]) => {
    await eventually(() => JSON.stringify(plugin.holders()) === JSON.stringify(expected));
    assert.deepEqual(plugin.holders(), expected);
  };
  const toggles = () => shell.callsOf("toggle_quick_add_window").map((call) => call.args);

  it("under StrictMode holds each accelerator once, without a failure, and a press toggles the quick-add panel", async () => {
    await main.evaluate(() => window.harness.mountShortcuts(true));
    await holdersAre([[K, "main"], [SHIFT_K, "main"]]);
    await plugin.press(K, "Released");
    await plugin.press(K);
    await plugin.press(SHIFT_K);
    await eventually(() => toggles().length === 2);
    assert.deepEqual(toggles(), [{}, { startFocus: true }]);
    assert.deepEqual(errors, []);

    await main.evaluate(() => window.harness.unmount());
    await holdersAre([]);
  });

  it("new bindings while a run waits for the shell: it releases exactly what it held and the new run takes over", async () => {
    const release = plugin.holdAnswers(SHIFT_K);
    await main.evaluate(() => window.harness.mountShortcuts(false));
    await eventually(() => shell.callsOf("plugin:global-shortcut|register").length === 2);
    assert.deepEqual(plugin.holders(), [[K, "main"]], "the run holds K and waits for its second answer");
    await main.evaluate(() => window.harness.shortcuts.store().setBinding("quick-add-task", { key: "j", cmdOrCtrl: true }));
    release();
    await holdersAre([["CommandOrControl+J", "main"], [SHIFT_K, "main"]]);
    assert.deepEqual(
      shell.callsOf("plugin:global-shortcut|unregister").map((call) => call.args.shortcuts),
      [[K], [SHIFT_K]],
      "the first run released both accelerators it registered",
    );
    await plugin.press("CommandOrControl+J");
    await plugin.press(SHIFT_K);
    await eventually(() => toggles().length === 2);
    assert.deepEqual(toggles(), [{}, { startFocus: true }]);
    assert.deepEqual(errors, []);
  });

  it("a late release of a registration that a newer one replaced leaves the newer one working", async () => {
    const heard = await main.evaluate(async (accelerator) => {
      const { bridge } = window.harness;
      const heard: string[] = [];
      (window as unknown as { heard: string[] }).heard = heard;
      const older = await bridge.registerGlobalShortcut(accelerator, (event) => heard.push(`older ${event.state}`));
      const newer = await bridge.registerGlobalShortcut(accelerator, (event) => heard.push(`newer ${event.state}`));
      await older.unregister();
      (window as unknown as { newer: typeof newer }).newer = newer;
      return heard;
    }, K);
    assert.deepEqual(heard, []);
    assert.deepEqual(plugin.holders(), [[K, "main"]]);
    await plugin.press(K);
    assert.deepEqual(await main.evaluate(() => (window as unknown as { heard: string[] }).heard), ["newer Pressed"]);

    await main.evaluate(() => (window as unknown as { newer: { unregister(): Promise<void> } }).newer.unregister());
    assert.deepEqual(plugin.holders(), []);
  });
});
