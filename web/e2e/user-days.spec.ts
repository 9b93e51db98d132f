// The user's day on every screen while the browser's clock runs in another zone: the user lives
// in Honolulu (UTC-10), the browser (the machine) is in Tokyo (UTC+9), and the pages run at
// 2026-12-17 05:00 UTC, which is Wednesday 16 December 19:00 for the user and already Thursday
// 17 December 14:00 on the machine. The kanban, the task dialog, quick add in both windows and
// the timeline must all agree with what the service stores; the wrap-up keeps its day past midnight.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, requestLog, screenshot, serviceUrl } from "./support/browser.ts";
import { dragCard } from "./support/board.ts";
import { openDesktop } from "./support/desktop.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";

const USER_ZONE = "Pacific/Honolulu";
const MACHINE_ZONE = "Asia/Tokyo";
const NOW = new Date("2026-12-17T05:00:00Z");
/** The start of a Honolulu day, as the pages send it. */
const userDayStart = (day: string) => `${day}T00:00:00-10:00`;
/** A kanban column's key: the day at the machine's (Tokyo's) midnight. */
const columnKey = (day: string) => new Date(`${day}T00:00:00+09:00`).toISOString();

interface LoggedRequest { method: string; path: string; query: string; body: string }
interface StoredTask { id: string; title: string; scheduledDate: string | null; userId: string }

/** The bodies of the user's own requests (other spec files write to the same service meanwhile). */
const bodies = async (userId: string, method: string, path: string, match: (body: Record<string, unknown>) => boolean) =>
  (await requestLog<LoggedRequest>({ userId, method, path }))
    .map((r) => JSON.parse(r.body || "{}") as Record<string, unknown>)
    .filter(match);
/** What the service stored as the scheduledDate of the user's task of that title. */
const stored = async (userId: string, title: string) => {
  const data = (await (await fetch(`${serviceUrl()}/__test/data`)).json()) as { tasks: StoredTask[] };
  return data.tasks.find((task) => task.userId === userId && task.title === title)?.scheduledDate ?? null;
};

async function until<T>(read: () => Promise<T>, holds: (value: T) => boolean, what: string): Promise<T> {
  let value = await read();
  for (let i = 0; i < 100 && !holds(value); i++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await read();
  }
  assert.ok(holds(value), `${what}: ${JSON.stringify(value)}`);
  return value;
}

/** A fresh account in Honolulu; the frame's automatic roll-over is told nothing moved, so the seeded days stay. */
async function honoluluAccount(seed: { tasks?: Record<string, unknown>[]; calendarEvents?: Record<string, unknown>[]; settings?: Record<string, unknown> } = {}) {
  const user = await verifiedUser("Day Keeper");
  await control("seed", {
    userId: user.id,
    settings: { hasCompletedOnboarding: true, timezone: USER_ZONE, calendarViewEnabled: true, ...seed.settings },
    tasks: (seed.tasks ?? []).map((task) => ({ ...TASK_SEED_BASE, ...task })),
    calendarEvents: seed.calendarEvents ?? [],
  });
  await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId: user.id });
  return user;
}

