// /daily-wrapup in Chromium against the real dev-service: the review with its bar, chart and
// columns, the one roll-over request, completing the day by ritual mode, the stored notes and
// the failure paths. Days are counted from the real clock (the service rolls past tasks over
// on its own clock), in the context's zone, Paris.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { signedInWebUser } from "./support/accounts.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";
import { control, requestLog, launchBrowser, openContext, screenshot, serviceUrl, settled } from "./support/browser.ts";

const SETTLED = { timeout: 10_000 };
const ZONE = "Europe/Paris";

interface LoggedRequest { method: string; path: string; query: string; body: string; headers: Record<string, string> }

const parisDay = (date = new Date()) => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(date);
/** An instant at hh:mm Paris time on today's Paris day (winter or summer offset alike). */
function todayAt(hh: number, mm = 0): string {
  const day = parisDay();
  for (const offset of ["+01:00", "+02:00"]) {
    const candidate = new Date(`${day}T${String(hh).padStart(2, "0")}:${String(mm).padStart(2, "0")}:00${offset}`);
    const shown = new Intl.DateTimeFormat("en-GB", { timeZone: ZONE, hour: "2-digit", minute: "2-digit", hour12: false }).format(candidate);
    if (shown === `${String(hh).padStart(2, "0")}:${String(mm).padStart(2, "0")}`) return candidate.toISOString();
  }
  throw new Error("no offset");
}

function seed(prefix: string, { unfinished = true, ritual = null as null | Record<string, unknown>, mode = "separate" } = {}) {
  const id = (name: string) => `${prefix}-${name}`;
  const task = (name: string, title: string, fields: Record<string, unknown> = {}) => ({ ...TASK_SEED_BASE, id: id(name), title, ...fields });
  const done = (name: string, title: string, minutes: number | null, at: string, tagId: string | null) =>
    task(name, title, { status: "done", duration: minutes, scheduledDate: todayAt(8), completedAt: at, tagId });
  const tasks = [
    done("done-1", "Write the report", 60, todayAt(11), id("design")),
    done("done-2", "Review the mockups", null, todayAt(10), id("design")),
    done("done-3", "Answer mail", null, todayAt(16), null),
    done("zero", "Quick call", 0, todayAt(17), id("work")),
  ];
  if (unfinished) {
    tasks.push(
      task("open-1", "Fix the printer", { scheduledDate: todayAt(9), duration: 45 }),
      task("open-twice", "Plan the offsite", { scheduledDate: todayAt(14), rollupCount: 2 }),
      task("series", "Stand-up", { scheduledDate: todayAt(9, 30), seriesId: `${prefix}-s` }),
    );
  }
  return {
    settings: { ritualMode: mode, timezone: ZONE },
    tags: [
      { id: id("work"), name: "Work", color: "#3b82f6", parentId: null, isPersonal: false, isDefault: false },
      { id: id("design"), name: "Design", color: "#8b5cf6", parentId: id("work"), isPersonal: false, isDefault: false },
    ],
    tasks,
    calendarEvents: [],
    dailyRituals: ritual ? [{ date: parisDay(), highlightId: null, timeline: [], notes: null, wrapupCompletedAt: null, ...ritual }] : [],
  };
}

