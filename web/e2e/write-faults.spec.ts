// Every write of the screens under the faults a real user meets, in Chromium against the
// dev-service: a refusal, an answer that comes too late, a connection cut before or after
// the service did the write, and the network going away. Each case checks the request log
// (one request per intent) and that the page ends showing what the service holds. Then a
// session that ends underneath a save: the sign-in at once, and the typed text offered back.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, signInOnLoginPage, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { dragCard } from "./support/board.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";

/** The page's time-out in these tests; a late answer comes after it. */
const CLIENT_TIMEOUT_MS = 1_500;
const LATE_ANSWER_MS = 4_000;
const SETTLED = { timeout: 15_000 };
const BASE_SETTINGS = {
  themeMode: "light", timezone: "Europe/Paris", ritualMode: "separate", calendarViewEnabled: true, calendarDaysVisible: 3,
  autoMoveEventsOnComplete: false, exportPersonalEventsAsPrivate: false, focusCalendarLogEnabled: false,
  focusCalendarExportEnabled: false, hasCompletedOnboarding: true,
};

interface LoggedRequest { method: string; path: string; body: string; status: number; headers: Record<string, string>; dropped?: string; replayed?: boolean }
interface Data {
  tasks: {
    id: string; userId: string; title: string; status: string; type: string; scheduledDate: string | null; description: string | null;
    rollupCount: number;
  }[];
  tags: { id: string; userId: string; name: string }[];
  settings: Record<string, Record<string, unknown>>;
}

const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const card = (page: Page | Locator, title: string) => page.getByTestId("task-card").filter({ hasText: title });
const dayColumn = (page: Page, day: string) => page.locator(`[data-testid=day-column][data-day="${day}"]`);

async function until<T>(read: () => Promise<T>, holds: (value: T) => boolean, what: string, ms = 15_000): Promise<T> {
  const end = Date.now() + ms;
  let value = await read();
  while (!holds(value) && Date.now() < end) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    value = await read();
  }
  assert.ok(holds(value), `${what}: ${JSON.stringify(value)}`);
  return value;
}

/** Midnight of a day in Paris (the page's and the user's zone) as the board's columns name it. */
function parisMidnight(offsetDays: number): { iso: string; noon: string } {
  const now = new Date();
  const day = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date(now.getTime() + offsetDays * 86_400_000));
  const probe = new Date(`${day}T00:00:00Z`);
  const offset = new Date(probe.toLocaleString("en-US", { timeZone: "Europe/Paris" })).getTime() - probe.getTime();
  return { iso: new Date(probe.getTime() - offset).toISOString(), noon: new Date(probe.getTime() - offset + 12 * 3_600_000).toISOString() };
}

interface Ctx { page: Page; userId: string; tag: string }

interface Action {
  name: string;
  route: string;
  seed(tag: string): Record<string, unknown>;
  ready(ctx: Ctx): Promise<void>;
  /** The requests that carry the intent. */
  write: { method: string; path: string };
  act(ctx: Ctx): Promise<void>;
  /** What the service holds of the thing the action changes. */
  held(data: Data, ctx: Ctx): unknown;
  /** What the page shows of it. */
  shown(ctx: Ctx): Promise<unknown>;
  before: unknown;
  after: unknown;
  /** Sends again by itself after a write the service did not get (the notes retry). */
  retriesOwn?: boolean;
  /** The write ends with a success or an error toast. */
  toasts?: boolean;
}

const task = (id: string, title: string, fields: Record<string, unknown> = {}) => ({ ...TASK_SEED_BASE, id, title, ...fields });
const mine = <T extends { userId: string }>(rows: T[], ctx: Ctx) => rows.filter((row) => row.userId === ctx.userId);
const today = () => parisMidnight(0);
const tomorrow = () => parisMidnight(1);

