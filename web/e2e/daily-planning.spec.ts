// The daily planning page in Chromium against the real dev-service (web build): its steps, the
// writes they send, the upcoming list, the ready view, the day of the address, and the routing by
// ritual mode.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, toastTexts, verifiedUser } from "./support/accounts.ts";
import { control, requestLog, launchBrowser, serviceUrl, settled } from "./support/browser.ts";
import { screenshotBothThemes } from "./support/web-account.ts";

const url = (path: string) => `${serviceUrl()}${path}`;

interface LoggedRequest { method: string; path: string; body: string; headers: Record<string, string> }

/** A "yyyy-MM-dd" day of a zone, `offset` days from today. */
function dayIn(zone: string, offset = 0): string {
  const parts = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  const [y, m, d] = parts.split("-").map(Number);
  return new Date(Date.UTC(y, m - 1, d + offset)).toISOString().slice(0, 10);
}

/** An instant as "yyyy-MM-dd HH:mm" on a zone's clock. */
function stampIn(zone: string, instant: string): string {
  const parts = Object.fromEntries(
    new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", hourCycle: "h23" })
      .formatToParts(new Date(instant)).map((part) => [part.type, part.value]),
  );
  return `${parts.year}-${parts.month}-${parts.day} ${parts.hour}:${parts.minute}`;
}

const task = (id: string, title: string, fields: Record<string, unknown> = {}) => ({
  id, title, description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration: 30, tagId: null, createdAt: "2025-03-01T09:00:00Z", updatedAt: "2025-03-01T09:00:00Z",
  completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null,
  externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
});

async function planner(browser: Browser, settings: Record<string, unknown> = {}, zone = "Europe/Paris") {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: zone });
  const user = await verifiedUser("Planner");
  await control("seed", { userId: user.id, settings: { hasCompletedOnboarding: true, timezone: zone, ...settings } });
  await signInContext(context, user.email, PASSWORD);
  const cookie = (await context.cookies(serviceUrl())).find((c) => c.name === "quorvel.session-token")!.value;
  const requests = async (method: string, path: string) =>
    (await requestLog<LoggedRequest>({ userId: user.id, method, path })).filter((r) => (r.headers.cookie ?? "").includes(cookie)).map((r) => JSON.parse(r.body || "null") as Record<string, unknown>);
  return { context, id: user.id, requests };
}

const ZONE = "Europe/Paris";

/** A Paris planner whose day holds an open and a done task (ids `${p}-today`, `${p}-today-done`), plus `more`. */
async function plannerWithDay(browser: Browser, more: (p: string) => Record<string, unknown>[] = () => []) {
  const account = await planner(browser, {}, ZONE);
  const p = account.id.slice(0, 8);
  const today = dayIn(ZONE);
  await control("seed", {
    userId: account.id,
    tasks: [
      task(`${p}-today`, "Water the plants", { scheduledDate: `${today}T10:00:00Z` }),
      task(`${p}-today-done`, "Already done", { scheduledDate: `${today}T08:00:00Z`, status: "done", completedAt: `${today}T08:30:00Z` }),
      ...more(p),
    ],
  });
  return { ...account, p, today, zone: ZONE };
}

async function openPlanning(context: BrowserContext, query = ""): Promise<Page> {
  const page = await context.newPage();
  await page.goto(url(`/daily-planning/${query}`));
  await page.getByTestId("daily-planning").waitFor({ timeout: 15_000 });
  return page;
}

async function dragOnto(page: Page, source: Locator, target: Locator) {
  const from = (await source.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + 40, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 60, from.y + from.height / 2 + 10, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + Math.min(to.height / 2, 120), { steps: 8 });
  await page.mouse.up();
}

