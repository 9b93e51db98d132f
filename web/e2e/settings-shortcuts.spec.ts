// The keyboard shortcuts page in Chromium: recording from the keyboard in the web build, and in the
// simulated desktop shell the system-wide registration that lets go while it records and moves to the
// new combination, or stays where it was when the shell refuses it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInOnLoginPage, verifiedUser } from "./support/accounts.ts";
import { launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { openDesktop, type DesktopFrame } from "./support/desktop.ts";
import type { SimulatedGlobalShortcuts } from "./support/shell.ts";

const SETTLED = { timeout: 10_000 };
const K = "CommandOrControl+K";
const SHIFT_K = "CommandOrControl+Shift+K";

const row = (page: Page, id: string) => page.locator(`[data-testid="shortcut-row"][data-action-id="${id}"]`);
const keyCap = (page: Page, id: string) => row(page, id).getByRole("button", { name: /^Change shortcut for / });
const recordingCap = (page: Page, id: string) => row(page, id).getByText("Press a key combo...");
const stored = (page: Page) => page.evaluate(() => localStorage.getItem("quorvel-keyboard-shortcuts"));
const errorBox = (page: Page) => page.getByTestId("shortcut-error");

async function startRecording(page: Page, id: string) {
  await keyCap(page, id).click();
  await recordingCap(page, id).waitFor();
}

describe("web build: /settings/shortcuts", () => {
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;

  before(async () => {
    browser = await launchBrowser();
    context = await openContext(browser);
    page = await context.newPage();
    const user = await verifiedUser("Key Binder");
    await signInOnLoginPage(page, user.email, PASSWORD);
    await page.goto(`${serviceUrl()}/settings/shortcuts/`);
    await page.getByRole("heading", { name: "Keyboard Shortcuts" }).waitFor(SETTLED);
  });
  after(async () => {
    await context.close();
    await browser.close();
  });

  it("lists each action with its keys and its global mark", async () => {
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+K");
    assert.equal(await keyCap(page, "quick-add-focus").innerText(), "Ctrl+Shift+K");
    assert.equal(
      (await row(page, "quick-add-task").innerText()).replace(/\n+/g, "\n"),
      "Quick Add Task\nOpen the quick task creation dialog (global)\nCtrl+K",
    );
    await page.getByText("Click on a shortcut to change it. Press Escape to cancel recording.").waitFor();
    assert.equal(await page.getByRole("button", { name: "Reset to default" }).count(), 0);
    await screenshot(page, "shortcuts-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await startRecording(page, "quick-add-focus");
    await screenshot(page, "shortcuts-dark-recording");
    await page.keyboard.press("Escape");
    await page.emulateMedia({ colorScheme: "light" });
  });

  it("a combination another action holds is refused with its name, and nothing is stored", async () => {
    await startRecording(page, "quick-add-task");
    await page.keyboard.press("Control+Shift+K");
    await errorBox(page).filter({ hasText: 'This shortcut is already used by "Quick Add & Focus"' }).waitFor();
    assert.equal(await recordingCap(page, "quick-add-task").count(), 0, "the recording stopped");
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+K");
    assert.equal(await keyCap(page, "quick-add-focus").innerText(), "Ctrl+Shift+K");
    assert.equal(await stored(page), null);

    // Starting again clears the error; Escape leaves everything as it was.
    await startRecording(page, "quick-add-task");
    assert.equal(await errorBox(page).count(), 0);
    await page.keyboard.press("Escape");
    await recordingCap(page, "quick-add-task").waitFor({ state: "detached" });
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+K");
    assert.equal(await stored(page), null);
  });

  it("Shift alone keeps recording, Shift+A is taken, and the reset brings the default back", async () => {
    await startRecording(page, "quick-add-task");
    await page.keyboard.press("Shift");
    await page.waitForTimeout(100);
    assert.equal(await recordingCap(page, "quick-add-task").count(), 1, "still recording after Shift alone");
    await page.keyboard.press("Shift+A");
    await recordingCap(page, "quick-add-task").waitFor({ state: "detached" });
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Shift+A");
    assert.deepEqual(JSON.parse((await stored(page)) ?? "null"), { "quick-add-task": { key: "a", shift: true } });

    const reset = row(page, "quick-add-task").getByRole("button", { name: "Reset to default" });
    assert.equal(await row(page, "quick-add-focus").getByRole("button", { name: "Reset to default" }).count(), 0);
    await reset.click();
    await reset.waitFor({ state: "detached" });
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+K");
    assert.deepEqual(JSON.parse((await stored(page)) ?? "null"), {});
  });
});

describe("desktop build: /settings/shortcuts with the shell's global shortcuts", () => {
  let browser: Browser;
  let frame: DesktopFrame;
  let page: Page;
  let plugin: SimulatedGlobalShortcuts;

  const eventually = async (condition: () => boolean, what: string) => {
    for (let i = 0; i < 250 && !condition(); i++) await page.waitForTimeout(20);
    assert.ok(condition(), what);
  };
  const holders = () => JSON.stringify(plugin.holders());

  before(async () => {
    browser = await launchBrowser();
    frame = await openDesktop(browser, { paths: { main: "/settings/shortcuts/" } });
    page = frame.page("main");
    // The shell's plugin as it keeps its grabs; the document starts again so that it registers there.
    plugin = frame.shell.globalShortcuts();
    await page.reload();
    await page.getByRole("heading", { name: "Keyboard Shortcuts" }).waitFor(SETTLED);
  });
  after(async () => {
    await frame.shell.close();
    await browser.close();
  });

  it("lets go of the grabs while recording, ignores what cannot be global, and moves the shortcut", async () => {
    await eventually(() => holders() === JSON.stringify([[K, "main"], [SHIFT_K, "main"]]), "the frame registered both");
    await startRecording(page, "quick-add-task");
    await eventually(() => holders() === "[]", "released while recording");

    // A bare key and Shift+key would fire for every one typed anywhere; Super is no Control.
    for (const keys of ["j", "Shift+J", "Meta+J", "Control+CapsLock"]) await page.keyboard.press(keys);
    await page.waitForTimeout(150);
    assert.equal(await recordingCap(page, "quick-add-task").count(), 1, "still recording");
    assert.equal(await stored(page), null);

    await page.keyboard.press("Control+J");
    await recordingCap(page, "quick-add-task").waitFor({ state: "detached" });
    await eventually(() => holders() === JSON.stringify([["CommandOrControl+J", "main"], [SHIFT_K, "main"]]), "J replaces K");
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+J");

    const before = frame.shell.callsOf("toggle_quick_add_window").length;
    await plugin.press("CommandOrControl+J");
    await eventually(() => frame.shell.callsOf("toggle_quick_add_window").length === before + 1, "Ctrl+J toggles quick add");
  });

  it("a combination the shell refuses is reported and the old one kept", async () => {
    // Another program's grab on Ctrl+L.
    plugin.held.set("CommandOrControl+L", { label: "quick-add", handler: "elsewhere", id: 9999 });
    await startRecording(page, "quick-add-task");
    await page.keyboard.press("Control+L");
    await errorBox(page)
      .filter({ hasText: 'This shortcut could not be registered: Shortcut "CommandOrControl+L" is already registered' })
      .waitFor(SETTLED);
    assert.equal(await keyCap(page, "quick-add-task").innerText(), "Ctrl+J");
    await eventually(() => holders() === JSON.stringify([
      ["CommandOrControl+J", "main"], ["CommandOrControl+L", "quick-add"], [SHIFT_K, "main"],
    ]), "the old binding is registered again");
    await screenshot(page, "shortcuts-desktop-refused");
  });
});
