// One press, one request, in Chromium against the dev-service (web build): every action that sends
// a request or moves a flow on, pressed as a fast double click and as two presses 30 ms apart,
// leaves exactly one request per intent in the service's log, and the page ends showing what the
// service holds. Then two tabs editing one task, and the floating toasts and mini bar kept off
// the pages' primary buttons.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";
import { control, requestLog, launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { dragCard } from "./support/board.ts";

const ZONE = "Europe/Paris";
const SETTLED = { timeout: 15_000 };

interface LoggedRequest { method: string; path: string; body: string; headers: Record<string, string> }
interface Data {
  tasks: (Record<string, unknown> & { id: string; userId: string; title: string })[];
  tags: (Record<string, unknown> & { userId: string; name: string })[];
  settings: Record<string, Record<string, unknown>>;
  dailyRituals: (Record<string, unknown> & { userId: string })[];
}

/** Today's day in the user's zone, and an instant at hh:00 Paris time on it. */
const parisDay = (date = new Date()) => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(date);
function todayAt(hh: number): string {
  for (const offset of ["+01:00", "+02:00"]) {
    const candidate = new Date(`${parisDay()}T${String(hh).padStart(2, "0")}:00:00${offset}`);
    if (parisDay(candidate) === parisDay() && new Intl.DateTimeFormat("en-GB", { timeZone: ZONE, hour: "2-digit", hour12: false }).format(candidate) === String(hh).padStart(2, "0")) {
      return candidate.toISOString();
    }
  }
  throw new Error("no offset");
}

const task = (id: string, title: string, fields: Record<string, unknown> = {}) => ({ ...TASK_SEED_BASE, id, title, ...fields });

interface Account {
  userId: string;
  p: string;
  context: BrowserContext;
  page: Page;
  /** This account's requests of a method and path, oldest first. */
  requests(method: string, path: string): Promise<LoggedRequest[]>;
  data(): Promise<Data>;
}

interface Seed {
  tasks?: (p: string) => Record<string, unknown>[];
  tags?: (p: string) => Record<string, unknown>[];
  settings?: Record<string, unknown>;
  dailyRituals?: (p: string) => Record<string, unknown>[];
}

async function account(browser: Browser, seed: Seed = {}): Promise<Account> {
  const user = await verifiedUser("Press Tester");
  const p = user.id.slice(0, 8);
  await control("seed", {
    userId: user.id,
    settings: { hasCompletedOnboarding: true, timezone: ZONE, ritualMode: "separate", ...seed.settings },
    tasks: seed.tasks?.(p) ?? [],
    tags: seed.tags?.(p) ?? [],
    dailyRituals: seed.dailyRituals?.(p) ?? [],
    calendarEvents: [],
  });
  // The frame's own roll-over moves nothing, so the days stay as seeded.
  await control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20, userId: user.id });
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: ZONE });
  await signInContext(context, user.email, PASSWORD);
  const cookie = (await context.cookies(serviceUrl())).find((c) => c.name === "quorvel.session-token")!.value;
  const page = await context.newPage();
  return {
    userId: user.id,
    p,
    context,
    page,
    requests: async (method, path) =>
      (await requestLog<LoggedRequest>({ userId: user.id, method, path })).filter((r) => (r.headers.cookie ?? "").includes(cookie)),
    data: async () => {
      const all = (await (await fetch(`${serviceUrl()}/__test/data`)).json()) as Data;
      return {
        tasks: all.tasks.filter((t) => t.userId === user.id),
        tags: all.tags.filter((t) => t.userId === user.id),
        settings: { [user.id]: all.settings[user.id] },
        dailyRituals: all.dailyRituals.filter((r) => r.userId === user.id),
      };
    },
  };
}

