// The start-up update check in Chromium, with the updater and process plugins
// answered by the simulated shell: the toasts the user sees while an update
// downloads, the relaunch, and what a failure leaves behind.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, screenshot } from "./support/browser.ts";
import { HARNESS_PATH, loadHarness, serveHarness } from "./support/harness.ts";
import { SimulatedShell } from "./support/shell.ts";

type Step = { event: "Started"; data: { contentLength?: number } } | { event: "Progress"; data: { chunkLength: number } } | { event: "Finished" };

const downloading = "Mise à jour 2.4.0 en cours de téléchargement…";
const installed = "Mise à jour 2.4.0 installée, redémarrage…";
const percent = (n: number) => `Mise à jour 2.4.0 — ${n}%`;

// Lets the page render the toast of the last notification before the next one comes.
const nextFrame = (page: Page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));

describe("desktop build: the update check", () => {
  let browser: Browser;
  let shell: SimulatedShell;
  let consoleErrors: string[];
  before(async () => {
    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: ["main"] });
    shell.page("main").on("console", (message) => {
      if (message.type() === "error") consoleErrors.push(message.text());
    });
  });
  after(async () => {
    await shell.close();
    await browser.close();
  });

  // Each test starts from a freshly loaded page: its check has not run yet.
  async function openMain(): Promise<Page> {
    const page = shell.page("main");
    shell.reset();
    await page.reload();
    consoleErrors = [];
    await loadHarness(page);
    await page.evaluate(() => window.harness.mountToaster());
    shell.handle("plugin:process|restart", () => null);
    return page;
  }

  /** An update 2.4.0 whose download reports these steps, then fails with `failure` if given. */
  function offerUpdate(steps: Step[], failure?: string) {
    shell.handle("plugin:updater|check", () => ({ rid: 42, version: "2.4.0", currentVersion: "2.3.1" }));
    shell.handle("plugin:updater|download_and_install", async (args, caller) => {
      assert.equal(args.rid, 42);
      assert.equal(typeof args.onEvent, "string");
      for (const step of steps) {
        await shell.emitTo(caller.label, args.onEvent as string, step);
        await nextFrame(caller.page);
      }
      if (failure) throw new Error(failure);
      return null;
    });
  }

  const runCheck = (page: Page) => page.evaluate(() => window.harness.platform.checkForUpdates());
  const toasts = (page: Page) => page.evaluate(() => window.harness.toastTexts);
  const commands = () => shell.calls.map((call) => call.cmd).filter((cmd) => cmd.startsWith("plugin:updater") || cmd.startsWith("plugin:process"));

  it("with a known size: the percentage as chunks arrive (above 100 when the size was short), then installed and relaunched", async () => {
    const page = await openMain();
    offerUpdate([
      { event: "Started", data: { contentLength: 200 } },
      { event: "Progress", data: { chunkLength: 50 } },
      { event: "Progress", data: { chunkLength: 101 } },
      { event: "Progress", data: { chunkLength: 99 } },
      { event: "Progress", data: { chunkLength: 50 } },
      { event: "Finished" },
    ]);
    // What the user sees when the restart comes: the installed text, on screen for a moment already.
    let shownAtRestart: { text: string | null; since: number } | undefined;
    let installedSeenAt = 0;
    const watch = setInterval(async () => {
      const text = await page.locator("[data-sonner-toast] [data-title]").textContent().catch(() => null);
      if (text === installed && !installedSeenAt) installedSeenAt = Date.now();
    }, 50);
    shell.handle("plugin:process|restart", async () => {
      shownAtRestart = { text: await page.locator("[data-sonner-toast] [data-title]").textContent(), since: installedSeenAt ? Date.now() - installedSeenAt : 0 };
      return null;
    });
    await runCheck(page);
    clearInterval(watch);
    assert.deepEqual(await toasts(page), [downloading, percent(25), percent(76), percent(125), percent(150), installed]);
    assert.equal(shownAtRestart?.text, installed);
    assert.ok(shownAtRestart!.since >= 1000, `the installed text was on screen ${shownAtRestart!.since} ms before the restart`);
    assert.equal(await page.locator("[data-sonner-toast]").count(), 1, "one toast, updated in place");
    await screenshot(page, "update-installed-toast");
    assert.deepEqual(commands(), ["plugin:updater|check", "plugin:updater|download_and_install", "plugin:process|restart"]);
    assert.deepEqual(consoleErrors, []);
  });

  it("without a size: only the first and the last text", async () => {
    const page = await openMain();
    offerUpdate([
      { event: "Started", data: {} },
      { event: "Progress", data: { chunkLength: 500 } },
      { event: "Progress", data: { chunkLength: 500 } },
      { event: "Finished" },
    ]);
    await runCheck(page);
    assert.deepEqual(await toasts(page), [downloading, installed]);
    assert.equal(shell.callsOf("plugin:process|restart").length, 1);
  });

  it("no newer version: nothing shown, nothing downloaded", async () => {
    const page = await openMain();
    shell.handle("plugin:updater|check", () => null);
    await runCheck(page);
    await nextFrame(page);
    assert.deepEqual(await toasts(page), []);
    assert.deepEqual(commands(), ["plugin:updater|check"]);
    assert.deepEqual(consoleErrors, []);
  });

  it("a failed download is logged, leaves its toast as it was and does not relaunch", async () => {
    const page = await openMain();
    offerUpdate([{ event: "Started", data: { contentLength: 100 } }, { event: "Progress", data: { chunkLength: 40 } }], "signature mismatch");
    await runCheck(page);
    assert.deepEqual(await toasts(page), [downloading, percent(40)]);
    assert.equal(await page.locator("[data-sonner-toast] [data-title]").textContent(), percent(40));
    assert.equal(shell.callsOf("plugin:process|restart").length, 0);
    assert.ok(consoleErrors.some((line) => line.includes("[updater] échec de la vérification de mise à jour") && line.includes("signature mismatch")), consoleErrors.join("\n"));
  });

  it("a failed check is not repeated until the page reloads; after a reload it runs again", async () => {
    const page = await openMain();
    shell.handle("plugin:updater|check", () => {
      throw new Error("endpoint unreachable");
    });
    await runCheck(page);
    await runCheck(page);
    assert.equal(shell.callsOf("plugin:updater|check").length, 1);
    assert.ok(consoleErrors.some((line) => line.startsWith("[updater] échec de la vérification de mise à jour")));

    await page.reload();
    await loadHarness(page);
    await runCheck(page);
    assert.equal(shell.callsOf("plugin:updater|check").length, 2);
  });

  it("a missing updater plugin is a failed check, not an update", async () => {
    const page = await openMain();
    await runCheck(page);
    assert.deepEqual(await toasts(page), []);
    assert.ok(consoleErrors.some((line) => line.includes("[updater]") && line.includes("Command check not found")), consoleErrors.join("\n"));
  });
});