/** Waits until the account's PATCH /api/tasks list holds one that matches. */
async function waitForPatch(requests: (m: string, p: string) => Promise<Record<string, unknown>[]>, match: (b: Record<string, unknown>) => boolean) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const found = (await requests("PATCH", "/api/tasks")).find(match);
    if (found) return found;
    if (Date.now() > deadline) throw new Error(`no matching PATCH: ${JSON.stringify(await requests("PATCH", "/api/tasks"))}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const step = (page: Page) => page.getByTestId("daily-planning").getAttribute("data-step");
const waitStep = (page: Page, name: string) => page.waitForSelector(`[data-testid=daily-planning][data-step=${name}]`);

describe("daily planning", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("plans the day: highlight POST, upcoming, review, Start my day, then the ready view survives a reload", async () => {
    const { context, id, requests, p, today, zone } = await plannerWithDay(browser, (p) => [
      task(`${p}-passed`, "Renew passport", { status: "backlog", deadlineType: "next_3_days", deadlineSetAt: "2025-01-01T09:00:00Z" }),
      task(`${p}-tomorrow`, "Call the bank", { scheduledDate: `${dayIn(ZONE, 1)}T10:00:00Z` }),
    ]);
    const page = await openPlanning(context);
    assert.equal(await step(page), "highlight");
    const area = page.getByRole("textbox", { name: "Highlight of the Day" });
    const next = page.getByTestId("highlight-step").getByRole("button", { name: "Next" });
    await area.fill("   ");
    assert.equal(await next.isDisabled(), true, "spaces only");
    await area.fill("Finish the chapter");
    await screenshotBothThemes(page, "planning-highlight");
    await next.click();
    await waitStep(page, "upcoming");
    const posts = await requests("POST", "/api/tasks");
    assert.equal(posts.length, 1);
    assert.equal(posts[0].type, "highlight");
    assert.equal(posts[0].title, "Finish the chapter");
    assert.equal(posts[0].status, "planned");
    assert.equal(stampIn(zone, posts[0].scheduledDate as string), `${today} 00:00`, "the machine's midnight of the day");

    const upcoming = page.getByTestId("upcoming-tasks");
    await upcoming.getByText("Renew passport").waitFor();
    assert.equal(await upcoming.getByText("Call the bank").count(), 0, "hide-planned is on");
    await upcoming.getByRole("button", { name: "Afficher les tâches planifiées" }).click();
    await upcoming.getByText("Call the bank").waitFor();
    await screenshotBothThemes(page, "planning-upcoming");

    // Pulled into the day: the card lands in "Planned Tasks" and is scheduled on the day.
    const planned = page.getByTestId("day-column");
    await dragOnto(page, upcoming.getByTestId("draggable-task-card").filter({ hasText: "Renew passport" }), planned);
    await waitForPatch(requests, (b) => b.id === `${p}-passed` && typeof b.scheduledDate === "string");
    await planned.getByText("Renew passport").waitFor();
    await page.getByRole("button", { name: "Next", exact: true }).click();
    await waitStep(page, "review");

    // Trimmed: one task goes to tomorrow.
    const [todayList, tomorrowList] = [page.getByTestId("day-column").nth(0), page.getByTestId("day-column").nth(1)];
    await tomorrowList.getByRole("heading", { name: "Tomorrow" }).waitFor();
    await dragOnto(page, todayList.getByTestId("draggable-task-card").filter({ hasText: "Water the plants" }), tomorrowList);
    await tomorrowList.getByText("Water the plants").waitFor();
    await waitForPatch(requests, (b) => b.id === `${p}-today` && typeof b.scheduledDate === "string");
    await screenshotBothThemes(page, "planning-review");

    await page.getByRole("button", { name: "Start my day" }).click();
    await page.getByText("Your day is ready!").waitFor();
    const [ritual] = await requests("POST", "/api/daily-ritual");
    const data = (await (await fetch(url("/__test/data"))).json()) as { tasks: { id: string; title: string; userId: string }[] };
    const highlight = data.tasks.find(
      (t) => t.userId === id && t.title === "Finish the chapter",
    )!;
    // The day's open tasks in list order: the pulled-in one and the highlight; not the done one nor the one moved on.
    assert.deepEqual(ritual, { highlightId: highlight.id, timeline: [`${p}-passed`, highlight.id], date: today });
    await page.getByText("Today's highlight").waitFor();
    // Its lines rise in one after another; the picture waits for the last.
    await settled(page);
    await screenshotBothThemes(page, "planning-ready");

    await page.reload();
    await page.getByText("Your day is ready!").waitFor({ timeout: 15_000 });
    // Re-editing goes back to the steps and stays there; the existing highlight is renamed, never created twice.
    await page.getByRole("button", { name: "(Re)edit planning" }).click();
    await waitStep(page, "highlight");
    await page.waitForTimeout(400);
    assert.equal(await step(page), "highlight");
    await area.fill("Finish the whole chapter");
    await next.click();
    await waitStep(page, "upcoming");
    assert.equal((await requests("POST", "/api/tasks")).length, 1);
    const patches = await requests("PATCH", "/api/tasks");
    assert.deepEqual(patches.at(-1), { id: highlight.id, title: "Finish the whole chapter" });
    await context.close();
  });

  it("a failed save stays on review with its toast", async () => {
    const { context, id } = await planner(browser);
    const page = await openPlanning(context);
    await page.getByRole("textbox", { name: "Highlight of the Day" }).fill("Focus");
    await page.getByTestId("highlight-step").getByRole("button", { name: "Next" }).click();
    await waitStep(page, "upcoming");
    await page.getByRole("button", { name: "Next", exact: true }).click();
    await waitStep(page, "review");
    await control("fault", { method: "POST", path: "/api/daily-ritual", status: 500, times: 1, userId: id });
    await page.getByRole("button", { name: "Start my day" }).click();
    await page.getByText("Failed to save daily ritual").waitFor();
    await page.waitForTimeout(300);
    assert.equal(await step(page), "review");
    assert.ok((await toastTexts(page)).some((t) => t.includes("Failed to save daily ritual")));
    await context.close();
  });

  it("makes a task dropped on the highlight block the day's highlight; a done one does not move", async () => {
    const { context, requests, p, today, zone } = await plannerWithDay(browser);
    const page = await openPlanning(context);
    const list = page.getByTestId("day-column");
    const block = page.getByTestId("highlight-step");
    await list.getByText("Already done").waitFor();
    await dragOnto(page, list.getByTestId("draggable-task-card").filter({ hasText: "Already done" }), block);
    await page.waitForTimeout(400);
    assert.equal(await step(page), "highlight");
    assert.equal((await requests("PATCH", "/api/tasks")).length, 0);

    await dragOnto(page, list.getByTestId("draggable-task-card").filter({ hasText: "Water the plants" }), block);
    await waitStep(page, "upcoming");
    const patch = await waitForPatch(requests, (b) => b.id === `${p}-today`);
    assert.equal(patch.type, "highlight");
    assert.equal(stampIn(zone, patch.scheduledDate as string), `${today} 00:00`);
    await context.close();
  });

  it("reads the address's day, falls back to today for one that is not a day, and a picked day goes in the query", async () => {
    const { context } = await planner(browser, {}, "America/Los_Angeles");
    const page = await openPlanning(context, "?date=2024-05-03");
    assert.equal(await page.getByTestId("daily-planning").getAttribute("data-day"), "2024-05-03");
    await page.getByRole("button", { name: "May 3, 2024" }).waitFor();
    const invalid = await openPlanning(context, "?date=2024-13-40");
    assert.equal(await invalid.getByTestId("daily-planning").getAttribute("data-day"), dayIn("America/Los_Angeles"));
    await page.getByRole("button", { name: "May 3, 2024" }).click();
    await page.getByRole("gridcell", { name: "4" }).first().click();
    await page.waitForURL(/date=2024-05-04/);
    assert.equal(await page.getByTestId("daily-planning").getAttribute("data-day"), "2024-05-04");
    await context.close();
  });

  it("opens a planned day on its ready view, or on the wrap-up in evening mode", async () => {
    for (const [mode, expected] of [["morning", "ready"], ["evening", "wrapup"]] as const) {
      const zone = "Europe/Paris";
      const { context, id } = await planner(browser, { ritualMode: mode }, zone);
      await control("seed", {
        userId: id,
        dailyRituals: [{ date: dayIn(zone), highlightId: null, timeline: [], notes: null, wrapupCompletedAt: null }],
      });
      const page = await context.newPage();
      await page.goto(url("/daily-planning/"));
      if (expected === "ready") await page.getByText("Your day is ready!").waitFor({ timeout: 15_000 });
      else await page.waitForURL(url("/daily-wrapup/"), { timeout: 15_000 });
      await context.close();
    }
  });
});