async function eventually(condition: () => Promise<boolean>, what: string, ms = 10_000) {
  const deadline = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > deadline) assert.fail(`timed out: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

type Press = "double click" | "two presses 30 ms apart";
const PRESSES: Press[] = ["double click", "two presses 30 ms apart"];

/** Presses the middle of the target twice, with real pointer events, the way `how` says. */
async function pressTwice(page: Page, target: Locator, how: Press) {
  // Aimed as a user aims: at where the control has come to rest, once a dialog has grown in.
  await target.click({ trial: true, ...SETTLED });
  const box = (await target.boundingBox())!;
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  if (how === "double click") {
    await page.mouse.dblclick(x, y);
    return;
  }
  await page.mouse.click(x, y);
  await page.waitForTimeout(30);
  await page.mouse.click(x, y);
}

/** Two Enters on a field: both in one task for the double press, else 30 ms apart. */
async function enterTwice(page: Page, field: Locator, how: Press) {
  await field.waitFor(SETTLED);
  if (how === "double click") {
    await field.evaluate((element) => {
      for (let i = 0; i < 2; i++) {
        element.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }));
      }
    });
    return;
  }
  await field.press("Enter");
  await page.waitForTimeout(30);
  // To whatever has the focus now: the field may be gone with its dialog.
  await page.keyboard.press("Enter");
}

const cardOf = (page: Page, title: string) => page.getByTestId("task-card").filter({ hasText: title });
const dialog = (page: Page) => page.getByRole("dialog");

async function openKanban(page: Page) {
  await page.goto(`${serviceUrl()}/kanban/`);
  await page.getByTestId("day-column").first().waitFor(SETTLED);
}

async function openTaskDialog(page: Page, title: string) {
  await cardOf(page, title).getByTestId("task-title").click();
  await dialog(page).getByPlaceholder("Task title").waitFor(SETTLED);
}

async function openQuickAdd(page: Page, title: string) {
  await page.goto(`${serviceUrl()}/backlog/`);
  await page.getByTestId("dashboard-frame").waitFor(SETTLED);
  await page.getByRole("button", { name: "Quick add task" }).click();
  const field = page.getByPlaceholder("What do you need to do?");
  await field.fill(title);
  return field;
}

async function toPlanningStep(page: Page, step: "highlight" | "upcoming" | "review") {
  await page.goto(`${serviceUrl()}/daily-planning/`);
  const planning = page.getByTestId("daily-planning");
  await planning.waitFor(SETTLED);
  if (step === "highlight") return;
  await page.getByRole("textbox", { name: "Highlight of the Day" }).fill("Ship it");
  await page.getByRole("button", { name: "Next", exact: true }).click();
  await upcomingStep(page);
  if (step === "upcoming") return;
  await page.getByRole("button", { name: "Next", exact: true }).click();
  await page.locator('[data-testid=daily-planning][data-step="review"]').waitFor(SETTLED);
  await page.waitForTimeout(600);
}

/** Waits for the upcoming step, the highlight step's exit done, so that one "Next" is on screen. */
async function upcomingStep(page: Page) {
  await page.locator('[data-testid=daily-planning][data-step="upcoming"]').waitFor(SETTLED);
  await page.getByTestId("upcoming-tasks").waitFor(SETTLED);
  await page.getByTestId("highlight-step").waitFor({ state: "detached", ...SETTLED });
  await page.waitForTimeout(600);
}

const wrapupStep = (page: Page, step: string) => page.locator(`[data-testid=daily-wrapup][data-step="${step}"]`);

interface Action {
  name: string;
  seed?: Seed;
  /** The presses that can be tried; a drag is one gesture whatever the press. */
  presses?: Press[];
  /** Brings the page to the control and presses it twice. */
  act(a: Account, how: Press): Promise<void>;
  /** The intents' requests: each must be in the log exactly `count` times (one by default). */
  intents: { method: string; path: string; count?: number }[];
  /** The page shows what the service holds. */
  check(a: Account, data: Data): Promise<void>;
}

const ACTIONS: Action[] = [
  {
    name: "create (quick add's button)",
    act: async ({ page }, how) => {
      await openQuickAdd(page, "Buy stamps");
      await pressTwice(page, page.getByRole("button", { name: "Create task" }), how);
    },
    intents: [{ method: "POST", path: "/api/tasks" }],
    check: async ({ page }, data) => {
      assert.equal(data.tasks.filter((t) => t.title === "Buy stamps").length, 1);
      await cardOf(page, "Buy stamps").first().waitFor(SETTLED);
      assert.equal(await cardOf(page, "Buy stamps").count(), 1);
    },
  },
  {
    name: "quick add (Enter)",
    act: async ({ page }, how) => enterTwice(page, await openQuickAdd(page, "Call the bank"), how),
    intents: [{ method: "POST", path: "/api/tasks" }],
    check: async ({ page }, data) => {
      assert.equal(data.tasks.filter((t) => t.title === "Call the bank").length, 1);
      await cardOf(page, "Call the bank").first().waitFor(SETTLED);
      assert.equal(await cardOf(page, "Call the bank").count(), 1);
    },
  },
  {
    name: "edit in the dialog (Save changes)",
    seed: { tasks: (p) => [task(`${p}-edit`, "Draft report", { scheduledDate: todayAt(10) })] },
    act: async ({ page }, how) => {
      await openKanban(page);
      await openTaskDialog(page, "Draft report");
      await dialog(page).getByPlaceholder("Task title").fill("Final report");
      await pressTwice(page, dialog(page).getByRole("button", { name: "Save changes" }), how);
    },
    intents: [{ method: "PATCH", path: "/api/tasks" }],
    check: async ({ page, p }, data) => {
      assert.equal(data.tasks.find((t) => t.id === `${p}-edit`)?.title, "Final report");
      await dialog(page).waitFor({ state: "detached" });
      await cardOf(page, "Final report").waitFor(SETTLED);
    },
  },
  {
    name: "edit in the dialog (Enter)",
    seed: { tasks: (p) => [task(`${p}-edit`, "Draft memo", { scheduledDate: todayAt(10) })] },
    act: async ({ page }, how) => {
      await openKanban(page);
      await openTaskDialog(page, "Draft memo");
      const title = dialog(page).getByPlaceholder("Task title");
      await title.fill("Final memo");
      await enterTwice(page, title, how);
    },
    intents: [{ method: "PATCH", path: "/api/tasks" }],
    check: async ({ page, p }, data) => {
      assert.equal(data.tasks.find((t) => t.id === `${p}-edit`)?.title, "Final memo");
      await dialog(page).waitFor({ state: "detached" });
      await cardOf(page, "Final memo").waitFor(SETTLED);
    },
  },
  {
    name: "drag to a day",
    presses: ["double click"],
    seed: { tasks: (p) => [task(`${p}-drag`, "Move me", { scheduledDate: todayAt(10) })] },
    act: async ({ page }) => {
      await openKanban(page);
      const card = cardOf(page, "Move me");
      const today = card.locator("xpath=ancestor::*[@data-testid='day-column']");
      await dragCard(page, card, today.locator("xpath=following-sibling::*[@data-testid='day-column'][1]"));
    },
    intents: [{ method: "PATCH", path: "/api/tasks" }],
    check: async ({ page, p }, data) => {
      const moved = data.tasks.find((t) => t.id === `${p}-drag`)!;
      const day = parisDay(new Date(String(moved.scheduledDate)));
      const tomorrow = parisDay(new Date(Date.now() + 86_400_000));
      assert.equal(day, tomorrow);
      const column = cardOf(page, "Move me").locator("xpath=ancestor::*[@data-testid='day-column']");
      const shown = await column.getAttribute("data-day");
      assert.equal(parisDay(new Date(shown!)), tomorrow);
    },
  },
  {
    name: "tick a card",
    seed: { tasks: (p) => [task(`${p}-tick`, "Water plants", { scheduledDate: todayAt(10) })] },
    act: async ({ page }, how) => {
      await openKanban(page);
      await pressTwice(page, page.getByRole("checkbox", { name: 'Complete "Water plants"' }), how);
    },
    intents: [{ method: "PATCH", path: "/api/tasks" }],
    check: async ({ page, p }, data) => {
      assert.equal(data.tasks.find((t) => t.id === `${p}-tick`)?.status, "done");
      await page.locator(`[data-testid=task-card][data-task-id="${p}-tick"][data-status="done"]`).waitFor(SETTLED);
    },
  },
  {
    name: "delete (the dialog's Oui)",
    seed: { tasks: (p) => [task(`${p}-del`, "Old chore", { scheduledDate: todayAt(10) })] },
    act: async ({ page }, how) => {
      await openKanban(page);
      await openTaskDialog(page, "Old chore");
      await dialog(page).getByRole("button", { name: "Delete" }).click();
      await page.waitForTimeout(600);
      await pressTwice(page, dialog(page).getByRole("button", { name: "Oui" }), how);
    },
    intents: [{ method: "DELETE", path: "/api/tasks" }],
    check: async ({ page }, data) => {
      assert.equal(data.tasks.length, 0);
      await dialog(page).waitFor({ state: "detached" });
      assert.equal(await cardOf(page, "Old chore").count(), 0);
    },
  },
  {
    name: "tag create",
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/settings/tags/`);
      await page.getByRole("button", { name: "Create context" }).click();
      await dialog(page).getByPlaceholder("Work, Personal...").fill("Errands");
      await pressTwice(page, page.getByRole("button", { name: "Create", exact: true }), how);
    },
    intents: [{ method: "POST", path: "/api/tags" }],
    check: async ({ page }, data) => {
      assert.equal(data.tags.filter((t) => t.name === "Errands").length, 1);
      await dialog(page).waitFor({ state: "detached" });
      await eventually(async () => (await page.getByText("Errands", { exact: true }).count()) === 1, "one Errands row");
    },
  },
  {
    name: "settings switch",
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/settings/behavior/`);
      await pressTwice(page, page.getByRole("switch", { name: "Auto-move events on completion", exact: true }), how);
    },
    intents: [{ method: "PATCH", path: "/api/user/settings" }],
    check: async ({ page, userId }, data) => {
      const stored = data.settings[userId].autoMoveEventsOnComplete;
      const toggle = page.getByRole("switch", { name: "Auto-move events on completion", exact: true });
      await eventually(async () => (await toggle.getAttribute("aria-checked")) === String(stored), "the switch shows the stored value");
      await page.waitForTimeout(600);
      assert.equal(await toggle.getAttribute("aria-checked"), String(stored));
    },
  },
  {
    name: "planning: the highlight's Next",
    act: async ({ page }, how) => {
      await toPlanningStep(page, "highlight");
      await page.getByRole("textbox", { name: "Highlight of the Day" }).fill("Ship the release");
      await pressTwice(page, page.getByRole("button", { name: "Next", exact: true }), how);
    },
    intents: [{ method: "POST", path: "/api/tasks" }],
    check: async ({ page }, data) => {
      assert.equal(data.tasks.filter((t) => t.title === "Ship the release").length, 1);
      await upcomingStep(page);
      assert.equal(await cardOf(page, "Ship the release").count(), 1);
    },
  },
  {
    name: "planning: the upcoming step's Next",
    seed: { tasks: (p) => [task(`${p}-a`, "First of today", { scheduledDate: todayAt(9) }), task(`${p}-b`, "Second of today", { scheduledDate: todayAt(11) })] },
    act: async ({ page }, how) => {
      await toPlanningStep(page, "upcoming");
      await pressTwice(page, page.getByRole("button", { name: "Next", exact: true }), how);
    },
    // The highlight typed on the way there; the step itself sends nothing.
    intents: [{ method: "POST", path: "/api/tasks" }, { method: "PATCH", path: "/api/tasks", count: 0 }],
    check: async ({ page }) => {
      await page.locator('[data-testid=daily-planning][data-step="review"]').waitFor(SETTLED);
      await page.waitForTimeout(300);
      assert.equal(await dialog(page).count(), 0, "the second press opened no task");
    },
  },
  {
    name: "planning: Start my day",
    seed: { tasks: (p) => [task(`${p}-a`, "Plan item", { scheduledDate: todayAt(9) })] },
    act: async ({ page }, how) => {
      await toPlanningStep(page, "review");
      await pressTwice(page, page.getByRole("button", { name: "Start my day" }), how);
    },
    intents: [{ method: "POST", path: "/api/daily-ritual" }],
    check: async ({ page }, data) => {
      assert.equal(data.dailyRituals.length, 1);
      await page.locator('[data-testid=daily-planning][data-step="ready"]').waitFor(SETTLED);
    },
  },
  {
    name: "wrap-up: Continue to summary",
    seed: { tasks: (p) => [task(`${p}-open`, "Unfinished thing", { scheduledDate: todayAt(9) })] },
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/daily-wrapup/`);
      await page.getByText("1 task will be rolled over to tomorrow").waitFor(SETTLED);
      await pressTwice(page, page.getByRole("button", { name: "Continue to summary" }), how);
    },
    intents: [{ method: "POST", path: "/api/tasks/rollover" }],
    check: async ({ page, p }, data) => {
      assert.equal(data.tasks.find((t) => t.id === `${p}-open`)?.rollupCount, 1);
      await wrapupStep(page, "summary").waitFor(SETTLED);
    },
  },
  {
    name: "wrap-up: Complete wrap-up",
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/daily-wrapup/`);
      await page.getByRole("button", { name: "Continue to summary" }).click();
      await wrapupStep(page, "summary").waitFor(SETTLED);
      await page.waitForTimeout(600);
      await pressTwice(page, page.getByRole("button", { name: "Complete wrap-up" }), how);
    },
    intents: [{ method: "POST", path: "/api/daily-ritual" }],
    check: async ({ page }, data) => {
      assert.ok(data.dailyRituals[0]?.wrapupCompletedAt);
      await wrapupStep(page, "completed").waitFor(SETTLED);
    },
  },
  {
    name: "wrap-up: Done with changed notes",
    seed: { dailyRituals: () => [{ date: parisDay(), highlightId: null, timeline: [], notes: null, wrapupCompletedAt: new Date().toISOString() }] },
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/daily-wrapup/`);
      await page.getByRole("button", { name: "Review wrap-up" }).click();
      await page.getByRole("button", { name: "Continue to summary" }).click();
      await wrapupStep(page, "summary").waitFor(SETTLED);
      const editor = page.locator(".ProseMirror").first();
      await editor.click();
      await page.keyboard.type("A calm day");
      await page.waitForTimeout(600);
      await pressTwice(page, page.getByRole("button", { name: "Done" }), how);
    },
    intents: [{ method: "POST", path: "/api/daily-ritual" }],
    check: async ({ page }, data) => {
      assert.match(String(data.dailyRituals[0]?.notes), /A calm day/);
      await wrapupStep(page, "completed").waitFor(SETTLED);
    },
  },
  {
    name: "onboarding step 4",
    seed: { settings: { hasCompletedOnboarding: false } },
    act: async ({ page }, how) => {
      await page.goto(`${serviceUrl()}/onboarding/`);
      const onStep = (n: number) => page.locator(`[data-testid="onboarding-step"][data-step="${n}"]`).waitFor(SETTLED);
      await onStep(1);
      await page.getByRole("button", { name: "Get started", exact: true }).click();
      for (const n of [2, 3]) {
        await onStep(n);
        await page.waitForTimeout(600);
        await page.getByRole("button", { name: "Continue", exact: true }).click();
      }
      await onStep(4);
      await page.waitForTimeout(600);
      await page.getByRole("radio", { name: /Evening ritual/ }).click();
      await pressTwice(page, page.getByRole("button", { name: "Continue", exact: true }), how);
    },
    intents: [{ method: "PATCH", path: "/api/user/settings" }],
    check: async ({ page, userId }, data) => {
      assert.equal(data.settings[userId].ritualMode, "evening");
      await page.locator('[data-testid="onboarding-step"][data-step="5"]').waitFor(SETTLED);
      await page.waitForTimeout(600);
      assert.equal(await page.locator('[data-testid="onboarding-step"][data-step="6"]').count(), 0, "no step skipped");
    },
  },
  {
    name: "focus mode: complete the focused task",
    seed: { tasks: (p) => [task(`${p}-focus`, "Deep work", { scheduledDate: todayAt(10) }), task(`${p}-under`, "Beneath it", { scheduledDate: todayAt(11) })] },
    act: async ({ page }, how) => {
      await openKanban(page);
      await openTaskDialog(page, "Deep work");
      await dialog(page).getByRole("button", { name: "Focus mode" }).click();
      const done = page.getByTestId("focus-overlay").getByRole("checkbox", { name: "Compléter la tâche" });
      await done.waitFor(SETTLED);
      await page.waitForTimeout(600);
      await pressTwice(page, done, how);
    },
    intents: [{ method: "PATCH", path: "/api/tasks" }],
    check: async ({ page, p }, data) => {
      assert.equal(data.tasks.find((t) => t.id === `${p}-focus`)?.status, "done");
      assert.equal(data.tasks.find((t) => t.id === `${p}-under`)?.status, "planned");
      await page.getByTestId("focus-overlay").waitFor({ state: "detached" });
      await page.locator(`[data-testid=task-card][data-task-id="${p}-focus"][data-status="done"]`).waitFor(SETTLED);
      await page.waitForTimeout(300);
      assert.equal(await dialog(page).count(), 0, "the second press landed on nothing beneath");
    },
  },
];

