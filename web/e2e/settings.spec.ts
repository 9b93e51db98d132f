// The settings pages in Chromium against the dev-service: what absent fields show, the one-field writes and
// their roll-back, the time-zone list, the ritual cards, the theme, the index's rows, and the profile's
// account kind for an e-mail and a Google account.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Locator, Page } from "playwright-core";
import { googleOnlyUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl, settled } from "./support/browser.ts";
import { openDesktop } from "./support/desktop.ts";
import { screenshotBothThemes as bothThemes, signedInWebAccount, type LoggedRequest } from "./support/web-account.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const SETTLED = { timeout: 10_000 };

const seedSettings = (userId: string, settings: Record<string, unknown>) => control("seed", { userId, settings });
const fault = (userId: string, rule: Record<string, unknown>) => control("fault", { userId, ...rule });

async function open(page: Page, path: string, heading: string): Promise<void> {
  await page.goto(url(path));
  await page.getByRole("heading", { name: heading, exact: true }).waitFor(SETTLED);
}

const switchOf = (page: Page, title: string) => page.getByRole("switch", { name: title, exact: true });
const checked = async (control: Locator) => (await control.getAttribute("aria-checked")) === "true";
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });

describe("the settings pages", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("behavior: absent fields show their defaults, each change sends its field alone, a refusal puts it back", async () => {
    const account = await signedInWebAccount(browser);
    const { page } = account;
    await seedSettings(account.userId, {});
    await open(page, "/settings/behavior/", "Behavior");
    await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "Paris (CET)" }).waitFor(SETTLED);

    const expected: [string, boolean][] = [
      ["Auto-move events on completion", true],
      ["Calendar view", true],
      ["Export personal events as private", false],
      ["Log focus sessions to calendar", true],
      ["Export focus events to external calendar", false],
    ];
    for (const [title, on] of expected) assert.equal(await checked(switchOf(page, title)), on, title);
    await bothThemes(page, "settings-behavior");

    await switchOf(page, "Export personal events as private").click();
    assert.deepEqual(await account.settingsWritesReach(1), [{ exportPersonalEventsAsPrivate: true }]);
    await toast(page, "Settings updated").waitFor(SETTLED);

    // With logging off the export cannot be changed, and keeps showing its own value.
    await seedSettings(account.userId, { focusCalendarExportEnabled: true });
    await page.reload();
    const exportFocus = switchOf(page, "Export focus events to external calendar");
    await page.waitForFunction(() => document.querySelector('[role="switch"][aria-checked="true"]') !== null);
    await switchOf(page, "Log focus sessions to calendar").click();
    assert.deepEqual((await account.settingsWritesReach(2))[1], { focusCalendarLogEnabled: false });
    await page.waitForFunction(() => {
      const label = [...document.querySelectorAll("label")].find((l) => l.textContent === "Export focus events to external calendar");
      const control = label && document.getElementById(label.htmlFor);
      return control?.hasAttribute("disabled") && control.getAttribute("aria-checked") === "true";
    }, null, SETTLED);
    assert.equal(await checked(exportFocus), true);

    // A refused write: the switch goes back and says why.
    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", status: 500, body: "boom" });
    const calendarView = switchOf(page, "Calendar view");
    await calendarView.click();
    await toast(page, "Failed to update settings").waitFor(SETTLED);
    await page.waitForFunction(() => {
      const label = [...document.querySelectorAll("label")].find((l) => l.textContent === "Calendar view");
      const control = label && document.getElementById(label.htmlFor);
      return control?.getAttribute("aria-checked") === "true" && !control.hasAttribute("disabled");
    }, null, SETTLED);

    // The zone: one field, and the select follows.
    await page.getByRole("combobox", { name: "Timezone" }).click();
    await page.getByRole("option", { name: "Tokyo (JST)" }).click();
    const patches = await account.settingsWritesReach(4);
    assert.deepEqual(patches[3], { timezone: "Asia/Tokyo" });
    await page.getByRole("combobox", { name: "Timezone" }).filter({ hasText: "Tokyo (JST)" }).waitFor(SETTLED);
    await account.context.close();
  });

  it("the time-zone list puts the browser's zone first and names a stored zone it does not offer", async () => {
    const account = await signedInWebAccount(browser, { name: "Zone Tester", timezoneId: "Europe/Lisbon" });
    const { page } = account;
    await seedSettings(account.userId, { timezone: "Africa/Nairobi" });
    await open(page, "/settings/behavior/", "Behavior");
    const select = page.getByRole("combobox", { name: "Timezone" });
    await select.filter({ hasText: "Africa/Nairobi" }).waitFor(SETTLED);
    await select.click();
    const options = await page.getByRole("option").allInnerTexts();
    assert.deepEqual(options.slice(0, 3), ["Europe/Lisbon (Browser)", "Africa/Nairobi", "Paris (CET)"]);
    assert.equal(options.length, 32);
    await page.keyboard.press("Escape");

    // A machine in a zone of the table adds nothing.
    const paris = await signedInWebAccount(browser, { name: "Paris Tester" });
    await open(paris.page, "/settings/behavior/", "Behavior");
    await paris.page.getByRole("combobox", { name: "Timezone" }).click();
    const parisOptions = await paris.page.getByRole("option").allInnerTexts();
    assert.equal(parisOptions[0], "Paris (CET)");
    assert.equal(parisOptions.length, 30);
    await paris.context.close();
    await account.context.close();
  });

  it("daily rituals: no card without a mode; a card sends its mode and is then the selected one", async () => {
    const account = await signedInWebAccount(browser);
    const { page } = account;
    await seedSettings(account.userId, { timezone: "Europe/Paris" });
    await open(page, "/settings/daily-rituals/", "Daily Rituals");
    const cards = page.getByRole("radio");
    await page.getByRole("radio", { name: /Evening ritual/ }).and(page.locator(":enabled")).waitFor(SETTLED);
    assert.equal(await cards.count(), 3);
    for (const card of await cards.all()) assert.equal(await checked(card), false);
    await page.waitForFunction(() => [...document.images].every((image) => image.complete && image.naturalWidth > 0));
    await bothThemes(page, "settings-daily-rituals");

    await page.getByRole("radio", { name: /Evening ritual/ }).click();
    assert.deepEqual(await account.settingsWritesReach(1), [{ ritualMode: "evening" }]);
    await page.locator('[role="radio"][aria-checked="true"]', { hasText: "Evening ritual" }).waitFor(SETTLED);
    await account.context.close();
  });

  it("appearance: a theme applies before the service answers, and a refusal brings the stored one back", async () => {
    const account = await signedInWebAccount(browser);
    const { page } = account;
    await seedSettings(account.userId, { themeMode: "light" });
    await open(page, "/settings/appearance/", "Appearance");
    await page.locator('[role="radio"][aria-checked="true"]', { hasText: "Light" }).and(page.locator(":enabled")).waitFor(SETTLED);
    await screenshot(page, "settings-appearance-light");

    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", delayMs: 1500 });
    await page.getByRole("radio", { name: /Dark/ }).click();
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"), null, { timeout: 1000 });
    assert.equal(await page.evaluate(() => localStorage.getItem("quorvel-theme")), "dark");
    assert.equal(await page.getByRole("radio", { name: /Light/ }).isDisabled(), true, "busy until the service answers");
    assert.equal(await toast(page, "Settings updated").count(), 0);
    await toast(page, "Settings updated").waitFor(SETTLED);
    await page.locator('[role="radio"][aria-checked="true"]', { hasText: "Dark" }).and(page.locator(":enabled")).waitFor(SETTLED);
    await settled(page);
    await screenshot(page, "settings-appearance-dark");

    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", status: 500, body: "no" });
    await page.getByRole("radio", { name: /Light/ }).click();
    await toast(page, "Failed to update settings").waitFor(SETTLED);
    await page.locator('[role="radio"][aria-checked="true"]', { hasText: "Dark" }).waitFor(SETTLED);
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"), null, SETTLED);
    assert.deepEqual(await account.settingsWrites(), [{ themeMode: "dark" }, { themeMode: "light" }]);
    await account.context.close();
  });

  it("the index: its rows lead to their pages; Restart tutorial waits for the service, then opens the tutorial", async () => {
    const account = await signedInWebAccount(browser, { name: "ada" });
    const { page } = account;
    await seedSettings(account.userId, { hasCompletedOnboarding: true });
    await open(page, "/settings/", "Settings");
    const accountRow = page.getByRole("button").filter({ hasText: account.email });
    await accountRow.getByTestId("user-initials").filter({ hasText: /^a$/ }).waitFor(SETTLED);
    for (const title of ["Calendars", "Integrations", "Tags", "Daily Rituals", "Behavior", "Appearance", "Keyboard Shortcuts"]) {
      await page.getByRole("button", { name: new RegExp(`^${title}`) }).waitFor();
    }
    await bothThemes(page, "settings-index");

    await page.getByRole("button", { name: /^Daily Rituals/ }).click();
    await page.waitForURL(url("/settings/daily-rituals/"));
    await page.getByRole("button", { name: "Back to settings" }).click();
    await page.waitForURL(url("/settings/"));

    // Refused: the page stays, and says so.
    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", status: 500, body: "no" });
    await page.getByRole("button", { name: /^Restart tutorial/ }).click();
    await toast(page, "Failed to update settings").waitFor(SETTLED);
    assert.equal(page.url(), url("/settings/"));

    // Slow: the row is busy while it waits, and the tutorial opens only once the service has answered.
    await fault(account.userId, { method: "PATCH", path: "/api/user/settings", delayMs: 800 });
    const restart = page.getByRole("button", { name: /^Restart tutorial/ });
    await restart.click();
    assert.equal(await restart.isDisabled(), true);
    assert.equal(page.url(), url("/settings/"));
    await page.waitForURL(/\/onboarding\/?$/, SETTLED);
    assert.deepEqual(await account.settingsWrites(), [{ hasCompletedOnboarding: false }, { hasCompletedOnboarding: false }]);
    await account.context.close();
  });

  it("log out signs the web session out and lands on the sign-in page", async () => {
    const account = await signedInWebAccount(browser);
    await open(account.page, "/settings/", "Settings");
    await account.page.getByRole("button", { name: "Log out" }).click();
    await account.page.waitForURL(/\/login\/?$/, SETTLED);
    const session = await account.context.request.get(url("/api/auth/session"));
    assert.deepEqual(await session.json(), {});
    await account.context.close();
  });

  it("profile: an e-mail account, its card gone when the profile cannot be read", async () => {
    const account = await signedInWebAccount(browser, { name: "Ada Lovelace" });
    const { page } = account;
    await open(page, "/settings/profile/", "Profil");
    await page.getByText("Compte email", { exact: true }).waitFor(SETTLED);
    await page.getByText("Votre compte a été créé avec une adresse email et un mot de passe.").waitFor();
    assert.equal(await page.getByLabel("Nom complet").inputValue(), "Ada Lovelace");
    assert.equal(await page.getByLabel("Email").inputValue(), account.email);
    assert.equal(await page.getByTestId("user-initials").innerText(), "AL");
    await bothThemes(page, "settings-profile");

    await fault(account.userId, { method: "GET", path: "/api/user/profile", status: 500, body: "down" });
    await page.reload();
    await page.getByRole("heading", { name: "Profil", exact: true }).waitFor(SETTLED);
    await page.waitForFunction(() => document.querySelector('[role="status"]') === null);
    await page.waitForTimeout(300);
    assert.equal(await page.getByTestId("account-kind").count(), 0);
    assert.equal(await page.getByLabel("Nom complet").inputValue(), "Ada Lovelace", "name and address still from the session");
    await account.context.close();
  });

  it("profile: a Google account in the desktop build, asked with its bearer token", async () => {
    const email = await googleOnlyUser();
    const data = await (await fetch(url("/__test/data"))).json() as { users: { id: string; email: string }[] };
    const user = data.users.find((u) => u.email === email);
    assert.ok(user);
    const desktop = await openDesktop(browser, { userId: user.id, paths: { main: "/settings/profile/" } });
    const page = desktop.page("main");
    await page.getByText("Compte Google", { exact: true }).waitFor(SETTLED);
    await page.getByText("Les données de votre profil proviennent de votre compte Google et ne peuvent pas être modifiées ici.").waitFor();
    const asked = (await control<LoggedRequest[]>("requests")).filter((entry) => entry.path === "/api/user/profile"
      && entry.headers.authorization === `Bearer ${desktop.token}`);
    assert.equal(asked.length, 1);
    await desktop.shell.close();
  });
});