describe("the user's day, with the machine's clock in another zone", () => {
  let browser: Browser;
  const contexts: BrowserContext[] = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    for (const context of contexts) await context.close().catch(() => {});
    await browser?.close();
  });

  async function open(email: string, path: string, clock: { install?: Date; fixed?: Date }, { sidePanel = true } = {}) {
    const context = await browser.newContext({ viewport: { width: 1600, height: 900 }, locale: "en-US", timezoneId: MACHINE_ZONE });
    contexts.push(context);
    await signInContext(context, email, PASSWORD);
    // Without the side panel the board shows five days at once.
    if (!sidePanel) {
      await context.addInitScript(() => localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: null })));
    }
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    if (clock.fixed) await page.clock.setFixedTime(clock.fixed);
    if (clock.install) await page.clock.install({ time: clock.install });
    await page.goto(`${serviceUrl()}${path}`);
    return { page, errors };
  }

  const column = (page: Page, day: string) => page.locator(`[data-testid=day-column][data-day="${columnKey(day)}"]`);
  const card = (scope: Locator, title: string) => scope.getByTestId("task-card").filter({ hasText: title });
  // Text content, not drawn text: a day out of sight is not drawn.
  const label = async (scope: Locator, title: string) => (await card(scope, title).getByTestId("task-date").textContent())?.trim();

  it("kanban and task dialog: today's column, a drop, an unchanged save, a picked date and Add task all land on the user's day", async () => {
    const stamp = Date.now().toString(36);
    const user = await honoluluAccount({
      tasks: [
        { id: `today-${stamp}`, title: "Planned for today", scheduledDate: userDayStart("2026-12-16") },
        { id: `move-${stamp}`, title: "Move me", scheduledDate: "2026-12-16T09:00:00-10:00" },
      ],
    });
    const { page, errors } = await open(user.email, "/kanban/", { fixed: NOW }, { sidePanel: false });
    const today = column(page, "2026-12-16");
    await card(today, "Planned for today").waitFor({ timeout: 20_000 });

    // The today mark is on Wednesday 16, the user's today, not on the machine's Thursday.
    assert.equal(await today.getAttribute("data-today"), "true");
    assert.equal(await page.locator("[data-testid=day-column][data-today=true]").count(), 1);
    assert.equal(await today.getByTestId("day-name").textContent(), "Wednesday");
    assert.equal(await today.getByTestId("day-number").textContent(), "16");
    assert.equal(await label(today, "Planned for today"), "Today");

    // A real drop on Saturday 19: the start of the 19th in Honolulu, shown under 19 as "Dec 19, 2026".
    const saturday = column(page, "2026-12-19");
    assert.equal(await saturday.getByTestId("day-name").textContent(), "Saturday");
    await dragCard(page, card(today, "Move me"), saturday);
    await card(saturday, "Move me").waitFor();
    await until(() => bodies(user.id, "PATCH", "/api/tasks", (b) => b.id === `move-${stamp}`), (list) => list.length === 1, "the drop's PATCH");
    assert.deepEqual(await bodies(user.id, "PATCH", "/api/tasks", (b) => b.id === `move-${stamp}`), [{ id: `move-${stamp}`, scheduledDate: userDayStart("2026-12-19") }]);
    assert.equal(await stored(user.id, "Move me"), "2026-12-19T10:00:00.000Z");
    assert.equal(await label(saturday, "Move me"), "Dec 19, 2026");

    // The dialog shows the same day; an unchanged save keeps it there.
    await card(saturday, "Move me").getByTestId("task-title").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByRole("button", { name: "Dec 19, 2026" }).waitFor();
    await dialog.getByRole("button", { name: "Save changes" }).click();
    await dialog.waitFor({ state: "detached" });
    // Nothing was changed, so nothing is written back: no second PATCH that could move the day.
    await page.waitForTimeout(300);
    assert.equal((await bodies(user.id, "PATCH", "/api/tasks", (b) => b.id === `move-${stamp}`)).length, 1, "no write for an unchanged save");
    assert.equal(await card(saturday, "Move me").count(), 1, "still on Saturday after the save");
    assert.equal(await label(saturday, "Move me"), "Dec 19, 2026");
    assert.equal(await stored(user.id, "Move me"), "2026-12-19T10:00:00.000Z");

    // Picking Thursday 24 puts it under 24.
    await card(saturday, "Move me").getByTestId("task-title").click();
    await page.getByRole("dialog").getByRole("button", { name: "Dec 19, 2026" }).click();
    await page.getByRole("grid").getByRole("gridcell", { name: "24", exact: true }).first().click();
    await page.getByRole("dialog").getByRole("button", { name: "Dec 24, 2026" }).waitFor();
    await page.getByRole("dialog").getByRole("button", { name: "Save changes" }).click();
    // The 24th lies at the edge of the days whose cards are mounted: look at it, as a user would.
    const thursday = column(page, "2026-12-24");
    await thursday.scrollIntoViewIfNeeded();
    await card(thursday, "Move me").waitFor();
    await until(() => stored(user.id, "Move me"), (value) => value === "2026-12-24T10:00:00.000Z", "stored on the 24th");
    assert.equal(await thursday.getByTestId("day-name").textContent(), "Thursday");
    assert.equal(await label(thursday, "Move me"), "Dec 24, 2026");

    // "Add task" on today's column: quick add for the user's today, stored and shown there as "Today".
    await today.getByRole("button", { name: "Add task" }).click();
    const field = page.getByPlaceholder("What do you need to do?");
    await field.waitFor();
    await page.getByRole("button", { name: "Dec 16, 2026" }).waitFor();
    await field.fill("Added on today");
    await field.press("Enter");
    await card(today, "Added on today").waitFor();
    const [posted] = await until(() => bodies(user.id, "POST", "/api/tasks", (b) => b.title === "Added on today"), (list) => list.length === 1, "the POST");
    assert.equal(posted.scheduledDate, userDayStart("2026-12-16"));
    await until(() => stored(user.id, "Added on today"), (value) => value === "2026-12-16T10:00:00.000Z", "stored on the 16th");
    await until(() => label(today, "Added on today"), (text) => text === "Today", "labelled Today");
    await screenshot(page, "user-days-kanban");
    assert.deepEqual(errors, []);
  });

  it("timeline: a task's event sits on the kanban's day at the machine's hour, an all-day entry on its own day", async () => {
    const stamp = Date.now().toString(36);
    const taskId = `slot-${stamp}`;
    const event = (id: string, title: string, startTime: string, endTime: string, fields: Record<string, unknown> = {}) => ({
      id, title, description: null, startTime, endTime, isAllDay: false, taskId: null, externalId: null, externalRecurringId: null,
      source: "quorvel", color: null, isTimeTracking: false, ...fields,
    });
    const user = await honoluluAccount({
      tasks: [{ id: taskId, title: "Evening slot", scheduledDate: userDayStart("2026-12-16") }],
      calendarEvents: [
        // 18:00 to 19:00 in Honolulu on the 16th: 13:00 to 14:00 on the machine, already its 17th.
        event(`${stamp}-timed`, "Evening slot", "2026-12-16T18:00:00-10:00", "2026-12-16T19:00:00-10:00", { taskId }),
        event(`${stamp}-allday`, "Company holiday", "2026-12-16T00:00:00.000Z", "2026-12-17T00:00:00.000Z", { isAllDay: true }),
      ],
    });
    const { page, errors } = await open(user.email, "/kanban/", { fixed: NOW });
    await card(column(page, "2026-12-16"), "Evening slot").waitFor({ timeout: 20_000 });
    const grid = page.getByTestId("timeline-grid");
    await grid.waitFor({ timeout: 20_000 });
    // The panel's timeline follows the board's left edge: the user's today, Wednesday 16.
    const header = page.getByTestId("timeline").locator(".text-primary").first();
    assert.equal((await header.innerText()).replace(/\s+/g, " ").trim(), "Wed 16");
    const timed = grid.locator(".fc-timegrid-col[data-date='2026-12-16']").locator(".fc-event", { hasText: "Evening slot" });
    await timed.waitFor();
    assert.match(await timed.innerText(), /13:00 – 14:00/);
    await grid.locator(".fc-daygrid-day[data-date='2026-12-16']").getByText("Company holiday").waitFor();
    await screenshot(page, "user-days-timeline");
    assert.deepEqual(errors, []);
  });

  it("quick-add panel: the focus form's today reaches the service, and the board, as the user's today", async () => {
    const user = await verifiedUser("Panel Day Keeper");
    const desktop = await openDesktop(browser, {
      userId: user.id,
      labels: ["main", "quick-add"],
      timezoneId: MACHINE_ZONE,
      setup: async (context) => { await context.clock.setFixedTime(NOW); },
      beforeLoad: async (userId) => {
        await control("seed", { userId, settings: { hasCompletedOnboarding: true, timezone: USER_ZONE } });
        await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId });
      },
    });
    try {
      const { shell } = desktop;
      shell.handle("hide_quick_add_window", () => null);
      const main = desktop.page("main");
      const panel = desktop.page("quick-add");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
      await panel.getByTestId("window-view").waitFor();
      // The panel reads the user's zone from the settings before it is used.
      await panel.waitForTimeout(500);

      await shell.emit("open-quick-add", { startFocus: true });
      await panel.getByPlaceholder("What are you focusing on?").fill("Focus on today");
      await panel.getByRole("button", { name: "Start focus" }).click();
      const created = (payloadTitle: string) =>
        shell.callsOf("plugin:event|emit").filter((c) => c.args.event === "create-task" && (c.args.payload as { title?: string }).title === payloadTitle);
      await until(async () => created("Focus on today"), (list) => list.length === 1, "create-task");
      assert.equal((created("Focus on today")[0].args.payload as { scheduledDate?: string }).scheduledDate, "2026-12-16");
      const [posted] = await until(() => bodies(user.id, "POST", "/api/tasks", (b) => b.title === "Focus on today"), (list) => list.length === 1, "the POST");
      assert.equal(posted.scheduledDate, userDayStart("2026-12-16"));
      await until(() => stored(user.id, "Focus on today"), (value) => value === "2026-12-16T10:00:00.000Z", "stored on the 16th");
      // The main window's board shows it on the user's today as "Today".
      const today = column(main, "2026-12-16");
      await card(today, "Focus on today").waitFor();
      assert.equal(await label(today, "Focus on today"), "Today");
    } finally {
      await desktop.shell.close();
    }
  });

  it("wrap-up left open across the user's midnight keeps its day, saves the notes typed before midnight for it, then offers the new day", async () => {
    const user = await verifiedUser("Late Wrapper");
    await control("seed", { userId: user.id, settings: { hasCompletedOnboarding: true, timezone: "Europe/Paris", ritualMode: "separate" } });
    await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId: user.id });
    // 23:50 in Paris on 16 December; the machine is in Tokyo, where it is already the 17th.
    const { page, errors } = await open(user.email, "/daily-wrapup/", { install: new Date("2026-12-16T22:50:00Z") });
    const heading = page.getByRole("heading", { name: "Daily Wrap Up" });
    await heading.waitFor({ timeout: 20_000 });
    await page.getByRole("button", { name: "Dec 16, 2026" }).waitFor().catch(async (error) => {
      await screenshot(page, "user-days-wrapup-failed");
      throw new Error(`${error}: ${await page.locator("body").innerText()}`);
    });
    await page.getByRole("button", { name: "Continue to summary" }).click();
    await page.getByTestId("wrapup-notes").waitFor();
    await page.locator("[data-testid=wrapup-notes] .ProseMirror").click();
    await page.keyboard.type("Typed before midnight");

    // Past midnight in Paris: the page stays on the 16th and says a new day has begun.
    await page.clock.fastForward("20:00");
    await page.getByTestId("new-day-offer").waitFor();
    assert.match(await page.getByTestId("new-day-offer").innerText(), /still for Dec 16/);
    await page.keyboard.type(", and after");
    assert.equal(await page.getByTestId("daily-wrapup").getAttribute("data-step"), "summary");
    await page.getByRole("button", { name: "Dec 16, 2026" }).waitFor();
    await screenshot(page, "user-days-wrapup-midnight");

    await page.getByRole("button", { name: "Complete wrap-up" }).click();
    const [saved] = await until(
      () => bodies(user.id, "POST", "/api/daily-ritual", (b) => typeof b.notes === "string" && b.notes.includes("Typed before midnight")),
      (list) => list.length === 1,
      "the wrap-up's save",
    );
    assert.equal(saved.date, "2026-12-16");
    assert.match(String(saved.notes), /Typed before midnight, and after/);
    await page.getByText("Your day is done").waitFor();

    // The offer goes on to the new day.
    await page.getByRole("button", { name: "Go on to Dec 17" }).click();
    await page.getByRole("button", { name: "Dec 17, 2026" }).waitFor();
    assert.equal(await page.getByTestId("new-day-offer").count(), 0);
    assert.deepEqual(errors, []);
  });

  it("daily planning left open past the user's midnight stays on its day until its own sidebar entry is pressed", async () => {
    const user = await verifiedUser("Late Planner");
    await control("seed", { userId: user.id, settings: { hasCompletedOnboarding: true, timezone: "Europe/Paris", ritualMode: "separate" } });
    await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId: user.id });
    // 23:55 in Paris on 16 December, already the 17th on the machine (Tokyo).
    const { page, errors } = await open(user.email, "/daily-planning/", { install: new Date("2026-12-16T22:55:00Z") });
    await page.getByRole("heading", { name: "Daily Planning" }).waitFor({ timeout: 20_000 });
    await page.getByRole("button", { name: "Dec 16, 2026" }).waitFor();
    await page.clock.fastForward("10:00");
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole("button", { name: "Dec 16, 2026" }).count(), 1, "the open page keeps its day");
    await page.getByRole("link", { name: "Daily Planning" }).click();
    await page.getByRole("button", { name: "Dec 17, 2026" }).waitFor();
    // The new day's ritual is read, by the day's own text.
    await until(
      () => control<LoggedRequest[]>("requests").then((log) => log.filter((r) => r.path === "/api/daily-ritual" && r.query.includes("date=2026-12-17"))),
      (list) => list.length > 0,
      "the new day's ritual read",
    );
    assert.deepEqual(errors, []);
  });
});