describe("one press, one request (web build)", () => {
  let browser: Browser;
  const contexts: BrowserContext[] = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    for (const context of contexts) await context.close().catch(() => {});
    await browser?.close();
  });

  for (const action of ACTIONS) {
    for (const how of action.presses ?? PRESSES) {
      it(`${action.name} × ${how}`, async () => {
        const a = await account(browser, action.seed);
        contexts.push(a.context);
        const errors: string[] = [];
        a.page.on("pageerror", (error) => errors.push(String(error)));
        await action.act(a, how);
        for (const intent of action.intents) {
          const want = intent.count ?? 1;
          if (want > 0) await eventually(async () => (await a.requests(intent.method, intent.path)).length >= want, `${intent.method} ${intent.path}`);
        }
        // Late second requests would land within this.
        await a.page.waitForTimeout(800);
        for (const intent of action.intents) {
          const seen = await a.requests(intent.method, intent.path);
          assert.equal(seen.length, intent.count ?? 1, `${intent.method} ${intent.path}: ${JSON.stringify(seen.map((r) => r.body))}`);
        }
        await action.check(a, await a.data());
        assert.deepEqual(errors, []);
        await a.context.close();
      });
    }
  }
});

describe("two tabs of one account", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });

  it("a duration set in one tab and a title set in the other both survive, and both tabs show both", async () => {
    const a = await account(browser, { tasks: (p) => [task(`${p}-shared`, "Shared task", { scheduledDate: todayAt(10), duration: 30 })] });
    const tabA = a.page;
    const tabB = await a.context.newPage();
    await openKanban(tabA);
    await openKanban(tabB);

    // Tab B opens the task first, then tab A sets its duration.
    await tabB.bringToFront();
    await openTaskDialog(tabB, "Shared task");
    await tabA.bringToFront();
    await openTaskDialog(tabA, "Shared task");
    await dialog(tabA).getByRole("combobox", { name: "Duration" }).click();
    await tabA.getByRole("option", { name: "1 hour" }).click();
    await dialog(tabA).getByRole("button", { name: "Save changes" }).click();
    await dialog(tabA).waitFor({ state: "detached" });
    await eventually(async () => (await a.data()).tasks[0].duration === 60, "the duration stored");

    // Tab B, still showing 30 min, renames the task.
    await tabB.bringToFront();
    await dialog(tabB).getByPlaceholder("Task title").fill("Renamed task");
    await dialog(tabB).getByRole("button", { name: "Save changes" }).click();
    await dialog(tabB).waitFor({ state: "detached" });
    await eventually(async () => (await a.data()).tasks[0].title === "Renamed task", "the title stored");
    const stored = (await a.data()).tasks[0];
    assert.equal(stored.duration, 60, "the rename did not write the stale duration back");

    const patches = (await a.requests("PATCH", "/api/tasks")).map((r) => JSON.parse(r.body));
    assert.deepEqual(patches, [{ id: `${a.p}-shared`, duration: 60 }, { id: `${a.p}-shared`, title: "Renamed task" }]);

    // Tab A comes back to the front: it reads the list again and shows B's title with its own duration.
    await tabA.bringToFront();
    await tabA.evaluate(() => window.dispatchEvent(new Event("focus")));
    await cardOf(tabA, "Renamed task").waitFor(SETTLED);
    assert.match(await cardOf(tabA, "Renamed task").innerText(), /1h/);
    await cardOf(tabB, "Renamed task").waitFor(SETTLED);
    assert.match(await cardOf(tabB, "Renamed task").innerText(), /1h/);
    await a.context.close();
  });

  it("an open dialog shows the other tab's change in the fields the user has not touched, and keeps the ones typed", async () => {
    const a = await account(browser, { tasks: (p) => [task(`${p}-open`, "Open here", { scheduledDate: todayAt(10), duration: 30 })] });
    const tabA = a.page;
    await openKanban(tabA);
    await openTaskDialog(tabA, "Open here");
    await dialog(tabA).getByPlaceholder("Task title").fill("Typed in A");

    // The other tab's write, through the service's own API.
    const { token } = await control<{ token: string }>("token", { userId: a.userId });
    const answer = await fetch(`${serviceUrl()}/api/tasks`, {
      method: "PATCH", headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({ id: `${a.p}-open`, duration: 90 }),
    });
    assert.equal(answer.status, 200);

    // Coming back to the tab reads it again: the untouched duration follows, the typed title stays.
    await tabA.evaluate(() => window.dispatchEvent(new Event("focus")));
    const duration = dialog(tabA).getByRole("combobox", { name: "Duration" });
    await eventually(async () => (await duration.innerText()).includes("1.5 hours"), "the dialog shows the other tab's duration");
    assert.equal(await dialog(tabA).getByPlaceholder("Task title").inputValue(), "Typed in A");

    await dialog(tabA).getByRole("button", { name: "Save changes" }).click();
    await dialog(tabA).waitFor({ state: "detached" });
    const stored = (await a.data()).tasks[0];
    assert.equal(stored.title, "Typed in A");
    assert.equal(stored.duration, 90);
    await a.context.close();
  });
});

