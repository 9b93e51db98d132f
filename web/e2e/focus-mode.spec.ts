// Focus mode in Chromium against the dev-service, in the web build: the keys over the
// cards, the paused focus over a reload, taking over a running session, the heartbeat
// and the sleep question under a controlled clock, the notes and the time entry.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { taskRecord } from "./support/focus.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";

const MIN = 60_000;

interface LoggedRequest { method: string; path: string; body: string; status: number; headers: Record<string, string> }

const TASKS = [
  taskRecord("task-write", { title: "Write the plan", duration: 90, trackedSeconds: 600, description: "<p>Outline first.</p>" }),
  taskRecord("task-call", { title: "Call the bank" }),
  taskRecord("task-done", { title: "Old chore", status: "done", completedAt: new Date().toISOString() }),
];

interface Board {
  context: BrowserContext;
  page: Page;
  userId: string;
  /** This user's focus and task writes, in order, as "METHOD path body". */
  writes(): Promise<string[]>;
}

async function openBoard(browser: Browser, seed: Record<string, unknown> = {}, clock?: number): Promise<Board> {
  const user = await verifiedUser("Focus Tester");
  await control("seed", { userId: user.id, tasks: TASKS, focusSessions: [], ...seed });
  const context = await openContext(browser);
  await signInContext(context, user.email, PASSWORD);
  await serveHarness(context);
  const page = await context.newPage();
  if (clock !== undefined) await page.clock.install({ time: clock });
  const mount = async () => {
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    await loadFixture(page, "e2e/fixtures/focus-harness.tsx", { styles: true });
    await page.evaluate(() => window.focusHarness.mount());
    await page.getByTestId("card-task-call").waitFor();
  };
  await mount();
  page.on("load", () => void 0);
  const session = (await context.cookies(serviceUrl())).find((c) => c.name.endsWith("session-token"))?.value ?? "";
  return {
    context,
    page,
    userId: user.id,
    async writes() {
      const log = await control<LoggedRequest[]>("requests");
      return log
        .filter((r) => r.method !== "GET" && (r.headers.cookie ?? "").includes(session))
        .filter((r) => r.path.startsWith("/api/focus-sessions") || r.path === "/api/tasks")
        .map((r) => `${r.method} ${r.path} ${r.body}`);
    },
    // Re-mounted after a reload by the caller through `remount`.
    ...{ remount: mount },
  } as Board & { remount: () => Promise<void> };
}

async function focusState(page: Page) {
  return JSON.parse((await page.getByTestId("focus-state").textContent()) ?? "{}");
}

async function eventually<T>(read: () => Promise<T>, check: (value: T) => boolean, what: string): Promise<T> {
  let value = await read();
  for (let i = 0; i < 100 && !check(value); i++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    value = await read();
  }
  assert.ok(check(value), `${what}: ${JSON.stringify(value)}`);
  return value;
}

const hasWrite = (pattern: RegExp) => (writes: string[]) => writes.some((w) => pattern.test(w));

