// The calendar page and its timeline in Chromium against the real dev-service (web build), once with
// the machine west of Greenwich and once east of it: events in their day columns, the day count and
// its sync, moves into the all-day row and their rollback, the create dialog, expired calendars, and
// in a panel-sized harness a task card dropped at a time.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl, settled } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";
import { until } from "./support/integrations.ts";
import { startWithRightPanel } from "./support/right-panel.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const SETTLED = { timeout: 10_000 };

/**
 * The element's box once it stopped moving: the grid's rows shift while the entries that load
 * after the first one (the all-day row among them) come in, and a drop aimed from an earlier
 * box lands that much higher.
 */
async function settledBox(locator: import("playwright-core").Locator) {
  let last = await locator.boundingBox();
  for (let i = 0; i < 50; i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const box = await locator.boundingBox();
    if (box && last && box.x === last.x && box.y === last.y && box.width === last.width && box.height === last.height) return box;
    last = box;
  }
  return last!;
}

/**
 * Moves the pointer (pressed or not) over a column of the grid, `minutes` below its first slot
 * (32 px a half hour), and aims again for as long as the grid moved meanwhile: entries that come
 * in late (the all-day row's among them) shift the rows below them.
 */
async function aimInGrid(page: import("playwright-core").Page, column: import("playwright-core").Locator, minutes: number, steps = 10) {
  const slots = page.locator(".fc-timegrid-slots");
  for (let i = 0; i < 10; i++) {
    const aimed = await settledBox(slots);
    const box = (await column.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, aimed.y + (minutes / 30) * 32 + 0.5, { steps });
    const now = await settledBox(slots);
    if (now.x === aimed.x && now.y === aimed.y) return;
  }
  assert.fail("the grid never came to rest");
}

interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  body: string;
  status: number;
  headers: Record<string, string>;
}

/** Local days and instants of the browser's own clock, so the seed follows the context's zone. */
interface Clock {
  /** "yyyy-MM-dd" of today + n, local. */
  days: string[];
  /** ISO of local midnight of today + n. */
  midnights: string[];
  /** ISO of local 23:59:59.999 of today + n. */
  ends: string[];
}

// Sent as text: the test runner names inner functions with a helper that pages of the export lack.
const CLOCK_SCRIPT = `(() => {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  const days = [], midnights = [], ends = [];
  for (let n = 0; n < 10; n++) {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() + n);
    days.push(d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate()));
    midnights.push(d.toISOString());
    ends.push(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 23, 59, 59, 999).toISOString());
  }
  return { days, midnights, ends };
})()`;

const readClock = (page: Page): Promise<Clock> => page.evaluate(CLOCK_SCRIPT) as Promise<Clock>;

const at = (midnight: string, hours: number) => new Date(Date.parse(midnight) + hours * 3_600_000).toISOString();

function seedFor(prefix: string, clock: Clock) {
  const event = (id: string, title: string, fields: Record<string, unknown>) => ({
    id: `${prefix}-${id}`, title, description: null, isAllDay: false, taskId: null, externalId: null, externalRecurringId: null,
    source: "quorvel", color: null, isTimeTracking: false, isCompleted: false, ...fields,
  });
  return {
    tasks: [
      {
        id: `${prefix}-task`, title: "Write the report", description: null, status: "planned", type: "normal", scheduledDate: clock.midnights[0],
        deadlineType: null, deadlineSetAt: null, duration: 30, tagId: null, createdAt: clock.midnights[0], updatedAt: clock.midnights[0],
        completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
        externalConfigId: null, externalSyncError: null,
      },
    ],
    calendarEvents: [
      event("standup", "Standup", { startTime: at(clock.midnights[0], 9), endTime: at(clock.midnights[0], 9.5) }),
      event("lunch", "Lunch with Sam", { startTime: at(clock.midnights[1], 12), endTime: at(clock.midnights[1], 13), source: "google", externalId: "g-lunch", color: "#f97316" }),
      event("weekly", "Weekly review", { startTime: at(clock.midnights[1], 15), endTime: at(clock.midnights[1], 15.5), source: "google", externalId: "g-weekly-1", externalRecurringId: "g-weekly" }),
      // All-day events are stored as UTC midnights of their day.
      event("holiday", "Company holiday", { startTime: `${clock.days[2]}T00:00:00.000Z`, endTime: `${clock.days[3]}T00:00:00.000Z`, isAllDay: true, source: "google", externalId: "g-holiday" }),
    ],
  };
}

