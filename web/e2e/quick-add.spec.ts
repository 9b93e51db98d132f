// Quick add in Chromium against the dev-service: the dashboard's own dialog in the web
// build (plus button, Enter, the posted task, the toasts, date mode, a failure), and in the
// simulated shell the quick-add panel's road to the main window ("open-quick-add",
// "create-task", "task-created", hide_quick_add_window) with its failures.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInOnLoginPage, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl, settled } from "./support/browser.ts";
import { openDesktop, type DesktopFrame } from "./support/desktop.ts";

const PLAIN = "What do you need to do?";
const FOCUS = "What are you focusing on?";

interface LoggedRequest { method: string; path: string; body: string; status: number }

/** The bodies of the POST /api/tasks requests whose title starts with the prefix. */
async function postedTasks(prefix: string): Promise<Record<string, unknown>[]> {
  const log = await control<LoggedRequest[]>("requests");
  return log
    .filter((r) => r.method === "POST" && r.path === "/api/tasks")
    .map((r) => JSON.parse(r.body || "{}") as Record<string, unknown>)
    .filter((body) => typeof body.title === "string" && body.title.startsWith(prefix));
}

async function eventually<T>(read: () => Promise<T> | T, holds: (value: T) => boolean, what: string, ms = 8000): Promise<T> {
  const end = Date.now() + ms;
  let value = await read();
  while (!holds(value) && Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await read();
  }
  assert.ok(holds(value), `${what}: ${JSON.stringify(value)}`);
  return value;
}

const DEFAULT_CONTEXT = { id: "qa-home", name: "Home", color: "#22c55e", parentId: null, isPersonal: true, isDefault: true };
const WORK = { id: "qa-work", name: "Work", color: "#3b82f6", parentId: null, isPersonal: false, isDefault: false };

/** An event sent by a window's page, as its own bridge sends it. */
const emitFrom = (page: Page, event: string, payload: unknown) =>
  page.evaluate(
    ([name, body]) =>
      (window as unknown as { __TAURI__: { event: { emit(e: string, p: unknown): Promise<void> } } }).__TAURI__.event.emit(name as string, body),
    [event, payload] as const,
  );

const unique = (what: string) => `${what} ${Date.now().toString(36)}${Math.random().toString(36).slice(2, 6)}`;

/** The start of a Paris day (the accounts' zone) as the pages post it: "yyyy-MM-ddT00:00:00+01:00" in winter. */
function parisDayStart(day: string): string {
  for (const offset of ["+01:00", "+02:00"]) {
    const instant = new Date(`${day}T00:00:00${offset}`);
    if (new Intl.DateTimeFormat("en-GB", { timeZone: "Europe/Paris", hour: "2-digit", hourCycle: "h23" }).format(instant) === "00") {
      return `${day}T00:00:00${offset}`;
    }
  }
  throw new Error(`no Paris midnight on ${day}`);
}

/** The 15th of the month of the user's today (Paris), as "yyyy-MM-dd": the month the date picker opens on. */
const fifteenthOfThisMonth = async (_page: Page) =>
  `${new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date()).slice(0, 8)}15`;

async function pickFifteenth(page: Page) {
  await page.getByRole("button", { name: "Set date" }).click();
  await page.getByRole("button", { name: "Pick a date" }).click();
  await page.getByRole("grid").getByRole("gridcell", { name: "15", exact: true }).first().click();
}

