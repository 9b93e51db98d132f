// The dashboard's navigation sidebar, its side-panel rail and the highlight banner in Chromium
// against the real dev-service (web build).
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { screenshotBothThemes, type LoggedRequest } from "./support/web-account.ts";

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

  // A fixed morning in Paris, so that the seeded day is today whatever the real date.
  const MORNING = "2025-03-05T08:30:00+01:00";
  const TODAY = { startDate: "2025-03-04T23:00:00.000Z", endDate: "2025-03-05T22:59:59.999Z" };
  const calendarEvent = (id: string, title: string, start: string, end: string) => ({
    id, title, description: null, startTime: new Date(start).toISOString(), endTime: new Date(end).toISOString(), isAllDay: false,
    taskId: null, externalId: null, externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false, isCompleted: false,
  });

  /** A new account (nothing stored in the browser) with events on the day before, the day and the day after, at MORNING. */
  async function accountWithEvents(settings: Record<string, unknown>) {
    const { context, id } = await account(browser, settings, "Timeline Tester");
    const p = id.slice(0, 8);
    await control("seed", {
      userId: id,
      calendarEvents: [
        calendarEvent(`${p}-retro`, "Yesterday's retro", "2025-03-04T16:00:00+01:00", "2025-03-04T17:00:00+01:00"),
        calendarEvent(`${p}-standup`, "Standup", "2025-03-05T09:00:00+01:00", "2025-03-05T09:30:00+01:00"),
        calendarEvent(`${p}-review`, "Design review", "2025-03-05T14:00:00+01:00", "2025-03-05T15:00:00+01:00"),
        calendarEvent(`${p}-call`, "Tomorrow's call", "2025-03-06T09:00:00+01:00", "2025-03-06T10:00:00+01:00"),
      ],
    });
    const session = (await context.cookies()).find((c) => c.name === "quorvel.session-token");
    assert.ok(session, "signed in");
    const syncs = async () =>
      (await control<LoggedRequest[]>("requests"))
        .filter((r) => r.method === "POST" && r.path === "/api/calendar-sync" && (r.headers.cookie ?? "").includes(session.value))
        .map((r) => JSON.parse(r.body) as unknown);
    const page = await context.newPage();
    await page.clock.install({ time: new Date(MORNING) });
    return { context, page, syncs };
  }

  const columnDays = (area: Locator) =>
    area.locator(".fc-timegrid-col[data-date]").evaluateAll((cols) => cols.map((col) => (col as HTMLElement).dataset.date));
  const entryTitles = async (area: Locator) =>
    (await area.locator("[data-testid=timeline-entry] .timeline-entry__text").allInnerTexts()).sort();

  it("opens a new account on the Timeline panel: today's events, one day, its header; its button closes it for good; the planning opens it", async () => {
    const { context, page, syncs } = await accountWithEvents({});
    await page.goto(url("/kanban/"));
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    const host = page.getByTestId("right-panel-host");
    const button = page.getByTestId("right-panel-rail").getByRole("button", { name: "Timeline" });
    await host.locator("[data-testid=timeline-entry]").first().waitFor({ timeout: 15_000 });
    assert.equal(await host.getAttribute("data-panel"), "timeline");
    assert.equal(await button.getAttribute("aria-pressed"), "true");
    assert.equal(await storedPanel(page), undefined, "nothing stored: the default");
    assert.deepEqual(await columnDays(host), ["2025-03-05"]);
    assert.deepEqual(await entryTitles(host), ["Design review", "Standup"]);
    // Its own header: the day between the day buttons, in the primary colour for today.
    const day = host.getByRole("button", { name: "Previous day" }).locator("xpath=following-sibling::div[1]");
    assert.equal(await day.innerText(), "Wed\n5");
    assert.match((await day.getAttribute("class")) ?? "", /\btext-primary\b/);
    assert.equal(await host.getByRole("button", { name: "Next day" }).count(), 1);
    await page.waitForLoadState("networkidle");
    assert.deepEqual(await syncs(), [TODAY], "one sync, for the shown day");
    await screenshotBothThemes(page, "rail-timeline");

    await button.click();
    await host.waitFor({ state: "detached" });
    assert.equal(await page.getByTestId("right-panel-handle").count(), 0);
    assert.equal(await storedPanel(page), null);
    await page.reload();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    await page.getByTestId("kanban").waitFor();
    await page.waitForLoadState("networkidle");
    assert.equal(await host.count(), 0);
    assert.equal(await button.getAttribute("aria-pressed"), "false");
    assert.equal((await syncs()).length, 1, "no timeline, no sync");

    // The daily planning puts the timeline back, on the planned day.
    await page.getByTestId("sidebar").getByRole("link", { name: "Daily Planning" }).click();
    await host.locator("[data-testid=timeline-entry]").first().waitFor();
    assert.equal(await host.getAttribute("data-panel"), "timeline");
    assert.deepEqual(await entryTitles(host), ["Design review", "Standup"]);
    assert.equal(await storedPanel(page), "timeline");
    await context.close();
  });

  it("on /calendar draws the panel's one-day timeline beside the page's, each syncing its own range, and they move together", async () => {
    const { context, page, syncs } = await accountWithEvents({ calendarViewEnabled: true, calendarDaysVisible: 3 });
    await page.goto(url("/calendar/"));
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    const host = page.getByTestId("right-panel-host");
    const calendar = page.getByTestId("page-box");
    await host.locator("[data-testid=timeline-entry]").first().waitFor({ timeout: 15_000 });
    await calendar.locator("[data-testid=timeline-entry]").first().waitFor();
    assert.deepEqual(await columnDays(calendar), ["2025-03-05", "2025-03-06", "2025-03-07"]);
    assert.deepEqual(await columnDays(host), ["2025-03-05"]);
    assert.deepEqual(await entryTitles(calendar), ["Design review", "Standup", "Tomorrow's call"]);
    assert.deepEqual(await entryTitles(host), ["Design review", "Standup"]);
    await page.waitForLoadState("networkidle");
    const bySpan = (list: unknown[]) => [...list].sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b)));
    assert.deepEqual(bySpan(await syncs()), [TODAY, { startDate: TODAY.startDate, endDate: "2025-03-07T22:59:59.999Z" }]);
    await screenshot(page, "rail-timeline-on-calendar");

    // The panel's next day is the shared day: the page's grid starts there too.
    await host.getByRole("button", { name: "Next day" }).click();
    await host.locator("[data-testid=timeline-entry]", { hasText: "Tomorrow's call" }).waitFor();
    assert.deepEqual(await columnDays(host), ["2025-03-06"]);
    await page.waitForFunction(() =>
      document.querySelector("[data-testid=page-box] .fc-timegrid-col[data-date]")?.getAttribute("data-date") === "2025-03-06");
    assert.deepEqual(await columnDays(calendar), ["2025-03-06", "2025-03-07", "2025-03-08"]);
    await context.close();
  });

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

  it("without the calendar view offers no daily tasks panel and withdraws a stored one; the timeline stays offered", async () => {
    const cases: [string, string, string | null][] = [
      ["a stored daily tasks panel is withdrawn", "daily-tasks", null],
      ["a stored timeline stays open", "timeline", "timeline"],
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
      const offered = await page.getByTestId("right-panel-rail").getByRole("button").evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")));
      assert.deepEqual(offered, ["Timeline", "Backlog", "Jira", "Notion"], name);
      assert.equal(await page.getByTestId("sidebar").getByRole("link", { name: "Calendar" }).count(), 0, name);
      if (expected === null) {
        assert.equal(await page.getByTestId("right-panel-host").count(), 0, name);
        // The page takes the whole group.
        const group = (await page.locator("[data-group]").boundingBox())!;
        const box = (await page.getByTestId("page-box").boundingBox())!;
        assert.ok(Math.abs(group.width - box.width) <= 1, `${name}: page ${box.width} of ${group.width}`);
      } else {
        await page.getByTestId("right-panel-host").getByTestId("timeline-grid").waitFor();
        assert.equal(await page.getByTestId("right-panel-host").getAttribute("data-panel"), expected, name);
      }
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
    // The days are the user's (the settings' zone); the browser runs nine hours away, where the day differs.
    for (const [zone, machine] of [["Europe/Paris", "America/Los_Angeles"], ["America/Los_Angeles", "Europe/Paris"]]) {
      const { context, id } = await account(browser, { timezone: zone }, "Banner Tester", machine);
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
