// The kanban of days in Chromium on the exported /kanban page (web build, signed in), against the
// dev-service: the range and its extensions, "Today", day membership, drops with real pointer drags
// and what they send, the reschedule question, a failed write, and the board in both themes.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { addDays, startOfDay } from "date-fns";
import { formatInTimeZone, fromZonedTime } from "date-fns-tz";
import { PASSWORD, signInContext, toastTexts, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl, settled } from "./support/browser.ts";
import { dragCard } from "./support/board.ts";

// The machine (this process and the browser) runs on UTC while the user's zone is Paris, so the
// day helpers are exercised with two clocks that differ; days computed here are the browser's.
process.env.TZ = "UTC";

// The pages run at midday UTC of the real day: at any hour of the run, the machine's day and the
// user's Paris day are then the same day (in the last hour before UTC midnight Paris is a day ahead).
const MIDDAY = new Date();
MIDDAY.setUTCHours(12, 0, 0, 0);

interface LoggedRequest { method: string; path: string; body: string }

const base = {
  description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null, deadlineSetAt: null,
  duration: 30, tagId: null, createdAt: "2024-01-01T09:00:00Z", updatedAt: "2024-01-01T09:00:00Z", completedAt: null,
  trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
  externalConfigId: null, externalSyncError: null,
};

interface Seed { tasks?: Record<string, unknown>[]; calendarEvents?: Record<string, unknown>[]; settings?: Record<string, unknown> }

/** A fresh account with its own tasks; the frame's automatic roll-over is answered "nothing moved" so the days stay as seeded. */
async function account(seed: Seed) {
  const user = await verifiedUser("Kanban Tester");
  const prefix = user.id.slice(0, 8);
  await control("seed", {
    userId: user.id,
    settings: { hasCompletedOnboarding: true, timezone: "Europe/Paris", ...seed.settings },
    tasks: (seed.tasks ?? []).map((task) => ({ ...base, ...task })),
    calendarEvents: seed.calendarEvents ?? [],
  });
  await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId: user.id });
  return { ...user, prefix };
}