describe("focus mode in the browser", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("Space over a card starts a session, Space again stops it; a reload comes back focused and paused", async () => {
    const board = (await openBoard(browser)) as Board & { remount: () => Promise<void> };
    const { page } = board;
    await page.getByTestId("card-task-write").hover();
    await page.keyboard.press("Space");
    const overlay = page.getByTestId("focus-overlay");
    await overlay.getByText("Write the plan").waitFor();
    await overlay.getByRole("button", { name: "STOP" }).waitFor();
    await eventually(board.writes, hasWrite(/^POST \/api\/focus-sessions\/start \{"taskId":"task-write"\}$/), "start sent");
    assert.equal(await overlay.getByText("1:30").count(), 1, "planned as h:mm");
    await screenshot(page, "focus-overlay-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await screenshot(page, "focus-overlay-dark");
    await page.emulateMedia({ colorScheme: "light" });

    await page.keyboard.press("Space");
    await overlay.getByRole("button", { name: "START" }).waitFor();
    await eventually(board.writes, hasWrite(/^POST \/api\/focus-sessions\/stop \{\}$/), "stop sent");
    assert.equal(await page.evaluate(() => localStorage.getItem("quorvel-focus-paused")), '{"taskId":"task-write"}');

    // Escape leaves the overlay; the mini bar stays with the paused task.
    await page.keyboard.press("Escape");
    await page.getByTestId("focus-mini-bar").waitFor();
    await page.reload();
    await board.remount();
    const bar = page.getByTestId("focus-mini-bar");
    await bar.getByText("Write the plan").waitFor();
    assert.deepEqual(await focusState(page), { focusedTaskId: "task-write", isRunning: false, isOverlayOpen: false });
    assert.match((await bar.getByTestId("focus-status-dot").getAttribute("class")) ?? "", /bg-muted-foreground/);
    await screenshot(page, "focus-mini-bar-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await screenshot(page, "focus-mini-bar-dark");
    await board.context.close();
  });

  it('"a" opens the overlay paused; a done card, an open dialog or a card gone from under the pointer do nothing', async () => {
    const board = (await openBoard(browser)) as Board & { remount: () => Promise<void> };
    const { page } = board;
    await page.getByTestId("card-task-done").hover();
    await page.keyboard.press("Space");
    await page.getByTestId("card-task-call").hover();
    await page.getByRole("button", { name: "Open a dialog" }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("dialog").waitFor();
    await page.getByTestId("card-task-call").hover({ force: true });
    await page.keyboard.press("Space");
    await page.keyboard.press("Escape");
    await page.getByRole("dialog").waitFor({ state: "detached" });
    // Hovered, then taken off the board while the pointer stays.
    await page.getByTestId("card-task-call").hover();
    await page.evaluate(() => window.focusHarness.hide("task-call"));
    await page.keyboard.press("Space");
    await page.waitForTimeout(200);
    assert.equal((await focusState(page)).focusedTaskId, null);
    assert.deepEqual(await board.writes(), []);

    await page.getByTestId("card-task-write").hover();
    await page.keyboard.press("a");
    await page.getByTestId("focus-overlay").getByRole("button", { name: "START" }).waitFor();
    assert.deepEqual(await focusState(page), { focusedTaskId: "task-write", isRunning: false, isOverlayOpen: true });
    assert.deepEqual(await board.writes(), []);
    await board.context.close();
  });

  it("a pause pressed while the start is pending stays paused, and the session it started is stopped", async () => {
    const board = await openBoard(browser);
    const { page } = board;
    await control("fault", { userId: board.userId, method: "POST", path: "/api/focus-sessions/start", delayMs: 800 });
    await page.getByTestId("card-task-call").hover();
    await page.keyboard.press("Space");
    await page.getByTestId("focus-overlay").getByRole("button", { name: "STOP" }).waitFor();
    await page.keyboard.press("Space");
    await page.getByTestId("focus-overlay").getByRole("button", { name: "START" }).waitFor();
    const writes = await eventually(board.writes, hasWrite(/focus-sessions\/stop/), "stop after the start");
    assert.match(writes[0], /\/start /);
    assert.match(writes[1], /^POST \/api\/focus-sessions\/stop \{"sessionId":"focus-[^"]+","endedAt":"[^"]+"\}$/);
    await page.waitForTimeout(300);
    assert.equal((await focusState(page)).isRunning, false);
    const active = await page.evaluate(async () => (await fetch("/api/focus-sessions/active")).json());
    assert.equal(active.session, null);
    await board.context.close();
  });

  it("a session running on the service is taken over without opening the overlay; completing stops then marks done", async () => {
    const startedAt = new Date(Date.now() - 5 * MIN).toISOString();
    const board = await openBoard(browser, {
      focusSessions: [{ id: "focus-remote", taskId: "task-call", startedAt, calendarEventId: null, endedAt: null }],
    });
    const { page } = board;
    const bar = page.getByTestId("focus-mini-bar");
    await bar.getByText("Call the bank").waitFor();
    assert.deepEqual(await focusState(page), { focusedTaskId: "task-call", isRunning: true, isOverlayOpen: false });
    await bar.getByText("0:05").waitFor();
    await bar.getByRole("button", { name: "Compléter la tâche" }).click();
    await bar.waitFor({ state: "detached" });
    const writes = await eventually(board.writes, hasWrite(/PATCH \/api\/tasks/), "completion sent");
    assert.deepEqual(writes.map((w) => w.split(" ").slice(0, 2).join(" ")), ["POST /api/focus-sessions/stop", "PATCH /api/tasks"]);
    assert.match(writes[1], /"status":"done"/);
    await board.context.close();
  });

  it("the time entry reads hours and minutes, refuses the rest, and adjusts the tracked time", async () => {
    const board = await openBoard(browser);
    const { page } = board;
    await page.getByTestId("card-task-write").hover();
    await page.keyboard.press("a");
    await page.getByTestId("focus-overlay").getByTestId("time-entry").click();
    const field = page.getByLabel("Temps passé");
    assert.equal(await field.inputValue(), "0:10", "filled with the tracked time");
    for (const [text, readable] of [["1:75", false], ["abc", false], ["90m", true], ["1:30", true]] as const) {
      await field.fill(text);
      assert.equal(await field.getAttribute("aria-invalid"), String(!readable), text);
    }
    await field.fill("1:75");
    await field.press("Enter");
    await field.waitFor();
    await field.fill("90m");
    await field.press("Enter");
    await field.waitFor({ state: "detached" });
    await page.getByTestId("focus-overlay").getByTestId("time-entry").getByText("1:30").waitFor();
    const writes = await eventually(board.writes, hasWrite(/adjust/), "adjust sent");
    assert.deepEqual(writes, ['POST /api/focus-sessions/adjust {"taskId":"task-write","totalSeconds":5400}']);
    await board.context.close();
  });
});

describe("focus mode's notes", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  const editor = (page: Page) => page.getByTestId("focus-overlay").locator('[contenteditable="true"]');
  const patches = async (board: Board) => (await board.writes()).filter((w) => w.startsWith("PATCH"));

  it("save 1.5 s after the typing stops, and at once on Escape", async () => {
    const board = await openBoard(browser, {}, Date.now());
    const { page } = board;
    await page.getByTestId("card-task-write").hover();
    await page.keyboard.press("a");
    await editor(page).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" Then review.");
    await page.clock.runFor(1_000);
    assert.deepEqual(await patches(board), []);
    await page.clock.runFor(600);
    const first = await eventually(() => patches(board), (p) => p.length === 1, "saved after the delay");
    assert.match(first[0], /"description":"<p>Outline first. Then review.<\/p>"/);

    await page.keyboard.type(" Done.");
    await page.keyboard.press("Escape");
    const both = await eventually(() => patches(board), (p) => p.length === 2, "saved on Escape");
    assert.match(both[1], /Then review. Done./);
    // Escape in the notes only left them; the next one closes the overlay.
    await page.getByTestId("focus-overlay").waitFor();
    assert.equal(await editor(page).evaluate((el) => el === document.activeElement || el.contains(document.activeElement)), false);
    await page.keyboard.press("Escape");
    await page.getByTestId("focus-overlay").waitFor({ state: "detached" });
    assert.equal((await patches(board)).length, 2, "nothing more to save");
    await board.context.close();
  });

  it("a failed save says so, keeps the text over closing and reopening, and is tried again", async () => {
    const board = await openBoard(browser, {}, Date.now());
    const { page } = board;
    await control("fault", { userId: board.userId, method: "PATCH", path: "/api/tasks", status: 500, times: 1 });
    await page.getByTestId("card-task-write").hover();
    await page.keyboard.press("a");
    await editor(page).click();
    await page.keyboard.press("End");
    await page.keyboard.type(" Kept.");
    await page.getByRole("button", { name: "Quitter le focus" }).click();
    await page.getByText("Failed to save focus notes").waitFor();
    await page.getByTestId("focus-mini-bar").getByText("Write the plan").click();
    await editor(page).getByText("Outline first. Kept.").waitFor();
    await page.clock.runFor(5_100);
    const saved = await eventually(
      async () => (await board.writes()).filter((w) => w.startsWith("PATCH")),
      (p) => p.length === 2,
      "retried",
    );
    assert.match(saved[1], /Outline first. Kept./);
    await board.context.close();
  });
});

