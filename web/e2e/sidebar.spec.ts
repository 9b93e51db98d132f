// The dashboard's navigation sidebar, its side-panel rail and the highlight banner in Chromium
// against the real dev-service (web build).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, serviceUrl } from "./support/browser.ts";
import { screenshotBothThemes } from "./support/web-account.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const LOCAL_SETTINGS = "quorvel-user-settings";

async function account(browser: Browser, settings: Record<string, unknown>, name = "Side Tester", zone = "Europe/Paris") {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US", timezoneId: zone });
  const user = await verifiedUser(name);
  await control("seed", { userId: user.id, settings: { hasCompletedOnboarding: true, ...settings } });
  await signInContext(context, user.email, PASSWORD);
  return { context, ...user };
}

async function openDashboard(context: BrowserContext, path = "/kanban/"): Promise<Page> {
  const page = await context.newPage();
  await page.goto(url(path));
  await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
  return page;
}

async function navEntries(page: Page): Promise<[string, string, boolean][]> {
  // Settings are loaded once the rituals match the seeded mode; wait for the network to settle first.
  await page.waitForLoadState("networkidle");
  return page.getByTestId("sidebar").locator("a").evaluateAll((links) =>
    links.map((a) => [a.textContent ?? "", new URL((a as HTMLAnchorElement).href).pathname, a.getAttribute("aria-current") === "page"] as [string, string, boolean]),
  );
}

const storedPanel = (page: Page) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "null")?.rightSidebarActivePanel, LOCAL_SETTINGS);

describe("sidebar", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("lists the routes by ritual mode and calendar view, marks the current one, and names the user", async () => {
    const cases: [string, Record<string, unknown>, string, [string, string, boolean][]][] = [
      ["separate, calendar on", { ritualMode: "separate", calendarViewEnabled: true }, "/daily-planning/", [
        ["Kanban", "/kanban/", false], ["Calendar", "/calendar/", false], ["Backlog", "/backlog/", false],
        ["Daily Planning", "/daily-planning/", true], ["Daily Wrap Up", "/daily-wrapup/", false],
      ]],
      ["morning: one entry, active on planning too", { ritualMode: "morning", calendarViewEnabled: false }, "/daily-planning/", [
        ["Kanban", "/kanban/", false], ["Backlog", "/backlog/", false], ["Morning Ritual", "/daily-wrapup/", true],
      ]],
      ["evening", { ritualMode: "evening", calendarViewEnabled: false }, "/backlog/", [
        ["Kanban", "/kanban/", false], ["Backlog", "/backlog/", true], ["Evening Ritual", "/daily-wrapup/", false],
      ]],
    ];
    for (const [name, settings, path, expected] of cases) {
      const { context } = await account(browser, settings, "Ada Lovelace");
      const page = await openDashboard(context, path);
      const entries = await navEntries(page);
      assert.deepEqual(entries.slice(0, -1), expected, name);
      assert.deepEqual(entries.at(-1), ["Ada Lovelace", "/settings/", false], name);
      await context.close();
    }
  });

  it("collapses to 64 px with tooltips", async () => {
    const { context } = await account(browser, {}, "Grace Hopper");
    const page = await openDashboard(context, "/settings/");
    const sidebar = page.getByTestId("sidebar");
    const settingsLink = sidebar.getByRole("link", { name: "Grace Hopper" });
    await settingsLink.waitFor();
    assert.equal(await settingsLink.getAttribute("aria-current"), "page");
    assert.equal((await sidebar.boundingBox())?.width, 208);
    await screenshotBothThemes(page, "sidebar-expanded");

    await page.getByRole("button", { name: "Collapse sidebar" }).click();
    await page.waitForFunction(() => document.querySelector("[data-testid=sidebar]")?.getBoundingClientRect().width === 64);
    assert.equal(await sidebar.getByText("Rituals").count(), 0);
    assert.equal(await page.getByText("Quorvel.").count(), 0);
    await sidebar.getByRole("link", { name: "Backlog" }).hover();
    await page.getByRole("tooltip").filter({ hasText: "Backlog" }).waitFor();
    // Collapsed, the settings link is called by the user's name.
    assert.equal(await sidebar.getByRole("link", { name: "Grace Hopper" }).count(), 1);
    await screenshotBothThemes(page, "sidebar-collapsed");
    await page.getByRole("button", { name: "Expand sidebar" }).click();
    await page.waitForFunction(() => document.querySelector("[data-testid=sidebar]")?.getBoundingClientRect().width === 208);
    await context.close();
  });
});

