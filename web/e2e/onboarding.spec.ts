// The tutorial in Chromium against the dev-service: a new account's way from "/" through the seven steps, the
// writes of the ritual, behaviour and completion steps, the calendar step with and without a connection and
// on the consent's return, the leave dialog, and the guard's redirects.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { control, launchBrowser, serviceUrl } from "./support/browser.ts";
import { screenshotBothThemes as bothThemes, signedInWebAccount } from "./support/web-account.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const SETTLED = { timeout: 10_000 };

const fault = (userId: string, rule: Record<string, unknown>) => control("fault", { userId, ...rule });
const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });

/** Waits until step `n` is the one on screen, its entrance done. */
async function onStep(page: Page, n: number): Promise<void> {
  await page.locator(`[data-testid="onboarding-step"][data-step="${n}"]`).waitFor(SETTLED);
  await page.getByText(`${n}/7`, { exact: true }).waitFor(SETTLED);
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="onboarding-step"]').length === 1);
  await page.waitForTimeout(700);
}

describe("the onboarding", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("leads a new account from / through the seven steps, writing what each step sets, then to the kanban", async () => {
    const account = await signedInWebAccount(browser, { name: "Onboarding Tester", timezoneId: "America/Los_Angeles" });
    const { page } = account;
    // Settings as an account that never set the behaviour switch has them.
    await control("seed", { userId: account.userId, settings: { timezone: "Europe/Paris" } });
    await page.goto(url("/"));
    await page.waitForURL(/\/onboarding\/?$/, SETTLED);
    await onStep(page, 1);
    await page.getByRole("heading", { name: "Welcome to Quorvel" }).waitFor();
    await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
    await bothThemes(page, "onboarding-step1");

    // A double press moves on by one step only.
    await button(page, "Get started").dblclick();
    await onStep(page, 2);
    await page.waitForTimeout(500);
    assert.equal(await page.getByText("2/7", { exact: true }).count(), 1, "still on step 2");
    // The shortcut hints are the Linux ones.
    await page.getByText("Press Ctrl+K anywhere to create a task instantly, or Ctrl+Shift+K", { exact: false }).waitFor();
    await bothThemes(page, "onboarding-step2");

    await button(page, "Continue").click();
    await onStep(page, 3);
    await bothThemes(page, "onboarding-step3");
    await button(page, "Continue").click();
    await onStep(page, 4);
    // The step starts from "separate", whatever the account holds.
    await page.locator('[role="radio"][aria-checked="true"]', { hasText: "Separate" }).waitFor();
    await page.getByRole("radio", { name: /Evening ritual/ }).click();
    await bothThemes(page, "onboarding-step4");

    // The write comes before step 5; while it runs the step says so and takes no second press.
    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", delayMs: 800 });
    await button(page, "Continue").click();
    await button(page, "Saving...").waitFor({ timeout: 1000 });
    assert.equal(await button(page, "Saving...").isDisabled(), true);
    await onStep(page, 5);
    assert.deepEqual(await account.settingsWrites(), [{ ritualMode: "evening" }]);

    // No connection: only the skip.
    await page.getByText("No calendars connected").waitFor(SETTLED);
    assert.equal(await button(page, "Continue").count(), 0);
    await bothThemes(page, "onboarding-step5");
    await button(page, "Skip this step").click();
    await onStep(page, 6);
    await bothThemes(page, "onboarding-step6");
    await button(page, "Continue").click();
    await onStep(page, 7);

    // Absent, the switch shows on; a change is sent at once.
    const autoMove = page.getByRole("switch", { name: "Auto-move events on completion" });
    assert.equal(await autoMove.getAttribute("aria-checked"), "true");
    await bothThemes(page, "onboarding-step7");
    await autoMove.click();
    assert.deepEqual((await account.settingsWritesReach(2))[1], { autoMoveEventsOnComplete: false });
    await page.waitForFunction(() => !document.querySelector('[role="switch"]')?.hasAttribute("disabled"));

    await button(page, "Get started").click();
    await page.waitForURL(/\/kanban\/?$/, SETTLED);
    assert.deepEqual((await account.settingsWritesReach(3))[2], { hasCompletedOnboarding: true });
    await page.goto(url("/"));
    await page.waitForURL(/\/kanban\/?$/, SETTLED);
    await account.context.close();
  });

  it("a refused ritual mode keeps step 4", async () => {
    const account = await signedInWebAccount(browser, { name: "Onboarding Tester", timezoneId: "America/Los_Angeles" });
    const { page } = account;
    await page.goto(url("/onboarding/"));
    await onStep(page, 1);
    for (const [label, next] of [["Get started", 2], ["Continue", 3], ["Continue", 4]] as const) {
      await button(page, label).click();
      await onStep(page, next);
    }
    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", status: 500, body: "no" });
    await page.getByRole("radio", { name: /Morning ritual/ }).click();
    await button(page, "Continue").click();
    await toast(page, "Failed to update settings").waitFor(SETTLED);
    await button(page, "Continue").and(page.locator(":enabled")).waitFor(SETTLED);
    assert.equal(await page.getByText("4/7", { exact: true }).count(), 1);
    await account.context.close();
  });

  it("the calendar step: Continue with a connection, the consent's return and its refusal open on it", async () => {
    const account = await signedInWebAccount(browser, { name: "Onboarding Tester", timezoneId: "America/Los_Angeles" });
    const { page } = account;
    await control("seed", {
      userId: account.userId,
      calendarConnections: [{ id: `cal-${account.userId}`, name: "Work", provider: "google", calendarId: "work@example.com",
        isActive: true, isExportTarget: true, needsReauth: false }],
    });
    await page.goto(url("/onboarding/?onboarding=true"));
    await onStep(page, 5);
    await page.getByText("Work", { exact: true }).waitFor(SETTLED);
    await button(page, "Continue").waitFor(SETTLED);
    await button(page, "Skip this step").waitFor();
    await button(page, "Continue").click();
    await onStep(page, 6);

    await page.goto(url("/onboarding/?onboarding=false"));
    await onStep(page, 1);

    await page.goto(url("/onboarding/?error=access_denied"));
    await onStep(page, 5);
    await toast(page, "Authentication failed").waitFor(SETTLED);
    assert.match(page.url(), /\/onboarding\/$/, "the refusal is read once");
    await account.context.close();
  });

  it("leaving from step 2 completes the tutorial; a completed account never sees a step", async () => {
    const account = await signedInWebAccount(browser, { name: "Onboarding Tester", timezoneId: "America/Los_Angeles" });
    const { page } = account;
    await page.goto(url("/onboarding/"));
    await onStep(page, 1);
    await button(page, "Get started").click();
    await onStep(page, 2);

    const close = page.getByRole("button", { name: "Fermer l'onboarding" });
    await close.click();
    const dialog = page.getByRole("alertdialog", { name: "Leave the tutorial?" });
    await dialog.waitFor();
    await dialog.getByText("Are you sure you want to leave? You can resume the tutorial later.").waitFor();
    await page.waitForTimeout(300);
    await bothThemes(page, "onboarding-leave");
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.getByText("2/7", { exact: true }).count(), 1);

    await close.click();
    await dialog.getByRole("button", { name: "Leave" }).click();
    await page.waitForURL(/\/kanban\/?$/, SETTLED);
    assert.deepEqual(await account.settingsWritesReach(1), [{ hasCompletedOnboarding: true }]);

    await page.goto(url("/"));
    await page.waitForURL(/\/kanban\/?$/, SETTLED);
    await page.goto(url("/onboarding/"));
    await page.waitForURL(/\/kanban\/?$/, SETTLED);
    assert.equal(await page.locator('[data-testid="onboarding-step"]').count(), 0);
    await account.context.close();
  });

  it("a signed-out visitor is sent to the sign-in page", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url("/onboarding/"));
    await page.waitForURL(/\/login\/?$/, SETTLED);
    await context.close();
  });
});