for (const timezoneId of ["America/Los_Angeles", "Asia/Tokyo"]) {
  describe(`calendar timeline (${timezoneId})`, () => {
    let browser: Browser;
    let context: BrowserContext;
    let userId: string;
    let cookie: string;
    let clock: Clock;
    const prefix = `tl${Date.now().toString(36)}${timezoneId.length}`;
    const mine = (entry: LoggedRequest) => (entry.headers.cookie ?? "").includes(cookie);
    const requests = async (method: string, path: string) =>
      (await control<LoggedRequest[]>("requests")).filter((r) => r.method === method && r.path === path && mine(r));

    before(async () => {
      browser = await launchBrowser();
      const user = await verifiedUser("Timeline Tester");
      userId = user.id;
      context = await browser.newContext({ viewport: { width: 1280, height: 900 }, locale: "en-US", timezoneId });
      await serveHarness(context);
      // The page's own timeline alone: its syncs are counted, its entries looked up by title.
      await startWithRightPanel(context);
      await signInContext(context, user.email, PASSWORD);
      const session = (await context.cookies()).find((c) => c.name === "quorvel.session-token");
      assert.ok(session, "signed in");
      cookie = `quorvel.session-token=${session.value}`;
    });
    after(async () => {
      await context?.close();
      await browser?.close();
    });

    async function openCalendar(
      seedExtra: Record<string, unknown> | ((clock: Clock) => Record<string, unknown>) = {},
    ): Promise<{ page: Page; errors: string[] }> {
      const page = await context.newPage();
      const errors: string[] = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.goto(url("/login/"));
      clock = await readClock(page);
      // The user's zone is the machine's here, so the machine's days are the user's; zones apart: user-days.spec.ts.
      await control("seed", { userId, settings: { timezone: timezoneId, calendarViewEnabled: true, calendarDaysVisible: 3 }, ...seedFor(prefix, clock), ...(typeof seedExtra === "function" ? seedExtra(clock) : seedExtra) });
      await page.goto(url("/calendar/"));
      await page.locator("[data-testid=timeline-entry]").first().waitFor(SETTLED);
      return { page, errors };
    }

    /** The "yyyy-MM-dd" of the grid cell that holds an event's entry, and whether it is the all-day row. */
    const placeOf = (page: Page, title: string) =>
      page.locator("[data-testid=timeline-entry]", { hasText: title }).evaluate((el) => {
        const timed = el.closest(".fc-timegrid-col[data-date]") as HTMLElement | null;
        const allDay = el.closest(".fc-daygrid-day[data-date]") as HTMLElement | null;
        return { day: (timed ?? allDay)?.dataset.date ?? null, allDay: Boolean(allDay) };
      });

    it("draws the seeded events in their day columns and syncs the shown range once", async () => {
      const { page, errors } = await openCalendar();
      assert.deepEqual(await placeOf(page, "Standup"), { day: clock.days[0], allDay: false });
      assert.deepEqual(await placeOf(page, "Lunch with Sam"), { day: clock.days[1], allDay: false });
      assert.deepEqual(await placeOf(page, "Weekly review"), { day: clock.days[1], allDay: false });
      assert.deepEqual(await placeOf(page, "Company holiday"), { day: clock.days[2], allDay: true }, "an all-day event stays on its own day");
      assert.equal(await page.locator(".fc-timegrid-col[data-date]").count(), 3);
      assert.equal(await page.locator(".fc-timegrid-slot-lane").first().evaluate((el) => el.getBoundingClientRect().height), 32);

      await page.waitForTimeout(300);
      const syncs = await requests("POST", "/api/calendar-sync");
      assert.equal(syncs.length, 1, "one sync for the first range");
      assert.deepEqual(JSON.parse(syncs[0].body), { startDate: clock.midnights[0], endDate: clock.ends[2] });
      const reads = await requests("GET", "/api/calendar-events");
      assert.ok(reads.some((r) => new URLSearchParams(r.query).get("startDate") === clock.midnights[0]), "the range's events are read");

      if (timezoneId === "America/Los_Angeles") {
        await page.evaluate(() => document.fonts.ready);
        await screenshot(page, "calendar-light");
        await page.emulateMedia({ colorScheme: "dark" });
        await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
        await settled(page);
        await screenshot(page, "calendar-dark");
        await page.emulateMedia({ colorScheme: "light" });
      }
      assert.deepEqual(errors, []);
      await page.close();
    });

    it("5d sends one settings change, shows five columns and syncs the five days once", async () => {
      const { page } = await openCalendar();
      await page.waitForTimeout(300);
      const before = (await requests("POST", "/api/calendar-sync")).length;
      const patchesBefore = (await requests("PATCH", "/api/user/settings")).length;
      await page.getByRole("button", { name: "Show 5 days" }).click();
      await page.waitForFunction(() => document.querySelectorAll(".fc-timegrid-col[data-date]").length === 5, undefined, SETTLED);
      await page.waitForTimeout(500);
      const patches = (await requests("PATCH", "/api/user/settings")).slice(patchesBefore);
      assert.deepEqual(patches.map((p) => JSON.parse(p.body)), [{ calendarDaysVisible: 5 }]);
      const syncs = (await requests("POST", "/api/calendar-sync")).slice(before);
      assert.deepEqual(syncs.map((s) => JSON.parse(s.body)), [{ startDate: clock.midnights[0], endDate: clock.ends[4] }]);
      assert.equal(await page.getByRole("button", { name: "Show 5 days" }).getAttribute("aria-pressed"), "true");

      // "Next days" moves the first day by five and syncs that range.
      await page.getByRole("button", { name: "Next days" }).click();
      await page.locator(`.fc-timegrid-col[data-date="${clock.days[5]}"]`).waitFor(SETTLED);
      await page.waitForTimeout(300);
      const next = (await requests("POST", "/api/calendar-sync")).slice(before + 1);
      assert.deepEqual(next.map((s) => JSON.parse(s.body)), [{ startDate: clock.midnights[5], endDate: clock.ends[9] }]);
      await page.getByRole("button", { name: "Today" }).click();
      await page.locator(`.fc-timegrid-col[data-date="${clock.days[0]}"]`).waitFor(SETTLED);
      await page.getByRole("button", { name: "Show 3 days" }).click();
      await page.waitForFunction(() => document.querySelectorAll(".fc-timegrid-col[data-date]").length === 3, undefined, SETTLED);
      await page.close();
    });

    it("moves a timed event into the all-day row with its column's day; a refused move goes back", async () => {
      const { page } = await openCalendar();
      const drag = async () => {
        const from = (await page.locator("[data-testid=timeline-entry]", { hasText: "Standup" }).boundingBox())!;
        const to = (await page.locator(`.fc-daygrid-day[data-date="${clock.days[1]}"]`).boundingBox())!;
        await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
        await page.mouse.down();
        await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2 - 10, { steps: 4 });
        await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
        await page.mouse.up();
      };
      const patches = () => requests("PATCH", "/api/calendar-events");
      const already = (await patches()).length;

      await control("fault", { userId, method: "PATCH", path: "/api/calendar-events", status: 500, times: 1 });
      await drag();
      await page.locator("[data-sonner-toast]", { hasText: "Failed to update event" }).waitFor(SETTLED);
      await page.waitForFunction(
        (day) => document.querySelector(`.fc-timegrid-col[data-date="${day}"] [data-testid=timeline-entry]`)?.textContent?.includes("Standup"),
        clock.days[0],
        SETTLED,
      );
      assert.deepEqual(await placeOf(page, "Standup"), { day: clock.days[0], allDay: false }, "the refused move went back");

      await drag();
      await page.waitForFunction(
        (day) => document.querySelector(`.fc-daygrid-day[data-date="${day}"]`)?.textContent?.includes("Standup"),
        clock.days[1],
        SETTLED,
      );
      await page.waitForTimeout(300);
      const sent = (await patches()).slice(already).map((p) => JSON.parse(p.body));
      const expected = { id: `${prefix}-standup`, startTime: `${clock.days[1]}T00:00:00.000Z`, endTime: `${clock.days[2]}T00:00:00.000Z`, isAllDay: true };
      assert.deepEqual(sent, [expected, expected]);
      await page.close();
    });

    it("keeps Create Event disabled for a blank title; Ctrl+Enter then sends nothing", async () => {
      const { page } = await openCalendar();
      const slot = page.locator(`.fc-timegrid-col[data-date="${clock.days[1]}"]`);
      const clickAt = async (minutes: number) => {
        await aimInGrid(page, slot, minutes, 1);
        await page.mouse.down();
        await page.mouse.up();
      };
      // 08:00, two hours below the first slot.
      await clickAt(120);
      const dialog = page.getByRole("dialog");
      await dialog.waitFor(SETTLED);
      const create = dialog.getByRole("button", { name: "Create Event" });
      assert.equal(await dialog.getByLabel("Start Time").inputValue(), `${clock.days[1]}T08:00`);
      assert.equal(await dialog.getByLabel("End Time").inputValue(), `${clock.days[1]}T08:30`);
      assert.equal(await create.isDisabled(), true);
      await page.getByPlaceholder("Event title").fill("   ");
      assert.equal(await create.isDisabled(), true);
      await page.keyboard.press("Control+Enter");
      await page.waitForTimeout(300);
      assert.equal((await requests("POST", "/api/calendar-events")).length, 0);

      await page.getByPlaceholder("Event title").fill("Dentist");
      await page.keyboard.press("Control+Enter");
      await dialog.waitFor({ state: "hidden", ...SETTLED });
      const posts = await requests("POST", "/api/calendar-events");
      assert.equal(posts.length, 1);
      const body = JSON.parse(posts[0].body);
      assert.deepEqual(body, { title: "Dentist", startTime: at(clock.midnights[1], 8), endTime: at(clock.midnights[1], 8.5), taskId: null });
      await page.locator("[data-testid=timeline-entry]", { hasText: "Dentist" }).waitFor(SETTLED);

      // The next opening starts afresh.
      await clickAt(180);
      await dialog.waitFor(SETTLED);
      assert.equal(await page.getByPlaceholder("Event title").inputValue(), "");
      assert.equal(await dialog.getByLabel("Start Time").inputValue(), `${clock.days[1]}T09:00`);
      await page.keyboard.press("Escape");
      await page.close();
    });

    it("the click that follows an Escape out of the task dialog, where the dialog was, opens the create dialog", async () => {
      const { page, errors } = await openCalendar((clock) => {
        const seed = seedFor(prefix, clock);
        const planned = {
          ...seed.calendarEvents[0], id: `${prefix}-planned`, title: "Write the report", taskId: `${prefix}-task`,
          startTime: at(clock.midnights[0], 7), endTime: at(clock.midnights[0], 8),
        };
        return { calendarEvents: [...seed.calendarEvents, planned] };
      });
      const first = await settledBox(page.locator(".fc-timegrid-slots"));
      const column = (await page.locator(`.fc-timegrid-col[data-date="${clock.days[1]}"]`).boundingBox())!;
      // 10:30 tomorrow, under the middle of the window where the dialog stood.
      const target = { x: column.x + column.width / 2, y: first.y + 4.5 * 64 + 2 };
      const dialog = page.getByRole("dialog");
      const posted = (await requests("POST", "/api/calendar-events")).length;
      for (const pause of [50, 300]) {
        await page.locator("[data-testid=timeline-entry]", { hasText: "Write the report" }).click();
        await dialog.getByPlaceholder("Task title").waitFor(SETTLED);
        await page.mouse.move(target.x, target.y);
        await page.keyboard.press("Escape");
        // The way a user clicks on right after: the closing dialog may still be drawn, but it lets the click through.
        await new Promise((resolve) => setTimeout(resolve, pause));
        await page.mouse.down();
        await new Promise((resolve) => setTimeout(resolve, 80));
        await page.mouse.up();
        await page.getByPlaceholder("Event title").waitFor({ timeout: 3_000 });
        assert.equal(await dialog.getByLabel("Start Time").inputValue(), `${clock.days[1]}T10:30`, `${pause} ms after the Escape`);
        await page.keyboard.press("Escape");
        await dialog.waitFor({ state: "detached", ...SETTLED });
      }
      assert.equal((await requests("POST", "/api/calendar-events")).length, posted, "closing the create dialog sends nothing");
      assert.deepEqual(errors, []);
      await page.close();
    });

    it("shows the grid with the failure and a retry when the events cannot be read", async () => {
      const page = await context.newPage();
      await page.goto(url("/login/"));
      clock = await readClock(page);
      await control("seed", { userId, ...seedFor(prefix, clock) });
      // The first read and its one retry fail; the sync answers late, so only Retry reads again.
      await control("fault", { userId, method: "POST", path: "/api/calendar-sync", delayMs: 8000 });
      await control("fault", { userId, method: "GET", path: "/api/calendar-events", status: 500, times: 2 });
      await page.goto(url("/calendar/"));
      const failure = page.getByRole("alert").filter({ hasText: "The calendar events could not be loaded." });
      await failure.waitFor(SETTLED);
      assert.equal(await page.locator(".fc-timegrid-col[data-date]").count(), 3, "the grid is there");
      assert.equal(await page.getByRole("status", { name: "Loading timeline" }).count(), 0);
      await failure.getByRole("button", { name: "Retry" }).click();
      await page.locator("[data-testid=timeline-entry]", { hasText: "Standup" }).waitFor(SETTLED);
      assert.equal(await failure.count(), 0);
      await page.close();
    });

    it("leaves for the kanban when the settings cannot be read", async () => {
      const page = await context.newPage();
      // The frame and the page both read the settings, each with one retry.
      await control("fault", { userId, method: "GET", path: "/api/user/settings", status: 500, times: 6 });
      await page.goto(url("/calendar/"));
      await page.waitForFunction(() => location.pathname.replace(/\/$/, "") === "/kanban", undefined, SETTLED).catch(async (error) => {
        const settings = (await requests("GET", "/api/user/settings")).map((r) => r.status);
        throw new Error(`${error} at ${page.url()}, settings reads ${settings}: ${await page.locator("body").innerText()}`);
      });
      await page.close();
      // Used up whatever the page left of the fault, so the next tests read their settings.
      for (let i = 0; i < 6 && (await context.request.get(url("/api/user/settings"))).status() !== 200; i++);
    });

    it("names both calendars whose authorisation expired", async () => {
      const connection = (id: string, name: string, needsReauth: boolean) => ({
        id: `${prefix}-${id}`, name, provider: "google", calendarId: `${id}@example.com`, isActive: true, isExportTarget: false, needsReauth,
      });
      const { page } = await openCalendar({
        calendarConnections: [connection("a", "Work", true), connection("b", "Family", false), connection("c", "Team", true)],
      });
      const dialog = page.getByRole("dialog");
      await dialog.waitFor(SETTLED);
      assert.match(await dialog.innerText(), /Work, Team/);
      await control("seed", { userId, calendarConnections: [] });
      await page.close();
    });

    it("reads the task list once per load when no calendar was synced, and again after a sync that synced one", async () => {
      const connection = { id: `${prefix}-work`, name: "Work", provider: "google", calendarId: "work@example.com", isActive: true, isExportTarget: false, needsReauth: false };
      for (const [name, connections] of [["no calendar", []], ["one calendar synced", [connection]]] as const) {
        const count = async () => ({
          tasks: (await requests("GET", "/api/tasks")).length,
          events: (await requests("GET", "/api/calendar-events")).length,
          syncs: (await requests("POST", "/api/calendar-sync")).length,
        });
        const before = await count();
        const { page } = await openCalendar({ calendarConnections: connections });
        await until(async () => (await count()).syncs > before.syncs, `${name}: the sync`);
        await page.waitForTimeout(1_000);
        const after = await count();
        if (connections.length === 0) {
          assert.equal(after.tasks - before.tasks, 1, `${name}: task-list reads`);
          assert.equal(after.events - before.events, 1, `${name}: event reads`);
        } else {
          // What the sync imported or exported is read (the events' first read may still be on its way and serve).
          assert.ok(after.tasks - before.tasks >= 2, `${name}: the task list is read again (${after.tasks - before.tasks} reads)`);
        }
        await page.close();
      }
      await control("seed", { userId, calendarConnections: [] });
    });

    it("plans a task dropped 47 minutes below 06:00 in the second column; an item already imported asks first", async () => {
      const page = await context.newPage();
      await page.setViewportSize({ width: 1280, height: 900 });
      await page.goto(url(HARNESS_PATH));
      clock = await readClock(page);
      await control("seed", { userId, ...seedFor(prefix, clock) });
      await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
      await loadFixture(page, "e2e/fixtures/timeline.tsx", { styles: true });
      await page.evaluate(() => window.timeline.mount({ numDays: 3 }));
      await page.locator("[data-testid=timeline-entry]").first().waitFor(SETTLED);
      const before = (await requests("POST", "/api/calendar-events")).length;

      const card = (await page.getByTestId("task-card").first().boundingBox())!;
      // The grid opens at 06:00: the body is scrolled to its top.
      await page.mouse.move(card.x + 30, card.y + card.height / 2);
      await page.mouse.down();
      await page.mouse.move(card.x + 50, card.y + card.height / 2 + 10, { steps: 4 });
      await aimInGrid(page, page.locator(`.fc-timegrid-col[data-date="${clock.days[1]}"]`), 47);
      await page.getByTestId("timeline-preview").waitFor(SETTLED);
      assert.equal((await page.getByTestId("timeline-preview").innerText()).trim(), "06:45 – 07:15");
      await page.mouse.up();
      await page.locator("[data-sonner-toast]", { hasText: "Task successfully planned" }).waitFor(SETTLED);
      const posts = (await requests("POST", "/api/calendar-events")).slice(before).map((p) => JSON.parse(p.body));
      assert.deepEqual(posts, [
        { title: "Write the report", startTime: at(clock.midnights[1], 6.75), endTime: at(clock.midnights[1], 7.25), taskId: `${prefix}-task` },
      ]);
      assert.equal(await page.getByTestId("timeline-preview").count(), 0);

      // An outside item that already is a task: the question, then Cancel changes nothing and "Move here" moves it.
      await control("seed", {
        userId,
        tasks: [...seedFor(prefix, clock).tasks, {
          ...seedFor(prefix, clock).tasks[0], id: `${prefix}-jira`, title: "Fix the login", externalSource: "jira", externalKey: "QV-7",
          externalUrl: "https://jira.example/browse/QV-7",
        }],
      });
      await page.evaluate(() => window.timeline.reloadTasks());
      await page.waitForFunction(() => document.querySelectorAll("[data-testid=task-card]").length === 2, undefined, SETTLED);
      const dropItem = async () => {
        const item = (await page.getByTestId("outside-item").boundingBox())!;
        await page.mouse.move(item.x + 20, item.y + item.height / 2);
        await page.mouse.down();
        await page.mouse.move(item.x + 40, item.y + item.height / 2 + 10, { steps: 4 });
        // 08:00 on the third day.
        await aimInGrid(page, page.locator(`.fc-timegrid-col[data-date="${clock.days[2]}"]`), 120);
        await page.mouse.up();
        await page.getByText("QV-7 is already imported as a task. Move it here?").waitFor(SETTLED);
      };
      const eventsBefore = (await requests("POST", "/api/calendar-events")).length;
      const patchesBefore = (await requests("PATCH", "/api/tasks")).length;
      await dropItem();
      await page.getByRole("button", { name: "Cancel" }).click();
      // The question has gone, overlay and all, before the next drag starts.
      await page.getByText("QV-7 is already imported as a task. Move it here?").waitFor({ state: "detached", ...SETTLED });
      await page.waitForFunction(() => !document.querySelector("[role=dialog], [role=alertdialog]"), undefined, SETTLED);
      await page.waitForTimeout(300);
      assert.equal((await requests("POST", "/api/calendar-events")).length, eventsBefore, "Cancel adds no event");
      assert.equal((await requests("PATCH", "/api/tasks")).length, patchesBefore, "Cancel moves nothing");
      await dropItem();
      await page.getByRole("button", { name: "Move here" }).click();
      for (let i = 0; i < 50 && (await requests("POST", "/api/calendar-events")).length === eventsBefore; i++) await page.waitForTimeout(100);
      const moved = (await requests("PATCH", "/api/tasks")).slice(patchesBefore).map((p) => JSON.parse(p.body));
      assert.deepEqual(moved, [{ id: `${prefix}-jira`, scheduledDate: at(clock.midnights[2], 8) }]);
      const added = (await requests("POST", "/api/calendar-events")).slice(eventsBefore).map((p) => JSON.parse(p.body));
      // As long as the item's estimate (45 minutes), which the panel's drag data carries.
      assert.deepEqual(added, [{ title: "Fix the login", startTime: at(clock.midnights[2], 8), endTime: at(clock.midnights[2], 8.75), taskId: `${prefix}-jira` }]);

      // The panel's own size observer: a narrower panel re-measures the grid.
      const wide = (await page.locator(".fc-timegrid-col[data-date]").first().boundingBox())!.width;
      await page.evaluate(() => window.timeline.resize(420));
      await page.waitForFunction((w) => document.querySelector(".fc-timegrid-col[data-date]")!.getBoundingClientRect().width < w - 50, wide, SETTLED);
      await page.close();
    });
  });
}

declare global {
  interface Window {
    timeline: { mount(options?: { numDays?: number; width?: number }): void; resize(width: number): void; reloadTasks(): Promise<void> };
  }
}