describe("right panel rail", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("pressing the open panel closes it, and a reload keeps it closed", async () => {
    const { context } = await account(browser, { calendarViewEnabled: true });
    await context.addInitScript(
      ([key]) => { if (!sessionStorage.getItem("seeded")) { sessionStorage.setItem("seeded", "1"); localStorage.setItem(key, JSON.stringify({ rightSidebarActivePanel: "daily-tasks" })); } },
      [LOCAL_SETTINGS],
    );
    const page = await openDashboard(context);
    const button = page.getByTestId("right-panel-rail").getByRole("button", { name: "Daily tasks" });
    await page.getByTestId("daily-tasks-panel").waitFor();
    assert.equal(await button.getAttribute("aria-pressed"), "true");
    await screenshotBothThemes(page, "rail-daily-tasks");

    // The header follows the shared day: today in the primary colour, another day not.
    const weekday = page.getByTestId("daily-tasks-weekday");
    const today = await weekday.textContent();
    await page.getByRole("button", { name: "Next day" }).click();
    assert.notEqual(await weekday.textContent(), today);
    await page.getByRole("button", { name: "Go to today" }).click();
    assert.equal(await weekday.textContent(), today);

    await button.click();
    await page.getByTestId("right-panel-host").waitFor({ state: "detached" });
    assert.equal(await page.getByTestId("right-panel-handle").count(), 0);
    assert.equal(await storedPanel(page), null);
    await page.reload();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    await page.waitForLoadState("networkidle");
    assert.equal(await page.getByTestId("right-panel-host").count(), 0);
    await button.click();
    await page.getByTestId("daily-tasks-panel").waitFor();
    assert.equal(await storedPanel(page), "daily-tasks");
    await context.close();
  });

  it("without the calendar view offers no daily tasks panel and withdraws a stored one; an unknown-view panel stays stored", async () => {
    const cases: [string, string, string | null][] = [
      ["a stored daily tasks panel is withdrawn", "daily-tasks", null],
      ["a panel this build has no view for keeps its place in storage", "timeline", "timeline"],
    ];
    for (const [name, stored, expected] of cases) {
      const { context } = await account(browser, { calendarViewEnabled: false });
      await context.addInitScript(
        ([key, panel]) => localStorage.setItem(key, JSON.stringify({ rightSidebarActivePanel: panel })),
        [LOCAL_SETTINGS, stored],
      );
      const page = await openDashboard(context);
      await page.waitForLoadState("networkidle");
      await page.waitForFunction(
        ([key, want]) => JSON.parse(localStorage.getItem(key) ?? "{}").rightSidebarActivePanel === want,
        [LOCAL_SETTINGS, expected] as const,
      );
      assert.equal(await page.getByTestId("right-panel-host").count(), 0, name);
      const offered = await page.getByTestId("right-panel-rail").getByRole("button").evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")));
      assert.deepEqual(offered, ["Backlog", "Jira", "Notion"], name);
      assert.equal(await page.getByTestId("sidebar").getByRole("link", { name: "Calendar" }).count(), 0, name);
      // The page takes the whole group.
      const group = (await page.locator("[data-group]").boundingBox())!;
      const box = (await page.getByTestId("page-box").boundingBox())!;
      assert.ok(Math.abs(group.width - box.width) <= 1, `${name}: page ${box.width} of ${group.width}`);
      await context.close();
    }
  });

  it("survives local storage that refuses writes: the panel still opens and closes", async () => {
    const { context } = await account(browser, { calendarViewEnabled: true });
    await context.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key: string, value: string) {
        if (key === "quorvel-user-settings") throw new DOMException("full", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    });
    const page = await openDashboard(context);
    const errors: string[] = [];
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    const button = page.getByTestId("right-panel-rail").getByRole("button", { name: "Daily tasks" });
    await button.click();
    await page.getByTestId("daily-tasks-panel").waitFor();
    await button.click();
    await page.getByTestId("right-panel-host").waitFor({ state: "detached" });
    assert.ok(errors.some((e) => e.includes("Failed to save user settings:")), errors.join("\n"));
    await context.close();
  });
});