describe("web build: the dashboard's quick-add dialog", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  async function signedInDashboard(timezoneId: string, colorScheme: "light" | "dark" = "light") {
    const context: BrowserContext = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US", timezoneId, colorScheme });
    const page = await context.newPage();
    const user = await verifiedUser("Quick Adder");
    await control("seed", { userId: user.id, tags: [DEFAULT_CONTEXT, WORK] });
    await signInOnLoginPage(page, user.email, PASSWORD);
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    return { context, page, user };
  }

  it("opens from the plus button, creates on Enter with the default context, says so, and starts empty next time", async () => {
    const { context, page } = await signedInDashboard("Europe/Paris");
    try {
      const title = unique("Buy milk");
      await page.getByRole("button", { name: "Quick add task" }).click();
      const field = page.getByPlaceholder(PLAIN);
      await field.waitFor();
      // The hint strip and the footer's choices.
      await page.getByText("or click outside to cancel").waitFor();
      assert.equal(await page.getByRole("combobox", { name: "Horizon" }).innerText(), "Next 3 Days");
      assert.equal(await page.getByRole("combobox", { name: "Duration" }).innerText(), "30 min");
      await page.getByText("Home").first().waitFor();
      await screenshot(page, "quick-add-web-light");

      await field.fill(`  ${title} `);
      await field.press("Enter");
      await page.getByText("Task created").waitFor();
      await field.waitFor({ state: "detached" });
      const [body] = await eventually(() => postedTasks(title), (list) => list.length === 1, "one POST");
      assert.deepEqual(body, { title, deadlineType: "next_3_days", duration: 30, tagId: DEFAULT_CONTEXT.id });

      await page.getByRole("button", { name: "Quick add task" }).click();
      assert.equal(await page.getByPlaceholder(PLAIN).inputValue(), "", "a new opening starts empty");
      // Escape closes; nothing more is sent.
      await page.keyboard.press("Escape");
      await page.getByPlaceholder(PLAIN).waitFor({ state: "detached" });
      assert.equal((await postedTasks(title)).length, 1);
    } finally {
      await context.close();
    }
  });

  it("an Enter pressed before the tags have come still files the task under the default context", async () => {
    const context: BrowserContext = await browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US", timezoneId: "Europe/Paris" });
    try {
      const page = await context.newPage();
      const user = await verifiedUser("Early Adder");
      await control("seed", { userId: user.id, tags: [DEFAULT_CONTEXT, WORK] });
      // Every read of the tags is answered late, from the first page on.
      await control("fault", { method: "GET", path: "/api/tags$", delayMs: 4000, times: 10, userId: user.id });
      await signInOnLoginPage(page, user.email, PASSWORD);
      await page.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
      const title = unique("Early task");
      await page.getByRole("button", { name: "Quick add task" }).click();
      const field = page.getByPlaceholder(PLAIN);
      await field.fill(title);
      assert.equal(await page.getByRole("dialog").getByText("Home").count(), 0, "the tags have not come yet");
      await field.press("Enter");
      await page.getByText("Task created").waitFor({ timeout: 15_000 });
      const [body] = await eventually(() => postedTasks(title), (list) => list.length === 1, "one POST");
      assert.deepEqual(body, { title, deadlineType: "next_3_days", duration: 30, tagId: DEFAULT_CONTEXT.id });
    } finally {
      await context.close();
    }
  });

  it("west of Greenwich, date mode posts the picked day as its start in the user's zone; a double Enter posts once", async () => {
    const { context, page, user } = await signedInDashboard("America/Los_Angeles", "dark");
    try {
      const title = unique("Dentist");
      await page.getByRole("button", { name: "Quick add task" }).click();
      const field = page.getByPlaceholder(PLAIN);
      await field.fill(title);
      await pickFifteenth(page);
      await page.getByRole("combobox", { name: "Duration" }).click();
      await page.getByRole("option", { name: "1 hour", exact: true }).click();
      await page.getByRole("button", { name: "Show more" }).click();
      await page.getByText("Description").waitFor();
      await page.locator(".ProseMirror").click();
      await page.keyboard.type("Bring the card");
      await screenshot(page, "quick-add-web-dark-date");

      await field.focus();
      // Slow the service down so both presses land while the first request runs.
      await control("fault", { method: "POST", path: "/api/tasks$", delayMs: 600, times: 1, userId: user.id });
      await field.press("Enter");
      await field.press("Enter");
      await page.getByText("Task created").waitFor();
      const [body] = await eventually(() => postedTasks(title), (list) => list.length >= 1, "a POST");
      assert.deepEqual(body, {
        title, description: "<p>Bring the card</p>", scheduledDate: parisDayStart(await fifteenthOfThisMonth(page)), duration: 60, tagId: DEFAULT_CONTEXT.id,
      });
      await page.waitForTimeout(700);
      assert.equal((await postedTasks(title)).length, 1, "the second Enter was dropped");
    } finally {
      await context.close();
    }
  });

  it("a failed creation keeps the dialog and its text, and the next submit goes through", async () => {
    const { context, page, user } = await signedInDashboard("Europe/Paris");
    try {
      const title = unique("Fragile");
      await control("fault", { method: "POST", path: "/api/tasks$", status: 500, body: "down", times: 1, userId: user.id });
      await page.getByRole("button", { name: "Quick add task" }).click();
      const field = page.getByPlaceholder(PLAIN);
      await field.fill(title);
      await page.getByRole("button", { name: "Create task" }).click();
      await page.getByText("Failed to create task").waitFor();
      assert.equal(await field.inputValue(), title, "the text stays");
      // A user's retry comes after reading the error, past the double-click interval of the first press.
      await page.waitForTimeout(600);
      await page.getByRole("button", { name: "Create task" }).click();
      // The success is said in a toast (read as it shows: a loaded machine may take its few seconds past the wait).
      await page.locator("[data-sonner-toast]").filter({ hasText: "Task created" }).waitFor();
      await field.waitFor({ state: "detached" });
    } finally {
      await context.close();
    }
  });
});

