// The calendars settings page in Chromium against the real dev-service: the connection cards and their
// writes, the web build's Google consent round trip into the setup dialog, Sync Now with expired
// authorisations, and in the simulated desktop shell the connect flow through the default browser.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { clearToasts, signedInWebUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { openDesktop, type DesktopFrame } from "./support/desktop.ts";
import { startWithRightPanel } from "./support/right-panel.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const SETTLED = { timeout: 10_000 };

interface Connection {
  id: string;
  name: string;
  provider?: string;
  calendarId?: string;
  isActive?: boolean;
  isExportTarget?: boolean;
  needsReauth?: boolean;
}

interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  body: string;
  status: number;
  headers: Record<string, string>;
}

const connection = (c: Connection) => ({
  provider: "google", calendarId: `${c.id}@group.calendar.google.com`, isActive: true, isExportTarget: false,
  needsReauth: false, ...c,
});

const seedConnections = (userId: string, connections: Connection[]) =>
  control("seed", { userId, calendarConnections: connections.map(connection) });

const fault = (userId: string, rule: Record<string, unknown>) => control("fault", { userId, ...rule });

/** Waits for a condition of the test's side (the shell's calls, the request log), checking every 50 ms for up to 5 s. */
async function until(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 5000;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** The requests one account sent to a path, oldest first. */
async function requestsTo(path: string, isMine: (entry: LoggedRequest) => boolean): Promise<LoggedRequest[]> {
  const log = await control<LoggedRequest[]>("requests");
  return log.filter((entry) => entry.path === path && isMine(entry));
}

const card = (page: Page, name: string) => page.getByTestId("calendar-connection").filter({ has: page.getByText(name, { exact: true }) });
const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });

/** Waits until a card's status line reads exactly `text`. */
const statusOf = (cardLocator: ReturnType<typeof card>, text: string) =>
  cardLocator.getByTestId("connection-status").filter({ hasText: new RegExp(`^${text}$`) }).waitFor(SETTLED);

/** The service's whole store (the control API's read). */
async function serviceData<T>(): Promise<T> {
  const res = await fetch(`${serviceUrl()}/__test/data`);
  return (await res.json()) as T;
}

async function openCalendarsPage(page: Page): Promise<void> {
  await page.goto(url("/settings/calendars/"));
  await page.getByRole("heading", { name: "Calendriers" }).waitFor(SETTLED);
}