describe("kanban of days (web build)", () => {
  let browser: Browser;
  const contexts: BrowserContext[] = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    for (const context of contexts) await context.close().catch(() => {});
    await browser?.close();
  });

  async function open(user: { email: string; password?: string }, options: { timezoneId?: string; clock?: Date | null; theme?: "light" | "dark" } = {}) {
    const context = await browser.newContext({
      viewport: { width: 1600, height: 900 }, locale: "en-US", timezoneId: options.timezoneId ?? "UTC",
      colorScheme: options.theme ?? "light",
    });
    contexts.push(context);
    await signInContext(context, user.email, user.password ?? PASSWORD);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    // null: the real clock, for the demo account, whose data the service lays out around its own now.
    if (options.clock !== null) await page.clock.setFixedTime(options.clock ?? MIDDAY);
    await page.goto(`${serviceUrl()}/kanban/`);
    await columns(page).first().waitFor({ timeout: 20_000 });
    // The days' cards come in a moment after the days themselves.
    await page.waitForFunction(() => !document.querySelector("[data-testid=kanban] [aria-busy=true]"));
    return { context, page, errors };
  }

  const columns = (page: Page) => page.getByTestId("day-column");
  const column = (page: Page, day: Date) => page.locator(`[data-testid=day-column][data-day="${startOfDay(day).toISOString()}"]`);
  const strip = (page: Page) => page.getByTestId("kanban-strip");
  const cardIn = (scope: Locator, title: string) => scope.getByTestId("task-card").filter({ hasText: title });
  // Text content, not drawn text: a day out of sight is not drawn, and its drawn text is empty.
  const titlesIn = (scope: Locator) => scope.getByTestId("task-title").allTextContents();
  /** The first column whose left edge is on screen. */
  const leftEdgeDay = (page: Page) =>
    page.evaluate(() => {
      const scroller = document.querySelector("[data-testid=kanban-strip]")!.getBoundingClientRect();
      const first = [...document.querySelectorAll<HTMLElement>("[data-testid=day-column]")].find(
        (el) => el.getBoundingClientRect().left >= scroller.left - 2,
      );
      return first?.dataset.day ?? null;
    });
  const scrollTo = (page: Page, left: number | "end") =>
    strip(page).evaluate((el, to) => { el.scrollLeft = to === "end" ? el.scrollWidth : to; }, left);
  const settle = (page: Page) => page.waitForTimeout(400);

  const patchesOf = async (taskId: string) =>
    (await control<LoggedRequest[]>("requests"))
      .filter((r) => r.method === "PATCH" && r.path === "/api/tasks")
      .map((r) => JSON.parse(r.body || "{}") as Record<string, unknown>)
      .filter((body) => body.id === taskId);
  async function until(condition: () => Promise<boolean>, what: string) {
    for (let i = 0; i < 100; i++) {
      if (await condition()) return;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.fail(`timed out: ${what}`);
  }

  it("shows 29 days with today at the left, grows by a week near either end, and Today brings back 29", async () => {
    const user = await account({});
    const { page, errors } = await open(user);
    const today = startOfDay(MIDDAY);
    assert.equal(await columns(page).count(), 29);
    assert.equal(await leftEdgeDay(page), today.toISOString());
    assert.equal(await column(page, today).getAttribute("data-today"), "true");
    assert.equal(await columns(page).first().getAttribute("data-day"), addDays(today, -14).toISOString());

    await scrollTo(page, "end");
    await until(async () => (await columns(page).count()) === 36, "a week added at the end");
    await settle(page);
    assert.equal(await columns(page).count(), 36, "one week per change of the columns");

    // Near the left edge: a week comes in before, and the days on screen stay put.
    await scrollTo(page, 500);
    await settle(page);
    assert.equal(await columns(page).count(), 36);
    // At 200 px the second column's left edge is the first on screen: the day before the strip's second day.
    await scrollTo(page, 200);
    const before = addDays(today, -13).toISOString();
    await until(async () => (await columns(page).count()) === 43, "a week added at the start");
    await settle(page);
    assert.equal(await columns(page).first().getAttribute("data-day"), addDays(today, -21).toISOString());
    assert.equal(await leftEdgeDay(page), before, "the days on screen stayed put");

    // Long scrolling, then Today: exactly 29 columns again and today at the left.
    for (let i = 0; i < 3; i++) {
      await scrollTo(page, "end");
      await settle(page);
    }
    assert.ok((await columns(page).count()) > 43);
    await page.getByRole("button", { name: "Today", exact: true }).click();
    await until(async () => (await leftEdgeDay(page)) === today.toISOString(), "today at the left");
    await settle(page);
    assert.equal(await columns(page).count(), 29);
    assert.equal(await leftEdgeDay(page), today.toISOString());
    // Next week moves the view by seven columns without changing the range.
    await page.getByRole("button", { name: "Next week" }).click();
    await until(async () => (await leftEdgeDay(page)) === addDays(today, 7).toISOString(), "a week later at the left");
    assert.deepEqual(errors, []);
  });

  it("places tasks by the user's zone: done on their completion day, overdue plain tasks in today, highlights and series left behind", async () => {
    const today = startOfDay(MIDDAY);
    const at = (day: Date, hours: number) => new Date(day.getTime() + hours * 3_600_000).toISOString();
    const monday = addDays(today, -2);
    const tuesday = addDays(today, -1);
    const past = addDays(today, -3);
    const user = await account({
      tasks: [
        { id: "m-done", title: "Planned Monday, done Tuesday", scheduledDate: at(monday, 9), status: "done", completedAt: at(tuesday, 17) },
        { id: "m-plain", title: "Overdue plain", scheduledDate: at(past, 9) },
        { id: "m-high", title: "Old highlight", type: "highlight", scheduledDate: at(past, 9) },
        { id: "m-series", title: "Old occurrence", seriesId: "series-1", scheduledDate: at(past, 10) },
        { id: "m-today", title: "Today's own", scheduledDate: at(today, 8), duration: 60 },
        { id: "m-today-done", title: "Today's done", scheduledDate: at(today, 7), status: "done", completedAt: at(today, 9), duration: 240 },
      ].map((task) => ({ ...task, id: `${task.id}-${Date.now().toString(36)}` })),
    });
    const { page, errors } = await open(user);
    assert.deepEqual(await titlesIn(column(page, today)), ["Overdue plain", "Today's own", "Today's done"]);
    assert.deepEqual(await titlesIn(column(page, tuesday)), ["Planned Monday, done Tuesday"]);
    assert.deepEqual(await titlesIn(column(page, monday)), []);
    // The plain task also stays on its own day; the highlight and the series occurrence are not pulled forward.
    assert.deepEqual(await titlesIn(column(page, past)), ["Overdue plain", "Old highlight", "Old occurrence"]);
    // Open minutes of today: 30 + 60; the done task does not count.
    assert.equal(await column(page, today).getByTestId("day-minutes").innerText(), "1h30m");
    assert.equal(await column(page, monday).getByTestId("day-minutes").count(), 0);

    // Unticking puts the task back on its planned day.
    await cardIn(column(page, tuesday), "Planned Monday").getByRole("checkbox").click();
    await cardIn(column(page, monday), "Planned Monday").waitFor();
    await until(async () => (await cardIn(column(page, tuesday), "Planned Monday").count()) === 0, "gone from Tuesday");
    assert.deepEqual(errors, []);
  });

  it("a drop onto 3 May draws the card there in the next frame, sends the start of that day in Paris, and the card stays there after a reload", async () => {
    const id = `drop-${Date.now().toString(36)}`;
    const user = await account({ tasks: [{ id, title: "Move me", scheduledDate: "2024-05-01T10:00:00+02:00" }] });
    // The machine runs on UTC, the user's zone is Paris; the board's today is 1 May 2024.
    const clock = new Date("2024-05-01T10:00:00Z");
    const { page, errors } = await open(user, { timezoneId: "UTC", clock });
    const first = new Date("2024-05-01T00:00:00Z");
    const third = new Date("2024-05-03T00:00:00Z");
    const target = page.locator(`[data-testid=day-column][data-day="${third.toISOString()}"]`);
    // Whether the frame that follows the drop already lays the card out on its new day.
    await page.evaluate(
      ([day, taskId]) => {
        const w = window as unknown as { drawnAfterDrop: Promise<boolean> };
        w.drawnAfterDrop = new Promise<boolean>((resolve) => {
          window.addEventListener("drop", () => requestAnimationFrame(() => {
            resolve(document.querySelector(`[data-testid=day-column][data-day="${day}"] [data-task-id="${taskId}"]`) !== null);
          }), { capture: true, once: true });
        });
      },
      [third.toISOString(), id] as const,
    );
    await dragCard(page, cardIn(page.locator(`[data-testid=day-column][data-day="${first.toISOString()}"]`), "Move me"), target);
    const drawn = await page.evaluate(() => (window as unknown as { drawnAfterDrop: Promise<boolean> }).drawnAfterDrop);
    assert.equal(drawn, true, "the card is on its new day in the frame after the drop");
    await cardIn(target, "Move me").waitFor();
    await until(async () => (await patchesOf(id)).length === 1, "the PATCH");
    assert.deepEqual(await patchesOf(id), [{ id, scheduledDate: "2024-05-03T00:00:00+02:00" }]);
    await page.reload();
    await cardIn(page.locator(`[data-testid=day-column][data-day="${third.toISOString()}"]`), "Move me").waitFor({ timeout: 20_000 });
    assert.deepEqual(errors, []);
  });

  it("a failed move puts the card back and says so", async () => {
    const id = `fail-${Date.now().toString(36)}`;
    const today = startOfDay(MIDDAY);
    const user = await account({ tasks: [{ id, title: "Stubborn", scheduledDate: new Date(today.getTime() + 9 * 3_600_000).toISOString() }] });
    const { page } = await open(user);
    await control("fault", { method: "PATCH", path: "/api/tasks", status: 500, body: { error: "boom" }, userId: user.id });
    const tomorrow = column(page, addDays(today, 1));
    await dragCard(page, cardIn(column(page, today), "Stubborn"), tomorrow);
    await page.getByText("Failed to update task").waitFor();
    await cardIn(column(page, today), "Stubborn").waitFor();
    await until(async () => (await cardIn(tomorrow, "Stubborn").count()) === 0, "gone from tomorrow");
    assert.ok((await toastTexts(page)).some((text) => text.includes("Failed to update task")));
  });

  it("moving a task with its own events today onto tomorrow asks first; deleting the events sends their ids", async () => {
    const id = `ev-${Date.now().toString(36)}`;
    const today = startOfDay(MIDDAY);
    const hour = (h: number) => new Date(today.getTime() + h * 3_600_000).toISOString();
    const user = await account({
      tasks: [{ id, title: "With a slot", scheduledDate: hour(9) }],
      calendarEvents: [
        { id: `${id}-e`, title: "With a slot", description: null, startTime: hour(14), endTime: hour(15), isAllDay: false, taskId: id, externalId: null, externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false },
      ],
    });
    const { page, errors } = await open(user);
    const tomorrow = column(page, addDays(today, 1));
    await dragCard(page, cardIn(column(page, today), "With a slot"), tomorrow);
    await page.getByRole("button", { name: "Supprimer les events" }).click();
    await cardIn(tomorrow, "With a slot").waitFor();
    await until(async () => (await patchesOf(id)).length === 1, "the PATCH");
    const [body] = await patchesOf(id);
    assert.deepEqual(body.deleteEventIds, [`${id}-e`]);
    // The start of tomorrow in Paris, the user's zone.
    const tomorrowDay = formatInTimeZone(addDays(today, 1), "UTC", "yyyy-MM-dd");
    assert.equal(body.scheduledDate, formatInTimeZone(fromZonedTime(`${tomorrowDay}T00:00:00`, "Europe/Paris"), "Europe/Paris", "yyyy-MM-dd'T'HH:mm:ssXXX"));
    assert.deepEqual(errors, []);
  });

  it("a duration picked with the mouse in the task dialog, then Escape: the first Escape closes the dialog and sends nothing", async () => {
    const id = `esc-${Date.now().toString(36)}`;
    const today = startOfDay(MIDDAY);
    const user = await account({ tasks: [{ id, title: "Pick and leave", scheduledDate: new Date(today.getTime() + 9 * 3_600_000).toISOString() }] });
    const { page, errors } = await open(user);
    const dialog = page.getByRole("dialog");
    // Right after the pick, while the menu may still be on its way out, and once it has gone.
    for (const [pause, choice] of [[0, "1 hour"], [150, "45 min"], [400, "2 hours"]] as const) {
      await cardIn(column(page, today), "Pick and leave").click();
      const trigger = dialog.getByRole("combobox", { name: "Duration" });
      await trigger.waitFor();
      // Aimed once the dialog has finished scaling in.
      await settled(page);
      const from = (await trigger.boundingBox())!;
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2, { steps: 4 });
      await page.mouse.down();
      await new Promise((resolve) => setTimeout(resolve, 80));
      await page.mouse.up();
      const option = page.getByRole("option", { name: choice, exact: true });
      await option.waitFor();
      const to = (await option.boundingBox())!;
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
      await page.mouse.down();
      await new Promise((resolve) => setTimeout(resolve, 80));
      await page.mouse.up();
      await new Promise((resolve) => setTimeout(resolve, pause));
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached", timeout: 3_000 }).catch(() => assert.fail(`the first Escape ${pause} ms after picking "${choice}" left the dialog open`));
    }
    assert.deepEqual(await patchesOf(id), []);
    assert.deepEqual(errors, []);
  });

  it("draws the demo board in both themes", async () => {
    for (const theme of ["light", "dark"] as const) {
      const { page, errors } = await open({ email: "demo@quorvel.app", password: "Demo-password-1" }, { theme, clock: null });
      await page.evaluate((value) => localStorage.setItem("quorvel-theme", value), theme);
      await page.reload();
      await columns(page).first().waitFor({ timeout: 20_000 });
      await settled(page);
      await screenshot(page, `kanban-${theme}`);
      assert.deepEqual(errors, []);
    }
  });
});