describe("desktop build: the quick-add panel and the main window", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  interface Panel extends DesktopFrame { main: Page; panel: Page; logs: string[] }

  async function openPanel(options: { labels?: ("main" | "quick-add")[] } = {}): Promise<Panel> {
    const labels = options.labels ?? ["main", "quick-add"];
    // The console of every window, from before the pages start.
    const logs: string[] = [];
    const desktop = await openDesktop(browser, {
      labels,
      setup: async (context) => {
        context.on("console", (message) => logs.push(message.text()));
      },
      // A finished tutorial, so that the first page sends this account to the board.
      beforeLoad: (userId) => control("seed", { userId, tags: [DEFAULT_CONTEXT, WORK], settings: { hasCompletedOnboarding: true } }),
    });
    desktop.shell.handle("hide_quick_add_window", () => null);
    desktop.shell.handle("focus_main_window", () => null);
    const panel = desktop.page("quick-add");
    await panel.getByTestId("window-view").waitFor();
    const main = labels.includes("main") ? desktop.page("main") : panel;
    if (labels.includes("main")) await main.getByTestId("dashboard-frame").waitFor({ timeout: 15_000 });
    return { ...desktop, main, panel, logs };
  }

  const emitted = (desktop: DesktopFrame, event: string) =>
    desktop.shell.callsOf("plugin:event|emit").filter((call) => call.args.event === event);

  it("open-quick-add, then two fast Enters: one create-task, one POST, one success, one hide", async () => {
    const desktop = await openPanel();
    try {
      const { panel, main, shell } = desktop;
      // The panel has no plus button; the dashboard has its own.
      assert.equal(await panel.getByRole("button", { name: "Quick add task" }).count(), 0);
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      await field.waitFor();
      assert.equal(await panel.getByText("or click outside to cancel").count(), 0, "no hints in the panel");
      const title = unique("From the panel");
      await field.fill(title);
      await screenshot(panel, "quick-add-panel-light");
      // The service answers slowly, so the second Enter lands while the first is still on its way.
      await control("fault", { method: "POST", path: "/api/tasks$", delayMs: 1500, times: 1, userId: desktop.userId });
      await field.press("Enter");
      await panel.getByRole("button", { name: "Creating..." }).waitFor();
      await field.press("Enter");

      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 1, "the panel hid");
      await main.getByText("Task created").waitFor();
      await panel.waitForTimeout(500);
      const creates = emitted(desktop, "create-task");
      assert.equal(creates.length, 1, "one create-task");
      assert.equal(creates[0].label, "quick-add");
      assert.deepEqual(creates[0].args.payload, { title, deadlineType: "next_3_days", duration: 30, tagId: DEFAULT_CONTEXT.id, startFocus: false });
      assert.deepEqual(emitted(desktop, "task-created").map((c) => [c.label, c.args.payload]), [["main", { success: true }]]);
      const posted = await postedTasks(title);
      assert.deepEqual(posted, [{ title, deadlineType: "next_3_days", duration: 30, tagId: DEFAULT_CONTEXT.id }]);
      assert.equal(shell.callsOf("hide_quick_add_window").length, 1);
      assert.ok(desktop.logs.includes("[quick-add] Already submitting, ignoring"), desktop.logs.join("\n"));
      // The main window refreshes its list; the task is on the service.
      const listed = await fetch(`${serviceUrl()}/api/tasks`, { headers: { Authorization: `Bearer ${desktop.token}` } });
      const tasks = (await listed.json()) as { title: string }[];
      assert.ok(tasks.some((task) => task.title === title));

      // The next opening starts empty; a picked day travels as its text, and main posts it as the day's start in the user's zone.
      await shell.emit("open-quick-add", {});
      await field.waitFor();
      assert.equal(await field.inputValue(), "");
      const dated = unique("Dated");
      await field.fill(dated);
      await pickFifteenth(panel);
      await panel.getByRole("button", { name: "Create task" }).click();
      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 2, "the panel hid again");
      const day = await fifteenthOfThisMonth(panel);
      assert.equal(emitted(desktop, "create-task").at(-1)?.args.payload && (emitted(desktop, "create-task").at(-1)!.args.payload as { scheduledDate?: string }).scheduledDate, day);
      assert.deepEqual(await postedTasks(dated), [{ title: dated, scheduledDate: parisDayStart(day), duration: 30, tagId: DEFAULT_CONTEXT.id }]);
    } finally {
      await desktop.shell.close();
    }
  });

  it("a 500 keeps the panel's text and shows the error; the next submit succeeds and hides the panel", async () => {
    const desktop = await openPanel();
    try {
      const { panel, main, shell, userId } = desktop;
      await control("fault", { method: "POST", path: "/api/tasks$", status: 500, body: "the service is down", times: 1, userId });
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      const title = unique("Retry me");
      await field.fill(title);
      await field.press("Enter");
      await panel.getByText("the service is down").waitFor();
      await main.getByText("Failed to create task").waitFor();
      assert.equal(await field.inputValue(), title);
      assert.equal(shell.callsOf("hide_quick_add_window").length, 0);
      // Toasts slide in: the picture is taken once this one has arrived.
      await panel.locator("[data-sonner-toast][data-mounted=true]").first().waitFor();
      await settled(panel);
      await screenshot(panel, "quick-add-panel-error");
      await field.press("Enter");
      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 1, "hidden after the success");
      assert.equal((await postedTasks(title)).length, 2);
    } finally {
      await desktop.shell.close();
    }
  });

  it("ignores a create-task from another sender, answers a malformed one from the panel as a failure", async () => {
    const desktop = await openPanel();
    try {
      const { panel, main, shell } = desktop;
      const forged = unique("Forged");
      await emitFrom(main, "create-task", { title: forged, duration: 30, tagId: null, startFocus: false });
      await shell.emit("create-task", { title: forged, duration: 30, tagId: null, startFocus: false });
      await main.waitForTimeout(800);
      assert.deepEqual(emitted(desktop, "task-created"), [], "no answer to a create-task the panel did not send");
      assert.deepEqual(await postedTasks(forged), []);

      // A forged answer does not release the panel either.
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      await field.fill(unique("Waiting"));
      await control("fault", { method: "POST", path: "/api/tasks$", delayMs: 1500, times: 1, userId: desktop.userId });
      await field.press("Enter");
      await panel.getByRole("button", { name: "Creating..." }).waitFor();
      await emitFrom(panel, "task-created", { success: true });
      await panel.waitForTimeout(200);
      assert.equal(await field.inputValue() !== "", true, "still waiting with its text");
      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 1, "released by main's answer");

      for (const [payload, reason] of [
        [{ title: "  ", duration: 30, tagId: null }, "the title is empty"],
        [{ title: "x", duration: 30, scheduledDate: "2026-05-12T00:00:00Z", tagId: null }, 'the day is not "yyyy-MM-dd"'],
        [{ title: "x", duration: 2.5, tagId: null }, "the duration is not a whole number of minutes"],
        [{ title: "x", duration: 30, tagId: 4 }, "the tag id is not a text"],
      ] as const) {
        const before = emitted(desktop, "task-created").length;
        await emitFrom(panel, "create-task", payload);
        const answers = await eventually(() => emitted(desktop, "task-created"), (list) => list.length === before + 1, "an answer");
        assert.deepEqual(answers.at(-1)?.args.payload, { success: false, error: `Invalid task: ${reason}` });
      }
    } finally {
      await desktop.shell.close();
    }
  });

  it("the focus form sends today, no horizon and startFocus; Gérer mes tags brings main forward on the tags", async () => {
    const desktop = await openPanel();
    try {
      const { panel, shell } = desktop;
      await shell.emit("open-quick-add", { startFocus: true });
      const field = panel.getByPlaceholder(FOCUS);
      await field.waitFor();
      await panel.getByText("Focus mode").waitFor();
      await panel.getByText("· ↵ starts the timer").waitFor();
      assert.equal(await panel.getByRole("button", { name: "Show more" }).count(), 0, "no details in the focus form");
      assert.equal(await panel.getByRole("button", { name: "Set date" }).count(), 0);
      await screenshot(panel, "quick-add-panel-focus");
      const title = unique("Deep work");
      await field.fill(title);
      await panel.getByRole("button", { name: "Start focus" }).click();
      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 1, "the panel hid");
      // The user's today (Paris, like the browser here).
      const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date());
      assert.deepEqual(emitted(desktop, "create-task")[0].args.payload, { title, scheduledDate: today, duration: 30, tagId: DEFAULT_CONTEXT.id, startFocus: true });
      assert.deepEqual(await postedTasks(title), [{ title, scheduledDate: parisDayStart(today), duration: 30, tagId: DEFAULT_CONTEXT.id }]);

      // "#" with no matching tag, then Enter: the manage-tags row, in the panel, asks the shell once.
      await shell.emit("open-quick-add", { startFocus: false });
      await panel.getByPlaceholder(PLAIN).fill("Tidy #zzz");
      await panel.getByText("No tags found").waitFor();
      await panel.getByPlaceholder(PLAIN).press("Enter");
      await eventually(() => shell.callsOf("focus_main_window").length, (n) => n === 1, "focus_main_window");
      await panel.waitForTimeout(300);
      assert.deepEqual(shell.callsOf("focus_main_window").map((c) => [c.label, c.args]), [["quick-add", { path: "/settings/tags" }]]);
      assert.equal(await panel.getByPlaceholder(PLAIN).inputValue(), "Tidy ");
    } finally {
      await desktop.shell.close();
    }
  });

  it("with no dashboard in main: its answer says so once the frame left, and with no main at all the panel gives up", async () => {
    const desktop = await openPanel();
    try {
      const { panel, main, shell } = desktop;
      // The dashboard unmounts (the sign-in page is outside it); the page's listener stays, alone.
      await shell.emit("navigate-to", "/forgot-password");
      await main.waitForURL(/\/forgot-password\/$/);
      await main.getByTestId("dashboard-frame").waitFor({ state: "detached" });
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      const title = unique("Nobody home");
      await field.fill(title);
      await field.press("Enter");
      await panel.getByText("Quorvel's main window is signed out: sign in there, then try again").waitFor();
      assert.equal(await field.inputValue(), title);
      assert.deepEqual(await postedTasks(title), []);

      // Back on the dashboard: a second mount installs no second listener.
      await main.getByRole("link", { name: "Retour à la connexion" }).click();
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 20_000 });
      await field.press("Enter");
      await eventually(() => shell.callsOf("hide_quick_add_window").length, (n) => n === 1, "created through the new frame");
      assert.equal((await postedTasks(title)).length, 1, "one listener, one POST");
      assert.ok(desktop.logs.includes("[tauri-task-handler] Listener already active, skipping"), desktop.logs.join("\n"));
      assert.equal(desktop.logs.filter((line) => line === "[tauri-task-handler] Setting up listener").length, 1);
    } finally {
      await desktop.shell.close();
    }

    const alone = await openPanel({ labels: ["quick-add"] });
    try {
      const { panel, shell } = alone;
      await panel.clock.install();
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      const title = unique("Into the void");
      await field.fill(title);
      await field.press("Enter");
      await panel.getByRole("button", { name: "Creating..." }).waitFor();
      await panel.clock.fastForward(14_000);
      assert.equal(await panel.getByRole("button", { name: "Creating..." }).count(), 1, "still waiting at 14 s");
      await panel.clock.fastForward(1_500);
      await panel.getByText("The main window did not answer: make sure Quorvel is open and signed in, then try again").waitFor();
      assert.equal(await field.inputValue(), title, "what was typed stays");
      await panel.getByRole("button", { name: "Create task" }).waitFor();
      assert.equal(shell.callsOf("hide_quick_add_window").length, 0);
    } finally {
      await alone.shell.close();
    }
  });

  it("keeps the panel's text when the shell hides it, and empties it when the dialog is closed from itself", async () => {
    const desktop = await openPanel({ labels: ["quick-add"] });
    try {
      const { panel, shell } = desktop;
      await shell.emit("open-quick-add", { startFocus: false });
      const field = panel.getByPlaceholder(PLAIN);
      await field.fill("Half typed");
      // The shell hides and shows the panel again: the page hears only the next opening.
      await shell.emit("open-quick-add", { startFocus: false });
      assert.equal(await field.inputValue(), "Half typed");
      // An open-quick-add that a page sends is not the shell's.
      await panel.keyboard.press("Escape");
      await field.waitFor({ state: "detached" });
      assert.equal(shell.callsOf("hide_quick_add_window").length, 1, "the closed dialog hides the panel");
      await emitFrom(panel, "open-quick-add", { startFocus: false });
      await panel.waitForTimeout(300);
      assert.equal(await field.count(), 0, "a page's open-quick-add is ignored");
      await shell.emit("open-quick-add", { startFocus: false });
      assert.equal(await field.inputValue(), "", "Escape emptied the form");
    } finally {
      await desktop.shell.close();
    }
  });
});