describe("/daily-wrapup", () => {
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let userId: string;
  let cookie: string;
  const prefix = `w${Date.now().toString(36)}`;
  const id = (name: string) => `${prefix}-${name}`;

  const requests = async (method: string, path: string) =>
    (await requestLog<LoggedRequest>({ userId, method, path })).filter((r) => (r.headers.cookie ?? "").includes(cookie));
  const fault = (rule: Record<string, unknown>) => control("fault", { userId, ...rule });
  const step = () => page.getByTestId("daily-wrapup").getAttribute("data-step");
  const cardIds = (testId: string) =>
    page.getByTestId(testId).locator("[data-testid=task-card]").evaluateAll((cards) => cards.map((c) => c.getAttribute("data-task-id")));

  async function open(options: Parameters<typeof seed>[1] = {}, query = "", { leaves = false } = {}) {
    await control("seed", { userId, ...seed(prefix, options) });
    await page.goto(`${serviceUrl()}/daily-wrapup/${query}`);
    // A page that goes straight on elsewhere may never draw its heading.
    if (!leaves) await page.getByRole("heading", { name: "Daily Wrap Up" }).waitFor(SETTLED);
  }

  before(async () => {
    browser = await launchBrowser();
    context = await openContext(browser);
    page = await context.newPage();
    await page.setViewportSize({ width: 1400, height: 900 });
    let sessionCookie: string;
    ({ id: userId, sessionCookie } = await signedInWebUser(page, "Wrap Upper"));
    cookie = sessionCookie;
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  it("reviews the day and rolls over the unfinished tasks in one request", async () => {
    await open();
    await page.getByTestId("remaining-column").getByText("3 tasks remaining").waitFor(SETTLED);
    assert.deepEqual(await cardIds("completed-column"), [id("done-2"), id("done-1"), id("done-3"), id("zero")]);
    assert.deepEqual(await cardIds("remaining-column"), [id("open-twice"), id("open-1"), id("series")]);
    await page.getByText("4 tasks completed").waitFor();
    await page.getByText("2 tasks will be rolled over to tomorrow").waitFor();
    await page.getByText("How much time did you spend on tasks today?").waitFor();

    // The chart: Work holds Design (1h30m) and its own 0-minute call; untagged 30min.
    const chart = page.getByTestId("time-distribution-chart");
    await chart.getByTestId("chart-legend").waitFor(SETTLED);
    assert.deepEqual(
      (await chart.getByTestId("chart-legend").locator("li").allInnerTexts()).map((t) => t.replace(/\s+/g, " ").trim()),
      ["Work 1h30m", "No channel 30min"],
    );
    await chart.getByText("Hover to see details").waitFor();
    await page.waitForTimeout(1200);
    // The outer ring's first segment (Design, three quarters of the ring) starts at three o'clock and
    // runs anticlockwise: a point at 45 degrees on the ring's middle radius lies on it.
    const svg = (await chart.locator("svg.recharts-surface").boundingBox())!;
    const [cx, cy, r] = [svg.x + svg.width / 2, svg.y + svg.height / 2, 72.5];
    await page.mouse.move(cx + r * Math.SQRT1_2, cy - r * Math.SQRT1_2, { steps: 4 });
    await chart.getByTestId("chart-read-out").getByText("Design").waitFor();
    assert.match(await chart.getByTestId("chart-read-out").innerText(), /Work\s+1h30m\s+Design\s+1h30m/);

    await screenshot(page, "wrapup-review-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    // The colours ease over to the dark theme.
    await settled(page);
    await screenshot(page, "wrapup-review-dark");
    await page.emulateMedia({ colorScheme: "light" });

    const before = (await requests("POST", "/api/tasks/rollover")).length;
    await page.getByRole("button", { name: "Continue to summary" }).click();
    await page.getByText("Highlight du jour").waitFor(SETTLED);
    const posts = (await requests("POST", "/api/tasks/rollover")).slice(before);
    assert.deepEqual(posts.map((p) => JSON.parse(p.body)), [{ taskIds: [id("open-1"), id("open-twice")] }]);
    assert.equal(await step(), "summary");
  });

  it("shows the day's unfinished highlight in the summary after the roll-over moved it", async () => {
    await control("seed", { userId, ...seed(prefix, {}) });
    await control("seed", {
      userId,
      tasks: [...seed(prefix, {}).tasks,
        { ...TASK_SEED_BASE, id: id("highlight"), title: "Ship the release", type: "highlight", status: "planned", scheduledDate: todayAt(0) }],
    });
    await page.goto(`${serviceUrl()}/daily-wrapup/`);
    await page.getByRole("heading", { name: "Daily Wrap Up" }).waitFor(SETTLED);
    await page.getByTestId("remaining-column").getByText("Fix the printer").waitFor(SETTLED);
    await page.getByRole("button", { name: "Continue to summary" }).click();
    const summary = page.getByTestId("highlight-summary");
    await summary.getByText("Ship the release").waitFor(SETTLED);
    const [rollover] = (await requests("POST", "/api/tasks/rollover")).slice(-1).map((p) => JSON.parse(p.body));
    assert.ok(rollover.taskIds.includes(id("highlight")), "the highlight was rolled over");
    // Read again after the roll-over, the task is tomorrow's: the summary keeps today's as it stood.
    await page.waitForTimeout(500);
    assert.match(await summary.innerText(), /Ship the release[\s\S]*Non complété/);
    assert.equal(await page.getByText("No highlight set for today").count(), 0);
  });

  it("stays on the review when the roll-over fails, and sends nothing when nothing is unfinished", async () => {
    await open();
    await page.getByText("2 tasks will be rolled over to tomorrow").waitFor(SETTLED);
    await fault({ method: "POST", path: "/api/tasks/rollover", status: 500, body: { error: "down" } });
    await page.getByRole("button", { name: "Continue to summary" }).click();
    await page.locator("[data-sonner-toast]").filter({ hasText: "Failed to rollover tasks" }).waitFor(SETTLED);
    assert.equal(await step(), "review");

    await open({ unfinished: false });
    await page.getByText("All tasks completed!").waitFor(SETTLED);
    const before = (await requests("POST", "/api/tasks/rollover")).length;
    await page.getByRole("button", { name: "Continue to summary" }).click();
    await page.getByText("Highlight du jour").waitFor(SETTLED);
    assert.equal((await requests("POST", "/api/tasks/rollover")).length, before);
  });

  it("completes the day with its notes, keeping them across a failed save", async () => {
    await open({ unfinished: false });
    await page.getByRole("button", { name: "Continue to summary" }).click();
    const editor = page.getByTestId("wrapup-notes").locator("[contenteditable=true]");
    await editor.click();
    await page.keyboard.type("Good day overall");
    await fault({ method: "POST", path: "/api/daily-ritual", status: 500, body: { error: "down" } });
    await page.getByRole("button", { name: "Complete wrap-up" }).click();
    await page.locator("[data-sonner-toast]").filter({ hasText: "Failed to save wrap-up" }).waitFor(SETTLED);
    assert.equal(await step(), "summary");
    assert.equal(await editor.innerText(), "Good day overall");

    await screenshot(page, "wrapup-summary-light");
    const before = (await requests("POST", "/api/daily-ritual")).length;
    // A retry, not the second half of a double click: the press guard holds 500 ms after a press.
    await page.waitForTimeout(600);
    await page.getByRole("button", { name: "Complete wrap-up" }).click();
    await page.getByText("Your day is done").waitFor(SETTLED);
    const [sent] = (await requests("POST", "/api/daily-ritual")).slice(before).map((r) => JSON.parse(r.body));
    assert.equal(sent.notes, "<p>Good day overall</p>");
    assert.equal(sent.date, parisDay());
    assert.ok(Math.abs(Date.parse(sent.wrapupCompletedAt) - Date.now()) < 60_000);
    await page.waitForTimeout(1000);
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await screenshot(page, "wrapup-completed-dark");
    await page.emulateMedia({ colorScheme: "light" });
  });

  it("re-opens a completed day on its stored notes, and Done without a change sends nothing", async () => {
    await open({ unfinished: false, ritual: { notes: "<p>Kept from before</p>", wrapupCompletedAt: new Date().toISOString() } });
    await page.getByText("Your day is done").waitFor(SETTLED);
    await page.getByRole("button", { name: "Review wrap-up" }).click();
    await page.getByRole("button", { name: "Continue to summary" }).click();
    const editor = page.getByTestId("wrapup-notes").locator("[contenteditable=true]");
    await editor.getByText("Kept from before").waitFor(SETTLED);
    const before = (await requests("POST", "/api/daily-ritual")).length;
    await page.getByRole("button", { name: "Done" }).click();
    await page.getByText("Your day is done").waitFor(SETTLED);
    assert.equal((await requests("POST", "/api/daily-ritual")).length, before);
  });

  it("goes on to the planning in morning and evening modes, and reads a date that is not a day as today", async () => {
    await open({ unfinished: false, mode: "morning", ritual: { wrapupCompletedAt: new Date().toISOString() } }, "?date=" + parisDay(), { leaves: true });
    await page.waitForURL(/\/daily-planning\/?$/, SETTLED);

    // Evening: completing goes on to tomorrow's planning.
    await open({ unfinished: false, mode: "evening" });
    await page.getByRole("button", { name: "Continue to summary" }).click();
    await page.getByRole("button", { name: "Complete wrap-up" }).click();
    const tomorrow = parisDay(new Date(Date.now() + 86_400_000));
    await page.waitForURL((url) => url.pathname.startsWith("/daily-planning") && url.searchParams.get("date") === tomorrow, SETTLED);

    await open({}, "?date=2024-02-30");
    await page.getByText("How much time did you spend on tasks today?").waitFor(SETTLED);
    await page.getByText("3 tasks remaining").waitFor(SETTLED);
  });
});