const ACTIONS: Action[] = [
  {
    name: "create (quick add)",
    route: "/backlog/",
    seed: () => ({ tasks: [], tags: [] }),
    ready: async ({ page }) => { await page.getByRole("button", { name: "Quick add task" }).waitFor(SETTLED); },
    write: { method: "POST", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await page.getByRole("button", { name: "Quick add task" }).click();
      await page.getByPlaceholder("What do you need to do?").fill(`New ${tag}`);
      await page.getByPlaceholder("What do you need to do?").press("Enter");
    },
    held: (data, ctx) => mine(data.tasks, ctx).filter((t) => t.title === `New ${ctx.tag}`).length,
    // The optimistic row carries the title too: count the cards the service's rows drew.
    shown: async ({ page, tag }) => card(page, `New ${tag}`).count(),
    before: 0,
    after: 1,
  },
  {
    name: "edit in the dialog",
    route: "/backlog/",
    seed: (tag) => ({ tasks: [task(`edit-${tag}`, `Edit ${tag}`, { status: "backlog", deadlineType: "next_week" })] }),
    ready: async ({ page, tag }) => { await card(page, `Edit ${tag}`).waitFor(SETTLED); },
    write: { method: "PATCH", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await card(page, `Edit ${tag}`).getByTestId("task-title").click();
      const dialog = page.getByRole("dialog");
      const title = dialog.getByPlaceholder("Task title");
      await title.fill(`Renamed ${tag}`);
      await dialog.getByRole("button", { name: "Save changes" }).click();
    },
    held: (data, ctx) => mine(data.tasks, ctx).find((t) => t.id === `edit-${ctx.tag}`)?.title,
    shown: async ({ page, tag }) => {
      if (await page.getByRole("dialog").count()) await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      return (await card(page, `Renamed ${tag}`).count()) > 0 ? `Renamed ${tag}` : (await card(page, `Edit ${tag}`).count()) > 0 ? `Edit ${tag}` : null;
    },
    before: "", // set per run
    after: "",
  },
  {
    name: "tick",
    route: "/kanban/",
    seed: (tag) => ({ tasks: [task(`tick-${tag}`, `Tick ${tag}`, { scheduledDate: today().noon })] }),
    ready: async ({ page, tag }) => { await card(dayColumn(page, today().iso), `Tick ${tag}`).waitFor(SETTLED); },
    write: { method: "PATCH", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await card(dayColumn(page, today().iso), `Tick ${tag}`).getByRole("checkbox").click();
    },
    held: (data, ctx) => mine(data.tasks, ctx).find((t) => t.id === `tick-${ctx.tag}`)?.status === "done",
    shown: async ({ page, tag }) =>
      (await card(page, `Tick ${tag}`).first().getByRole("checkbox").getAttribute("aria-checked")) === "true",
    before: false,
    after: true,
  },
  {
    name: "delete",
    route: "/backlog/",
    seed: (tag) => ({ tasks: [task(`del-${tag}`, `Delete ${tag}`, { status: "backlog", deadlineType: "next_week" })] }),
    ready: async ({ page, tag }) => { await card(page, `Delete ${tag}`).waitFor(SETTLED); },
    write: { method: "DELETE", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await card(page, `Delete ${tag}`).getByTestId("task-title").click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("button", { name: "Delete", exact: true }).click();
      await dialog.getByRole("button", { name: "Oui" }).click();
    },
    held: (data, ctx) => mine(data.tasks, ctx).some((t) => t.id === `del-${ctx.tag}`),
    shown: async ({ page, tag }) => {
      if (await page.getByRole("dialog").count()) await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      return (await card(page, `Delete ${tag}`).count()) > 0;
    },
    before: true,
    after: false,
  },
  {
    name: "drag to a day",
    route: "/kanban/",
    seed: (tag) => ({ tasks: [task(`drag-${tag}`, `Drag ${tag}`, { scheduledDate: today().noon })] }),
    ready: async ({ page, tag }) => { await card(dayColumn(page, today().iso), `Drag ${tag}`).waitFor(SETTLED); },
    write: { method: "PATCH", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await dragCard(page, card(dayColumn(page, today().iso), `Drag ${tag}`), dayColumn(page, tomorrow().iso));
    },
    held: (data, ctx) => {
      const scheduled = mine(data.tasks, ctx).find((t) => t.id === `drag-${ctx.tag}`)?.scheduledDate;
      return scheduled ? new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date(scheduled)) : null;
    },
    shown: async ({ page, tag }) => {
      if ((await card(dayColumn(page, tomorrow().iso), `Drag ${tag}`).count()) > 0) return dayOf(tomorrow().iso);
      if ((await card(dayColumn(page, today().iso), `Drag ${tag}`).count()) > 0) return dayOf(today().iso);
      return null;
    },
    before: "",
    after: "",
  },
  {
    name: "tag create",
    route: "/settings/tags/",
    seed: () => ({ tags: [] }),
    ready: async ({ page }) => { await page.getByRole("button", { name: "Create context" }).waitFor(SETTLED); },
    write: { method: "POST", path: "/api/tags" },
    act: async ({ page, tag }) => {
      await page.getByRole("button", { name: "Create context" }).click();
      const name = page.getByRole("dialog").locator("input").first();
      await name.fill(`Ctx ${tag}`);
      await name.press("Control+Enter");
    },
    held: (data, ctx) => mine(data.tags, ctx).filter((t) => t.name === `Ctx ${ctx.tag}`).length,
    shown: async ({ page, tag }) => {
      if (await page.getByRole("dialog").count()) await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      return page.getByTestId("tag-row").filter({ has: page.getByText(`Ctx ${tag}`, { exact: true }) }).count();
    },
    before: 0,
    after: 1,
  },
  {
    name: "settings switch",
    route: "/settings/behavior/",
    seed: () => ({ settings: { calendarViewEnabled: true } }),
    ready: async ({ page }) => {
      await page.waitForFunction(() => document.querySelector('[role="switch"][aria-checked="true"]') !== null, null, SETTLED);
    },
    write: { method: "PATCH", path: "/api/user/settings" },
    act: async ({ page }) => { await page.getByRole("switch", { name: "Calendar view", exact: true }).click(); },
    held: (data, ctx) => data.settings[ctx.userId]?.calendarViewEnabled !== false,
    shown: async ({ page }) => (await page.getByRole("switch", { name: "Calendar view", exact: true }).getAttribute("aria-checked")) === "true",
    before: true,
    after: false,
  },
  {
    name: "focus notes",
    route: "/kanban/",
    seed: (tag) => ({ tasks: [task(`notes-${tag}`, `Notes ${tag}`, { scheduledDate: today().noon, description: "<p>Start</p>" })] }),
    ready: async ({ page, tag }) => { await card(dayColumn(page, today().iso), `Notes ${tag}`).waitFor(SETTLED); },
    write: { method: "PATCH", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await card(dayColumn(page, today().iso), `Notes ${tag}`).hover();
      await page.keyboard.press("a");
      const editor = page.getByTestId("focus-overlay").locator('[contenteditable="true"]');
      await editor.click();
      await page.keyboard.press("End");
      await page.keyboard.type(" more");
    },
    held: (data, ctx) => (mine(data.tasks, ctx).find((t) => t.id === `notes-${ctx.tag}`)?.description ?? "").replace(/<[^>]+>/g, ""),
    shown: async ({ page }) => (await page.getByTestId("focus-overlay").locator('[contenteditable="true"]').innerText()).trim(),
    before: "Start",
    after: "Start more",
    retriesOwn: true,
    toasts: false,
  },
  {
    name: "planning steps (a new highlight, then Next)",
    route: "/daily-planning/",
    seed: () => ({ tasks: [], dailyRituals: [] }),
    ready: async ({ page }) => {
      await page.locator('[data-testid=daily-planning][data-step="highlight"]').waitFor(SETTLED);
      await page.getByPlaceholder("What's the one thing you want to accomplish today?").waitFor(SETTLED);
    },
    write: { method: "POST", path: "/api/tasks" },
    act: async ({ page, tag }) => {
      await page.getByPlaceholder("What's the one thing you want to accomplish today?").fill(`Highlight ${tag}`);
      await page.getByRole("button", { name: "Next", exact: true }).click();
    },
    held: (data, ctx) => mine(data.tasks, ctx).filter((t) => t.title === `Highlight ${ctx.tag}` && t.type === "highlight").length,
    // The flow moves on to the next step only with the highlight the service holds.
    shown: async ({ page }) => ((await page.getByTestId("daily-planning").getAttribute("data-step")) === "upcoming" ? 1 : 0),
    before: 0,
    after: 1,
  },
  {
    name: "wrap-up steps (continue to summary: the roll-over)",
    route: "/daily-wrapup/",
    seed: (tag) => ({ tasks: [task(`roll-${tag}`, `Unfinished ${tag}`, { scheduledDate: today().noon })], dailyRituals: [] }),
    ready: async ({ page }) => {
      await page.locator('[data-testid=daily-wrapup][data-step="review"]').waitFor(SETTLED);
      await page.getByRole("button", { name: "Continue to summary" }).waitFor(SETTLED);
    },
    write: { method: "POST", path: "/api/tasks/rollover" },
    act: async ({ page }) => { await page.getByRole("button", { name: "Continue to summary" }).click(); },
    held: (data, ctx) => mine(data.tasks, ctx).find((t) => t.id === `roll-${ctx.tag}`)?.rollupCount ?? -1,
    shown: async ({ page }) => ((await page.getByTestId("daily-wrapup").getAttribute("data-step")) === "summary" ? 1 : 0),
    before: 0,
    after: 1,
  },
];