describe("web build: /settings/calendars", () => {
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let userId: string;
  let sessionCookie: string;
  const mine = (entry: LoggedRequest) => (entry.headers.cookie ?? "").includes(sessionCookie);

  before(async () => {
    browser = await launchBrowser();
    context = await openContext(browser);
    // The page's own syncs alone: a side panel's timeline would sync too, and open its expired-calendar dialog.
    await startWithRightPanel(context);
    page = await context.newPage();
    ({ id: userId, sessionCookie } = await signedInWebUser(page, "Calendar Owner"));
  });
  after(async () => {
    await context.close();
    await browser.close();
  });

  it("shows each connection's state; Active, Export and Remove write, wait for their answer and read again", async () => {
    await seedConnections(userId, [
      { id: "work", name: "Work", isExportTarget: true },
      { id: "family", name: "Family", isActive: false },
      { id: "team", name: "Team", needsReauth: true },
    ]);
    await openCalendarsPage(page);
    await page.getByText("Connected calendars").waitFor(SETTLED);

    const work = card(page, "Work");
    const family = card(page, "Family");
    const team = card(page, "Team");
    await statusOf(work, "Active • Export");
    assert.equal(await work.getByRole("button", { name: "Export" }).isDisabled(), true, "the export target's button is off");
    await statusOf(family, "Inactive");
    await statusOf(team, "Disconnected — needs re-authentication");
    assert.deepEqual(await team.getByRole("button").allInnerTexts(), ["Reconnect", ""], "only Reconnect and remove");
    await page.getByText("Active calendars").waitFor();
    await screenshot(page, "calendars-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await screenshot(page, "calendars-dark");
    await page.emulateMedia({ colorScheme: "light" });

    // A slow answer: the card's buttons wait for it, and the list changes only once it is read again.
    await fault(userId, { method: "PATCH", path: "/api/calendar-connections", delayMs: 800 });
    await family.getByRole("button", { name: "Inactive" }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid="calendar-connection"][aria-busy="true"]') !== null);
    assert.equal(await family.getByRole("button", { name: "Export" }).isDisabled(), true);
    assert.equal(await family.getByRole("button", { name: "Remove calendar" }).isDisabled(), true);
    await toast(page, "Calendar enabled").waitFor(SETTLED);
    await statusOf(family, "Active");

    await family.getByRole("button", { name: "Export" }).click();
    await toast(page, "Export calendar updated").waitFor(SETTLED);
    await statusOf(family, "Active • Export");
    await statusOf(work, "Active");
    const patches = (await requestsTo("/api/calendar-connections", mine)).filter((r) => r.method === "PATCH");
    assert.deepEqual(patches.map((r) => JSON.parse(r.body)), [{ id: "family", isActive: true }, { id: "family", isExportTarget: true }]);

    await fault(userId, { method: "PATCH", path: "/api/calendar-connections", status: 500, body: { error: "down" } });
    await work.getByRole("button", { name: "Active" }).click();
    await toast(page, "Failed to update").waitFor(SETTLED);
    await statusOf(work, "Active");

    // Remove asks first: "no" sends nothing, "yes" deletes.
    page.once("dialog", (dialog) => {
      assert.equal(dialog.message(), "Are you sure you want to remove this connection?");
      void dialog.dismiss();
    });
    await team.getByRole("button", { name: "Remove calendar" }).click();
    page.once("dialog", (dialog) => void dialog.accept());
    await team.getByRole("button", { name: "Remove calendar" }).click();
    await toast(page, "Calendar removed").waitFor(SETTLED);
    await team.waitFor({ state: "detached" });
    const deletes = (await requestsTo("/api/calendar-connections", mine)).filter((r) => r.method === "DELETE");
    assert.deepEqual(deletes.map((r) => r.query), ["?id=team"]);
  });

  it("Sync Now names every expired calendar in one dialog, toasts a clean sync's counts, and says when it fails", async () => {
    await seedConnections(userId, [
      { id: "work", name: "Work" },
      { id: "family", name: "Family", needsReauth: true },
      { id: "team", name: "Team", needsReauth: true },
    ]);
    await page.getByRole("button", { name: "Sync Now" }).click();
    const dialog = page.getByRole("dialog", { name: "Calendrier déconnecté" });
    await dialog.waitFor(SETTLED);
    assert.equal(
      (await dialog.getByText("La connexion à Google Calendar a expiré pour").innerText()).replace(/\s+/g, " "),
      "La connexion à Google Calendar a expiré pour Family, Team. Reconnectez-vous pour reprendre la synchronisation.",
    );
    await screenshot(page, "calendars-disconnected-dialog");
    assert.equal(await toast(page, "Synchronization complete").count(), 0);
    await dialog.getByRole("button", { name: "Plus tard" }).click();
    await dialog.waitFor({ state: "detached" });
    // The list was read again: the expired calendars now offer Reconnect.
    await card(page, "Family").getByRole("button", { name: "Reconnect" }).waitFor(SETTLED);
    const syncs = await requestsTo("/api/calendar-sync", mine);
    assert.deepEqual(syncs.map((r) => JSON.parse(r.body)), [{}], "an empty object: the service chooses the range");

    await seedConnections(userId, [{ id: "work", name: "Work" }, { id: "home", name: "Home" }, { id: "off", name: "Off", isActive: false }]);
    await page.getByRole("button", { name: "Sync Now" }).click();
    await toast(page, "Synchronization complete").filter({ hasText: "2/2 calendar(s) synced" }).waitFor(SETTLED);
    await card(page, "Home").waitFor();

    await fault(userId, { method: "POST", path: "/api/calendar-sync", status: 500, body: { error: "down" }, delayMs: 500 });
    await page.getByRole("button", { name: "Sync Now" }).click();
    await page.getByRole("button", { name: "Syncing..." }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Syncing..." }).isDisabled(), true);
    await toast(page, "Synchronization failed").waitFor(SETTLED);
    await page.getByRole("button", { name: "Sync Now" }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Sync Now" }).isEnabled(), true, "released after a failure");
  });

  it("runs the Google consent round trip into the setup dialog, saving in order; a reload opens nothing", async () => {
    await seedConnections(userId, []);
    await page.reload();
    await page.getByText("No calendars connected").waitFor(SETTLED);
    assert.equal(await page.getByRole("button", { name: "Sync Now" }).isDisabled(), true, "nothing to sync");

    await page.getByRole("button", { name: "Connect Google Calendar" }).click();
    await page.waitForURL(/\/api\/auth\/google-calendar\/consent\?state=/);
    await page.getByRole("button", { name: "Allow" }).click();
    const dialog = page.getByRole("dialog", { name: "Google Calendar Setup" });
    await dialog.waitFor(SETTLED);
    assert.equal(new URL(page.url()).search, "", "the address lost the consent's parameters");
    assert.match(new URL(page.url()).pathname, /^\/settings\/calendars\/?$/);
    const [email, work, family] = await dialog.getByRole("checkbox").allInnerTexts();
    assert.match(email, /@frame\.test/);
    assert.match(work, /^Work/);
    assert.match(family, /^Family/);
    await screenshot(page, "calendars-setup-step-1");

    // The account's own calendar came in active: leaving it out turns it off.
    await dialog.getByRole("checkbox", { name: /Family/ }).click();
    await dialog.getByRole("checkbox", { name: /Work/ }).click();
    await dialog.getByRole("button", { name: "Next" }).click();
    await dialog.getByRole("radio", { name: /Family/ }).click();
    await screenshot(page, "calendars-setup-step-2");

    // A refused write stops the setup, keeps the dialog with its choices, and reads the list again.
    await fault(userId, { method: "PATCH", path: "/api/calendar-connections", status: 500, body: { error: "down" } });
    await dialog.getByRole("button", { name: "Complete Setup" }).click();
    await dialog.getByRole("alert").filter({ hasText: "Failed to save calendar settings. Please try again." }).waitFor(SETTLED);
    const sinceFailure = async () => {
      const log = (await control<LoggedRequest[]>("requests")).filter(mine);
      const failed = log.findLastIndex((r) => r.method === "PATCH" && r.status === 500);
      return log.slice(failed + 1).map((r) => `${r.method} ${r.path}`);
    };
    await until(async () => (await sinceFailure()).length > 0, "the read after the failure");
    assert.deepEqual(await sinceFailure(), ["GET /api/calendar-connections"], "no further write, one read");
    // A user's retry comes after reading the error, past the double-click interval of the first press.
    await page.waitForTimeout(600);
    await dialog.getByRole("button", { name: "Complete Setup" }).click();
    await toast(page, "Calendar setup complete").filter({ hasText: "2 calendar(s) configured" }).waitFor(SETTLED);
    await dialog.waitFor({ state: "detached" });
    await statusOf(card(page, "Family"), "Active • Export");

    const patches = (await requestsTo("/api/calendar-connections", mine)).filter((r) => r.method === "PATCH").slice(-4);
    const connections = await serviceData<{ calendarConnections: { id: string; name: string; userId: string }[] }>()
      .then((data) => data.calendarConnections.filter((c) => c.userId === userId));
    const idOf = (name: string | RegExp) => connections.find((c) => (typeof name === "string" ? c.name === name : name.test(c.name)))?.id;
    assert.deepEqual(patches.map((r) => JSON.parse(r.body)), [
      { id: idOf(/@frame\.test/), isActive: false },
      { id: idOf("Work"), isActive: true },
      { id: idOf("Family"), isActive: true },
      { id: idOf("Family"), isExportTarget: true },
    ]);
    const starts = await requestsTo("/api/auth/google-calendar", mine);
    assert.equal(new URLSearchParams(starts.at(-1)?.query).get("callbackUrl"), "/settings/calendars");

    // A failed read says so and retries; the consumed parameters do not come back with the reload.
    await fault(userId, { method: "GET", path: "/api/calendar-connections", status: 500, body: { error: "down" }, times: 2 });
    await page.reload();
    await page.getByText("Your calendars could not be loaded.").waitFor(SETTLED);
    assert.equal(await page.getByRole("button", { name: "Sync Now" }).isDisabled(), true);
    await page.getByRole("button", { name: "Retry" }).click();
    await card(page, "Family").waitFor(SETTLED);
    assert.equal(await dialog.count(), 0, "no setup dialog after a reload");
  });

  it("says that a refused consent failed, once, and opens no setup", async () => {
    await page.getByRole("button", { name: "Connect Google Calendar" }).click();
    await page.waitForURL(/\/api\/auth\/google-calendar\/consent\?state=/);
    await page.getByRole("button", { name: "Deny" }).click();
    await toast(page, "Authentication failed").filter({ hasText: "access_denied" }).waitFor(SETTLED);
    assert.equal(new URL(page.url()).search, "");
    assert.equal(await page.getByRole("dialog").count(), 0);
  });
});

describe("desktop build: connecting through the default browser", () => {
  let browser: Browser;
  let desktop: DesktopFrame;
  let main: Page;
  const opened: string[] = [];
  const mine = (entry: LoggedRequest) => entry.headers.authorization === `Bearer ${desktop.token}`;

  before(async () => {
    browser = await launchBrowser();
    desktop = await openDesktop(browser, {
      paths: { main: "/settings/calendars/" },
      setup: (context) => startWithRightPanel(context),
      beforeLoad: (id) => seedConnections(id, [{ id: "work", name: "Work" }, { id: "team", name: "Team", needsReauth: true }]),
    });
    desktop.shell.handle("plugin:shell|open", (args) => {
      opened.push(String(args.path));
      return null;
    });
    main = desktop.page("main");
    await card(main, "Work").waitFor(SETTLED);
  });
  after(async () => {
    await desktop.shell.close();
    await browser.close();
  });

  it("opens the consent page's address in the default browser and says so; the button is free again", async () => {
    await fault(desktop.userId, { method: "GET", path: "/api/auth/google-calendar", delayMs: 600 });
    await main.getByRole("button", { name: "Connect Google Calendar" }).click();
    const busy = main.getByRole("button", { name: "Connecting..." });
    await busy.waitFor();
    assert.equal(await busy.isDisabled(), true);
    await toast(main, "Browser opened").filter({ hasText: "Complete the authentication in your browser, then come back here." })
      .waitFor(SETTLED);
    await main.getByRole("button", { name: "Connect Google Calendar" }).waitFor();
    assert.equal(opened.length, 1);
    assert.match(opened[0], /^http:\/\/[^/]+\/api\/auth\/google-calendar\/consent\?state=[\w-]{20,}$/);
    const starts = await requestsTo("/api/auth/google-calendar", mine);
    assert.equal(new URLSearchParams(starts.at(-1)?.query).get("callbackUrl"), "/settings/calendars");

    // The card's Reconnect runs the same routine with the list's route.
    await card(main, "Team").getByRole("button", { name: "Reconnect" }).click();
    await until(() => opened.length === 2, "the second browser opening");
  });

  it("refuses an answer without an http address, or a browser that does not open, with one error toast each", async () => {
    const cases: [string, () => Promise<unknown>][] = [
      ["a file address", () => fault(desktop.userId, { method: "GET", path: "/api/auth/google-calendar", status: 200, body: { authUrl: "file:///x" } })],
      ["no address at all", () => fault(desktop.userId, { method: "GET", path: "/api/auth/google-calendar", status: 200, body: {} })],
      ["a refused request", () => fault(desktop.userId, { method: "GET", path: "/api/auth/google-calendar", status: 500, body: { error: "down" } })],
      ["a browser that cannot be opened", async () => desktop.shell.handle("plugin:shell|open", () => { throw new Error("no browser"); })],
    ];
    for (const [name, arrange] of cases) {
      await clearToasts(main);
      const before = opened.length;
      await arrange();
      await main.getByRole("button", { name: "Connect Google Calendar" }).click();
      await toast(main, "Failed to connect to Google Calendar").waitFor(SETTLED);
      assert.equal(opened.length, before, `${name}: nothing reached the browser`);
      assert.equal(await toast(main, "Browser opened").count(), 0, name);
      await main.getByRole("button", { name: "Connect Google Calendar" }).waitFor();
    }
    assert.equal(desktop.shell.callsOf("plugin:shell|open").some((c) => String(c.args.path).startsWith("file:")), false);
  });

  it("reconnects from the disconnected dialog without a toast, keeping the dialog open", async () => {
    desktop.shell.handle("plugin:shell|open", (args) => {
      opened.push(String(args.path));
      return null;
    });
    await clearToasts(main);
    await main.getByRole("button", { name: "Sync Now" }).click();
    const dialog = main.getByRole("dialog", { name: "Calendrier déconnecté" });
    await dialog.getByText("Team", { exact: true }).waitFor(SETTLED);
    const before = opened.length;
    await dialog.getByRole("button", { name: "Reconnect Google Calendar" }).click();
    await until(() => opened.length > before, "the browser opening");
    assert.match(opened.at(-1) ?? "", /\/api\/auth\/google-calendar\/consent\?state=/);
    assert.equal(await dialog.isVisible(), true);
    assert.equal(await toast(main, "Browser opened").count(), 0);
  });
});