describe("highlight banner", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  const task = (id: string, title: string, fields: Record<string, unknown> = {}) => ({
    id, title, description: null, status: "planned", type: "highlight", scheduledDate: null, deadlineType: null,
    deadlineSetAt: null, duration: 30, tagId: null, createdAt: "2025-03-01T09:00:00Z", updatedAt: "2025-03-01T09:00:00Z",
    completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null,
    externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
  });
  const ritual = (date: string, highlightId: string | null) => ({ date, highlightId, timeline: [], notes: null, wrapupCompletedAt: null });

  it("draws the day's highlight once the day is planned, green when done, opens its dialog, and follows midnight", async () => {
    for (const zone of ["Europe/Paris", "America/Los_Angeles"]) {
      const { context, id } = await account(browser, {}, "Banner Tester", zone);
      const p = id.slice(0, 8);
      const local = (day: string) => `${day}T00:00:00${zone === "Europe/Paris" ? "+01:00" : "-08:00"}`;
      await control("seed", {
        userId: id,
        tasks: [
          task(`${p}-h5`, "Write the report", { scheduledDate: local("2025-03-05") }),
          task(`${p}-h6`, "Ship the release", { scheduledDate: local("2025-03-06"), status: "done", completedAt: "2025-03-06T10:00:00Z" }),
        ],
        dailyRituals: [ritual("2025-03-05", `${p}-h5`), ritual("2025-03-06", `${p}-h6`), ritual("2025-03-07", null)],
      });
      const page = await context.newPage();
      // The service's clock is the real one: its roll-over would move these days' open tasks to today.
      await page.route("**/api/tasks/auto-rollover", (route) => route.fulfill({ json: { count: 0, materializedCount: 0 } }));
      await page.clock.install({ time: new Date(local("2025-03-05").replace("T00:00:00", "T23:58:30")) });
      await page.goto(url("/kanban/"));
      await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
      const banner = page.getByTestId("highlight-banner");
      await banner.getByText("Write the report").waitFor();
      assert.equal(await banner.getAttribute("data-status"), "planned");
      assert.equal(await page.getByTestId("top-drag-strip").count(), 0);
      if (zone === "Europe/Paris") await screenshotBothThemes(page, "highlight-banner");

      await banner.getByRole("button").click();
      const dialog = page.getByRole("dialog");
      await dialog.waitFor();
      await page.waitForFunction(() => {
        const dialog = document.querySelector("[role=dialog]");
        const fields = [...(dialog?.querySelectorAll("input, textarea") ?? [])] as HTMLInputElement[];
        return fields.some((f) => f.value === "Write the report") || Boolean(dialog?.textContent?.includes("Write the report"));
      });
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });

      // Past midnight the banner moves to the next day within a minute: a done highlight, drawn green.
      await page.clock.runFor(2 * 60_000);
      await banner.getByText("Ship the release").waitFor();
      assert.equal(await banner.getAttribute("data-status"), "done");
      const background = await banner.locator("> div").evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(background, "rgb(22, 163, 74)", zone);
      if (zone === "Europe/Paris") await screenshotBothThemes(page, "highlight-banner-done");

      // A planned day without a highlight task leaves the bare strip.
      await page.clock.fastForward(24 * 60 * 60_000);
      await page.getByTestId("top-drag-strip").waitFor();
      assert.equal(await banner.count(), 0);
      assert.equal((await page.getByTestId("top-drag-strip").boundingBox())?.height, 8);
      await context.close();
    }
  });
});