function dayOf(iso: string): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date(new Date(iso).getTime() + 12 * 3_600_000));
}

interface Fault {
  name: string;
  rule?: Record<string, unknown>;
  /** The rule covers every request of the user, not only the write's. */
  everyRequest?: boolean;
  /** The rule is lifted this long after the first request it cut (the service is back). */
  liftAfterMs?: number;
  /**
   * The rule is lifted this long after the page told the outcome: the reads that follow a failed
   * write (and their retry) fail too, and the page shows what it read before.
   */
  liftAfterOutcomeMs?: number;
  offline?: boolean;
  kept: boolean;
  /** The toast that tells the wait. */
  says: string | null;
  /** The kind of toast that tells the outcome (either, where the check may or may not reach the service yet). */
  outcome: "success" | "error" | "warning" | "warning-or-error";
}

const FAULTS: Fault[] = [
  { name: "a 500 once", rule: { status: 500, body: { error: "boom" } }, kept: false, says: null, outcome: "error" },
  { name: "a time-out (saved, answered late)", rule: { delayAnswerMs: LATE_ANSWER_MS }, kept: true, says: "Not confirmed", outcome: "success" },
  // Every connection that carries the write is cut before the service handles it: the page's
  // and the browser's own resends (Chromium sends a request again on another connection when
  // a kept-alive one it reused closes without an answer).
  {
    name: "the connection cut before the service got it", rule: { drop: "before", times: 50 }, liftAfterMs: 1_000,
    kept: false, says: null, outcome: "error",
  },
  { name: "the connection cut after the service saved it", rule: { drop: "after" }, kept: true, says: null, outcome: "success" },
  // The service is gone for two seconds: the write and the check that follows it both fail.
  {
    name: "the service stopped, then back", rule: { drop: "before", times: 200 }, everyRequest: true, liftAfterMs: 2_000,
    kept: false, says: null, outcome: "warning-or-error",
  },
  // Gone until well after the page told the outcome: every read after the write failed as well.
  {
    name: "the service stopped until after the outcome", rule: { drop: "before", times: 1_000 }, everyRequest: true,
    liftAfterOutcomeMs: 2_500, kept: false, says: null, outcome: "warning-or-error",
  },
  { name: "offline, then back", offline: true, kept: true, says: "You are offline", outcome: "success" },
];