describe("the floating toasts and mini bar keep off the primary buttons", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });

  type Rect = { x: number; y: number; width: number; height: number };
  const overlap = (a: Rect, b: Rect) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

  /** The rectangles of the toasts and the mini bar on screen, none of which may meet the button. */
  async function assertUncovered(page: Page, button: Locator, what: string) {
    await button.waitFor(SETTLED);
    const target = (await button.boundingBox())!;
    const floating = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>("[data-sonner-toast], [data-testid=focus-mini-bar]")].map((el) => {
        const r = el.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height, what: el.dataset.testid ?? el.innerText.slice(0, 40) };
      }));
    assert.ok(floating.length > 0, `${what}: something floats`);
    for (const rect of floating) assert.ok(!overlap(rect, target), `${what} is covered by ${rect.what}: ${JSON.stringify({ rect, target })}`);
  }

  for (const size of [{ width: 1280, height: 720 }, { width: 1400, height: 900 }]) {
    it(`the wrap-up's buttons under the roll-over toast and the focus mini bar (${size.width}×${size.height})`, async () => {
      const a = await account(browser, {
        tasks: (p) => [task(`${p}-open`, "Unfinished", { scheduledDate: todayAt(9) }), task(`${p}-focus`, "Focused one", { scheduledDate: todayAt(10) })],
      });
      await a.page.setViewportSize(size);
      const page = a.page;
      // A focused task with its overlay closed: the mini bar shows.
      await openKanban(page);
      await openTaskDialog(page, "Focused one");
      await dialog(page).getByRole("button", { name: "Focus mode" }).click();
      await page.getByTestId("focus-overlay").waitFor(SETTLED);
      await page.getByRole("button", { name: "Quitter le focus" }).click();
      await page.getByTestId("focus-mini-bar").waitFor(SETTLED);

      await page.goto(`${serviceUrl()}/daily-wrapup/`);
      await page.getByTestId("focus-mini-bar").waitFor(SETTLED);
      await assertUncovered(page, page.getByRole("button", { name: "Continue to summary" }), "Continue to summary");
      await page.getByRole("button", { name: "Continue to summary" }).click();
      await page.getByText("Tasks rolled over to tomorrow", { exact: false }).first().waitFor(SETTLED);
      await assertUncovered(page, page.getByRole("button", { name: "Complete wrap-up" }), "Complete wrap-up");
      await screenshot(page, `press-once-wrapup-room-${size.width}`);
      await page.getByRole("button", { name: "Complete wrap-up" }).click();
      await wrapupStep(page, "completed").waitFor(SETTLED);
      await page.getByRole("button", { name: "Review wrap-up" }).click();
      await page.getByRole("button", { name: "Continue to summary" }).click();
      await assertUncovered(page, page.getByRole("button", { name: "Done" }), "Done");

      // Tomorrow: today's ritual, just wrapped up, would open on its ready view.
      await page.goto(`${serviceUrl()}/daily-planning/?date=${parisDay(new Date(Date.now() + 86_400_000))}`);
      await page.getByRole("textbox", { name: "Highlight of the Day" }).fill("Room check");
      await page.getByRole("button", { name: "Next", exact: true }).click();
      await page.getByText("Highlight saved").first().waitFor(SETTLED);
      await upcomingStep(page);
      await assertUncovered(page, page.getByRole("button", { name: "Next", exact: true }), "planning's Next");
      await a.context.close();
    });
  }
});