describe("focus mode's heartbeat and sleep question", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  /** A board whose task-write runs a session started by Space, its heartbeats counted from then. */
  async function runningBoard() {
    const board = await openBoard(browser, {}, Date.now());
    await board.page.getByTestId("card-task-write").hover();
    await board.page.keyboard.press("Space");
    await board.page.getByTestId("focus-overlay").getByRole("button", { name: "STOP" }).waitFor();
    await eventually(async () => (await focusState(board.page)).isRunning, Boolean, "running");
    await eventually(board.writes, hasWrite(/start/), "started");
    // Wait for the confirmation, so the tick clock starts from it.
    await board.page.waitForTimeout(300);
    return board;
  }
  const writesSince = async (board: Board, from: number) => (await board.writes()).slice(from).map((w) => w.split(" ")[1]);

  it("a 50-minute jump of the wall clock alone asks, and \"Retirer ce temps\" stops at the sleep and starts at the wake", async () => {
    const board = await runningBoard();
    const { page } = board;
    const count = (await board.writes()).length;
    const now = await page.evaluate(() => Date.now());
    await page.clock.setSystemTime(now + 50 * MIN);
    await page.clock.runFor(30_000);
    const dialog = page.getByRole("alertdialog").or(page.getByRole("dialog"));
    await dialog.getByRole("heading", { name: "Ton ordinateur a dormi 50 min" }).waitFor({ state: "attached" });
    await dialog.getByText(/Le timer de « Write the plan » a continué de tourner de \d\d:\d\d à \d\d:\d\d\./).first().waitFor();
    await dialog.getByText("Garder ce temps").waitFor();
    await page.waitForTimeout(300);
    await screenshot(page, "focus-sleep-question-light");
    await dialog.getByText("Retirer ce temps").click();
    const paths = await eventually(() => writesSince(board, count), (p) => p.length >= 3, "stop then start");
    assert.deepEqual(paths, ["/api/focus-sessions/heartbeat", "/api/focus-sessions/stop", "/api/focus-sessions/start"]);
    const [, stop, start] = (await board.writes()).slice(count);
    assert.match(stop, /"sessionId":"focus-[^"]+","endedAt"/);
    assert.match(start, /"taskId":"task-write","startedAt"/);
    await page.getByTestId("focus-overlay").getByRole("button", { name: "STOP" }).waitFor();
    await board.context.close();
  });

  it("a 50-minute run of both clocks (a throttled page that stayed awake) and an 11-minute jump only beat", async () => {
    const board = await runningBoard();
    const { page } = board;
    const count = (await board.writes()).length;
    // Timers that fire once after the long pause, as in a throttled view.
    await page.clock.fastForward(50 * MIN);
    await eventually(() => writesSince(board, count), (p) => p.length === 1, "one heartbeat");
    await page.clock.fastForward(11 * MIN);
    await eventually(() => writesSince(board, count), (p) => p.length === 2, "a second heartbeat");
    await page.waitForTimeout(300);
    assert.deepEqual(await writesSince(board, count), ["/api/focus-sessions/heartbeat", "/api/focus-sessions/heartbeat"]);
    assert.equal(await page.getByText(/a dormi/).count(), 0);
    await board.context.close();
  });
});