describe("every write under faults: one request per intent, and the page shows the service's state", () => {
  let browser: Browser;
  const outcomes: { action: string; fault: string; ok: boolean }[] = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    await browser.close();
    const ok = outcomes.filter((o) => o.ok).length;
    console.log(`[write-faults] ${ok} of ${outcomes.length} action × fault cases ended with one request per intent and the page showing the service's state`);
    for (const o of outcomes.filter((x) => !x.ok)) console.log(`[write-faults] not met: ${o.action} × ${o.fault}`);
  });

  for (const action of ACTIONS) {
    describe(action.name, () => {
      let context: BrowserContext;
      let page: Page;
      let userId: string;
      let cookie: string;
      before(async () => {
        context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: "Europe/Paris" });
        await context.addInitScript((ms) => {
          (window as unknown as Record<string, unknown>).__quorvelRequestTimeoutMs = ms;
          // Every toast text the page shows, however short its life.
          const seen: string[] = [];
          (window as unknown as Record<string, unknown>).__toastsSeen = seen;
          new MutationObserver(() => {
            for (const node of document.querySelectorAll("[data-sonner-toast]")) {
              const text = (node as HTMLElement).innerText;
              if (text && !seen.includes(text)) seen.push(text);
            }
          }).observe(document, { subtree: true, childList: true, characterData: true });
        }, CLIENT_TIMEOUT_MS);
        const user = await verifiedUser("Fault Tester");
        userId = user.id;
        await signInContext(context, user.email, PASSWORD);
        cookie = (await context.cookies(serviceUrl())).find((c) => c.name === "quorvel.session-token")!.value;
        page = await context.newPage();
      });
      after(async () => { await context.close(); });

      for (const fault of FAULTS) {
        it(`${fault.name}`, async () => {
          let passed = false;
          try {
            const tag = `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 5)}`;
            const ctx: Ctx = { page, userId, tag };
            const seed = action.seed(tag);
            await control("seed", {
              userId, tasks: [], tags: [], dailyRituals: [], ...seed,
              settings: { ...BASE_SETTINGS, ...((seed.settings as Record<string, unknown> | undefined) ?? {}) },
            });
            await page.goto(`${serviceUrl()}${action.route}`);
            await action.ready(ctx);
            const data = async () => (await fetch(`${serviceUrl()}/__test/data`)).json() as Promise<Data>;
            const before = action.held(await data(), ctx);
            const log0 = (await control<LoggedRequest[]>("requests")).length;
            const writes = async () =>
              (await control<LoggedRequest[]>("requests")).slice(log0).filter((r) =>
                r.method === action.write.method && r.path === action.write.path && (r.headers.cookie ?? "").includes(cookie));

            // What the page itself sends for the intent.
            const pageRequests: string[] = [];
            const onRequest = (request: { method(): string; url(): string }) => {
              const url = new URL(request.url());
              if (request.method() === action.write.method && url.pathname === action.write.path) pageRequests.push(request.url());
            };
            page.on("request", onRequest);
            if (fault.rule) {
              const where = fault.everyRequest ? { path: "/api/" } : { method: action.write.method, path: `${action.write.path}$` };
              await control("fault", { userId, ...where, ...fault.rule });
            }
            if (fault.offline) await context.setOffline(true);
            await action.act(ctx);
            if (fault.liftAfterMs) {
              await until(writes, (list) => list.some((r) => r.dropped === "before"), "the write was cut");
              await page.waitForTimeout(fault.liftAfterMs);
              await control("fault/clear", { userId });
            }
            if (fault.offline) {
              await toast(page, "You are offline").waitFor(SETTLED);
              await page.waitForTimeout(300);
              assert.equal((await writes()).length, 0, "nothing is sent while offline");
              await context.setOffline(false);
            }
            if (fault.says) {
              const says = fault.says;
              await until(() => page.evaluate(() => (window as unknown as { __toastsSeen: string[] }).__toastsSeen), (seen) =>
                seen.some((text) => text.includes(says)), `the page said "${says}"`);
            }
            const expectedKept = fault.kept || action.retriesOwn === true;
            // The outcome is told: the success toast in place of the waiting one, the error toast,
            // or, when not even the check could reach the service, that it is not confirmed.
            if (action.toasts !== false) {
              const kinds = fault.outcome === "warning-or-error" ? ["warning", "error"] : [fault.outcome];
              await page.locator(kinds.map((kind) => `[data-sonner-toast][data-type="${kind}"]`).join(", ")).first().waitFor(SETTLED);
              if (fault.says) assert.equal(await toast(page, fault.says).count(), 0, "the waiting toast made way");
            }
            if (fault.liftAfterOutcomeMs) {
              if (action.toasts === false) await until(writes, (list) => list.some((r) => r.dropped === "before"), "the write was cut");
              await page.waitForTimeout(fault.liftAfterOutcomeMs);
              await control("fault/clear", { userId });
            }
            // The service ends holding the change or not, as the fault decides.
            const held = await until(async () => action.held(await data(), ctx), (value) => (expectedKept ? value !== before : value === before), "the service's state");
            if (typeof action.after === "number") assert.equal(held, expectedKept ? action.after : action.before);
            // The page ends showing what the service holds.
            await until(() => action.shown(ctx), (value) => JSON.stringify(value) === JSON.stringify(held), "the page's state");
            // No second request arrives later.
            await page.waitForTimeout(fault.rule?.delayAnswerMs ? 800 : 400);
            const sent = await writes();
            page.off("request", onRequest);
            // Carried out by the service: an answer of its own (not a replay of a kept one).
            const carried = sent.filter((r) => r.status >= 200 && r.status < 300 && !r.replayed && r.dropped !== "before");
            const detail = JSON.stringify({ page: pageRequests.length, log: sent.map((r) => [r.status, r.dropped ?? null, r.replayed ?? false]) });
            if (action.retriesOwn && !fault.kept) {
              // The notes are kept and sent again by their own retry: one try that fails, one that lands.
              assert.equal(carried.length, 1, detail);
              assert.equal(pageRequests.length, 2, detail);
            } else {
              assert.equal(pageRequests.length, 1, `the page sends one request for the intent: ${detail}`);
              assert.equal(carried.length, fault.kept ? 1 : 0, `the service carries it out ${fault.kept ? "once" : "never"}: ${detail}`);
              // Whatever else reached the service is the browser's own resend, answered without a second write.
              assert.ok(sent.slice(1).every((r) => r.replayed || r.dropped === "before"), detail);
            }
            await screenshot(page, `write-faults-${action.name.replace(/\W+/g, "-")}-${fault.name.replace(/\W+/g, "-")}`);
            passed = true;
          } finally {
            if (!passed) {
              await screenshot(page, `write-faults-failed-${action.name.replace(/\W+/g, "-")}-${fault.name.replace(/\W+/g, "-")}`).catch(() => {});
              console.log("[write-faults] toasts:", JSON.stringify(await page.locator("[data-sonner-toast]").allInnerTexts().catch(() => [])));
              const log = (await control<LoggedRequest[]>("requests")).filter((r) => (r.headers.cookie ?? "").includes(cookie)).slice(-6);
              console.log("[write-faults] last requests:", JSON.stringify(log.map((r) => [r.method, r.path, r.status, r.dropped, r.replayed])));
            }
            outcomes.push({ action: action.name, fault: fault.name, ok: passed });
            await context.setOffline(false);
            await control("fault/clear", { userId });
          }
        });
      }
    });
  }
});

describe("a web session that ends underneath, and a page closed before its save was confirmed", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  /**
   * A signed-in account with one backlog task open in its dialog, a new title typed and not saved, and the
   * session's cookie then taken away.
   */
  async function typedThenCookieGone(name: string, prefix: string) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: "Europe/Paris" });
    const page = await context.newPage();
    const user = await verifiedUser(name);
    const tag = Date.now().toString(36);
    await control("seed", { userId: user.id, tags: [], tasks: [task(`${prefix}-${tag}`, `Before ${tag}`, { status: "backlog", deadlineType: "next_week" })] });
    await signInOnLoginPage(page, user.email, PASSWORD);
    await card(page, `Before ${tag}`).waitFor(SETTLED);
    await card(page, `Before ${tag}`).getByTestId("task-title").click();
    await page.getByRole("dialog").getByPlaceholder("Task title").fill(`Typed ${tag}`);
    await context.clearCookies();
    return { context, page, user, tag };
  }

  it("a cookie removed before a save: the sign-in at once, the typed text offered back to the same user", async () => {
    const { context, page, user, tag } = await typedThenCookieGone("Signed Out", "so");
    // The cookie is gone, so the task's id tells this test's requests apart.
    const patchesOfTask = async () =>
      (await control<LoggedRequest[]>("requests")).filter((r) => r.method === "PATCH" && r.path === "/api/tasks" && r.body.includes(`so-${tag}`));
    await page.getByRole("dialog").getByRole("button", { name: "Save changes" }).click();
    await page.waitForURL(/\/login\/?$/, { timeout: 5_000 });
    await toast(page, "Déconnecté").waitFor(SETTLED);
    await page.getByText("Pour des raisons de sécurité vous avez été déconnecté").waitFor();
    assert.equal(await toast(page, "Failed to update task").count(), 0, "the sign-out speaks, not a failure");
    assert.deepEqual((await patchesOfTask()).map((r) => r.status), [401]);
    await screenshot(page, "write-faults-signed-out");

    // Signing in again: the page says where the kept text waits, and the task gives it back.
    await signInOnLoginPage(page, user.email, PASSWORD);
    await toast(page, "What you typed before you were signed out was kept").waitFor(SETTLED);
    await card(page, `Before ${tag}`).getByTestId("task-title").click();
    assert.equal(await page.getByRole("dialog").getByPlaceholder("Task title").inputValue(), `Typed ${tag}`);
    await toast(page, "Restored what you typed before you were signed out").waitFor(SETTLED);
    await page.getByRole("dialog").getByRole("button", { name: "Save changes" }).click();
    await until(async () => ((await (await fetch(`${serviceUrl()}/__test/data`)).json()) as Data).tasks.find((t) => t.id === `so-${tag}`)?.title,
      (title) => title === `Typed ${tag}`, "saved after the new sign-in");
    // Offered once: the next opening shows the task as it is.
    await page.getByRole("dialog").waitFor({ state: "detached" });
    await card(page, `Typed ${tag}`).getByTestId("task-title").click();
    assert.equal(await page.getByRole("dialog").getByPlaceholder("Task title").inputValue(), `Typed ${tag}`);
    await context.close();
  });

  it("a session found ended when the tab is shown again: the sign-in, and the typed text offered back", async () => {
    const { context, page, user, tag } = await typedThenCookieGone("Shown Again", "sa");
    // The tab hidden and shown again: the page reads its session anew and finds none.
    for (const state of ["hidden", "visible"]) {
      await page.evaluate((shown) => {
        Object.defineProperty(document, "visibilityState", { value: shown, configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, state);
      await page.waitForTimeout(50);
    }
    await page.waitForURL(/\/login\/?$/, SETTLED);

    await signInOnLoginPage(page, user.email, PASSWORD);
    await toast(page, "What you typed before you were signed out was kept").waitFor(SETTLED);
    await card(page, `Before ${tag}`).getByTestId("task-title").click();
    assert.equal(await page.getByRole("dialog").getByPlaceholder("Task title").inputValue(), `Typed ${tag}`);
    await context.close();
  });

  it("the kept text belongs to its user: another account signing in on the same tab is not offered it", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: "Europe/Paris" });
    const page = await context.newPage();
    const first = await verifiedUser("First");
    const second = await verifiedUser("Second");
    await signInOnLoginPage(page, first.email, PASSWORD);
    await page.getByRole("button", { name: "Quick add task" }).click();
    await page.getByPlaceholder("What do you need to do?").fill("Half typed");
    await context.clearCookies();
    await page.getByPlaceholder("What do you need to do?").press("Enter");
    await page.waitForURL(/\/login\/?$/, { timeout: 5_000 });

    await signInOnLoginPage(page, second.email, PASSWORD);
    await page.getByRole("button", { name: "Quick add task" }).click();
    assert.equal(await page.getByPlaceholder("What do you need to do?").inputValue(), "");
    await page.waitForTimeout(500);
    assert.equal(await toast(page, "What you typed before you were signed out was kept").count(), 0);
    await page.keyboard.press("Escape");

    await context.clearCookies();
    await signInOnLoginPage(page, first.email, PASSWORD);
    await page.getByRole("button", { name: "Quick add task" }).click();
    assert.equal(await page.getByPlaceholder("What do you need to do?").inputValue(), "Half typed");
    await context.close();
  });

  it("closing a page whose save has no answer yet asks first; once it is confirmed, it closes without asking", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: "Europe/Paris" });
    const page = await context.newPage();
    const user = await verifiedUser("Closer");
    await control("seed", { userId: user.id, settings: { calendarViewEnabled: true } });
    await signInContext(context, user.email, PASSWORD);
    await page.goto(`${serviceUrl()}/settings/behavior/`);
    await page.waitForFunction(() => document.querySelector('[role="switch"][aria-checked="true"]') !== null, null, SETTLED);
    await control("fault", { userId: user.id, method: "PATCH", path: "/api/user/settings", delayAnswerMs: 3_000 });
    const asked: string[] = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.type());
      void dialog.dismiss();
    });
    await page.getByRole("switch", { name: "Calendar view", exact: true }).click();
    await page.close({ runBeforeUnload: true });
    await until(async () => asked, (list) => list.length === 1, "asked before closing");
    assert.deepEqual(asked, ["beforeunload"]);
    assert.equal(page.isClosed(), false, "dismissed: the page stays");

    await toast(page, "Settings updated").waitFor(SETTLED);
    await page.close({ runBeforeUnload: true });
    await until(async () => page.isClosed(), (closed) => closed, "closed without a question");
    assert.equal(asked.length, 1);
    await context.close();
  });
});

describe("code fetched on first use, with the network gone", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("the side panel's timeline opened offline says it waits for the network, and comes with it", async () => {
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 }, locale: "en-US", timezoneId: "Europe/Paris" });
    // Another panel is the open one, so the timeline's code is not fetched at the start.
    await context.addInitScript(() => localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: "daily-tasks" })));
    const user = await verifiedUser("Offline Timeline");
    await control("seed", { userId: user.id, tasks: [], tags: [], settings: BASE_SETTINGS });
    await signInContext(context, user.email, PASSWORD);
    const page = await context.newPage();
    await page.goto(`${serviceUrl()}/backlog/`);
    await page.getByTestId("dashboard-frame").waitFor(SETTLED);
    await page.waitForLoadState("networkidle");
    const host = page.getByTestId("right-panel-host");

    await context.setOffline(true);
    await page.getByTestId("right-panel-rail").getByRole("button", { name: "Timeline" }).click();
    await host.getByText("You are offline: the timeline loads when the connection is back.").waitFor(SETTLED);
    await screenshot(page, "write-faults-timeline-offline");
    await context.setOffline(false);
    await host.getByTestId("timeline").waitFor(SETTLED);
    assert.equal(await host.getByText("You are offline", { exact: false }).count(), 0);
    await context.close();
  });
});
