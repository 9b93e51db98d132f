// The task cards in Chromium over a signed-in user's real task list (web build), at a
// fixed clock: the labels and their colours, durations and tracked time, the badges,
// what a click reaches, the drags and their preview, the source link and the focus button.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";
import type { MountOptions } from "./fixtures/task-cards.tsx";

const FIXTURE = "e2e/fixtures/task-cards.tsx";
// The machine (the context's zone) and the user's default zone are both Paris.
const NOW = new Date("2025-03-05T10:00:00+01:00");
const HOSTILE = `<img src=x onerror="window.pwned=1">Hostile <b>title</b>`;

const RED = "rgb(239, 67, 67)";
const ORANGE = "rgb(249, 115, 22)";
const MUTED = "rgb(115, 115, 115)";

function seedTasks(prefix: string) {
  const base = {
    description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null, deadlineSetAt: null,
    duration: 30, tagId: null, createdAt: "2025-02-01T09:00:00Z", updatedAt: "2025-02-01T09:00:00Z", completedAt: null,
    trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
    externalConfigId: null, externalSyncError: null,
  };
  const task = (id: string, title: string, fields: Record<string, unknown> = {}) => ({ ...base, id: `${prefix}-${id}`, title, ...fields });
  return {
    tags: [{ id: `${prefix}-work`, name: "Work", color: "#3b82f6", parentId: null, isPersonal: false, isDefault: false }],
    tasks: [
      task("overdue", "Pay rent", { scheduledDate: "2025-03-04T09:00:00+01:00", tagId: `${prefix}-work` }),
      task("overdue-done", "Send invoice", { scheduledDate: "2025-03-04T09:00:00+01:00", status: "done", completedAt: "2025-03-04T18:00:00+01:00" }),
      task("today", "Water the plants", { scheduledDate: "2025-03-05T07:00:00+01:00" }),
      task("event", "Team sync", { scheduledDate: "2025-03-05T00:00:00+01:00", duration: 60 }),
      task("horizon", "Plan the trip", { deadlineType: "next_week", deadlineSetAt: "2025-03-01T09:00:00+01:00", status: "backlog" }),
      task("rolled", "Renew passport", { scheduledDate: "2025-03-05T00:00:00+01:00", rollupCount: 2 }),
      task("highlight", "Ship the release", { type: "highlight", scheduledDate: "2025-03-05T00:00:00+01:00", rollupCount: 1 }),
      task("no-duration", "No duration given", { duration: null }),
      task("sixty-five", "Sixty-five minutes", { duration: 65 }),
      task("tracked", "Tracked a while", { duration: 90, trackedSeconds: 65 * 60 }),
      task("hostile", HOSTILE, { description: "<p>Fish &amp; chips <em>tonight</em></p>" }),
      task("js-link", "Bad address", { externalUrl: "javascript:alert(1)" }),
      task("doc-link", "Read the brief", { externalUrl: "https://docs.example.com/brief" }),
      task("jira", "Fix the login", { externalSource: "jira", externalKey: "QV-12", externalUrl: "https://jira.example/browse/QV-12", externalSyncError: "Transition refused" }),
      task("series", "Weekly review", { seriesId: "series-1", scheduledDate: "2025-03-06T09:00:00+01:00" }),
    ],
    calendarEvents: [
      {
        id: `${prefix}-ev`, title: "Team sync", description: null, startTime: "2025-03-05T14:30:00+01:00", endTime: "2025-03-05T15:30:00+01:00",
        isAllDay: false, taskId: `${prefix}-event`, externalId: null, externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false,
      },
    ],
  };
}

interface LoggedRequest { method: string; path: string; body: string }

describe("task cards (web build, fixed clock)", () => {
  let browser: Browser;
  let context: BrowserContext;
  let userId: string;
  let email: string;
  const prefix = `c${Date.now().toString(36)}`;
  const id = (name: string) => `${prefix}-${name}`;

  before(async () => {
    browser = await launchBrowser();
    const user = await verifiedUser("Card Tester");
    userId = user.id;
    email = user.email;
    context = await openContext(browser);
    await serveHarness(context);
    await signInContext(context, user.email, PASSWORD);
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  async function open(options: MountOptions = {}, now = NOW, within = context): Promise<{ page: Page; errors: string[]; requests: string[] }> {
    await control("seed", { userId, ...seedTasks(prefix) });
    const page = await within.newPage();
    // Tall enough that every card and the drop zone are on screen.
    await page.setViewportSize({ width: 1000, height: 1200 });
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    // What the page asks of the service, as "GET /api/tags".
    const requests: string[] = [];
    page.on("request", (request) => requests.push(`${request.method()} ${new URL(request.url()).pathname}`));
    await page.clock.setFixedTime(now);
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    // next-auth reads process.env, which Next's own bundles provide.
    await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
    await loadFixture(page, FIXTURE, { styles: true });
    await page.evaluate((value) => window.taskCards.mount(value), options);
    await page.getByTestId("task-card").first().waitFor();
    await page.waitForFunction((n) => document.querySelectorAll("[data-testid=task-card]").length === n, seedTasks(prefix).tasks.length);
    await page.evaluate(() => document.fonts.ready);
    // The cards have risen in: open ones at full strength, done ones dimmed.
    const risen = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("[data-testid=draggable-task-card]")].map(
          (el) => `${getComputedStyle(el).opacity} ${el.firstElementChild!.getAnimations().length === 0 ? "none" : "rising"}`,
        ),
      );
    for (let i = 0; i < 100; i++) {
      const states = await risen();
      if (states.every((s) => /^(1|0\.7) none$/.test(s))) break;
      if (i === 99) assert.fail(`cards still moving: ${states.join(", ")}`);
      await page.waitForTimeout(100);
    }
    return { page, errors, requests };
  }

  const card = (page: Page, name: string): Locator => page.locator(`[data-testid=task-card][data-task-id="${id(name)}"]`);
  const dateOf = async (page: Page, name: string) => {
    const label = card(page, name).getByTestId("task-date");
    if ((await label.count()) === 0) return null;
    return { text: (await label.innerText()).trim(), color: await label.evaluate((el) => getComputedStyle(el).color) };
  };
  const patches = async (taskId: string) =>
    (await control<LoggedRequest[]>("requests")).filter((r) => r.method === "PATCH" && r.path === "/api/tasks" && JSON.parse(r.body || "{}").id === taskId);

  it("writes each task's label in its colour, with the rollover badge and the crown", async () => {
    const { page, errors } = await open();
    const cases: [string, string | null, string | null][] = [
      ["overdue", "Overdue (Mar 4)", RED],
      ["overdue-done", "Mar 4, 2025", MUTED],
      ["today", "Today", ORANGE],
      ["event", "14h30", ORANGE],
      ["horizon", "before Mar 8, 2025", MUTED],
      // The rollover badge: the count inside the arrow, then the day two days back.
      ["rolled", "2Overdue (Mar 3)", RED],
      ["highlight", "Today", ORANGE],
      ["no-duration", null, null],
      ["series", "Tomorrow", ORANGE],
    ];
    for (const [name, text, color] of cases) {
      const shown = await dateOf(page, name);
      assert.deepEqual(shown && { text: shown.text.replace(/\s+/g, ""), color: shown.color }, text && { text: text.replace(/\s+/g, ""), color }, name);
    }
    assert.equal(await card(page, "highlight").getByLabel("Highlight").count(), 1);
    assert.equal(await card(page, "rolled").getByLabel("Highlight").count(), 0);
    assert.equal(await card(page, "highlight").getByLabel(/Rolled over/).count(), 0, "a highlight never shows the rollover badge");
    assert.equal(await card(page, "series").getByRole("img", { name: "Tâche récurrente" }).count(), 1);
    // The done card's content is dimmed and its title struck through.
    const doneTitle = card(page, "overdue-done").getByTestId("task-title");
    assert.equal(await doneTitle.evaluate((el) => getComputedStyle(el).textDecorationLine), "line-through");
    // Outside focus mode the badge holds only the planned duration.
    const time = async (name: string) => (await card(page, name).getByTestId("task-time").textContent())!.trim();
    assert.deepEqual(
      [await time("no-duration"), await time("sixty-five"), await time("tracked"), await time("event")],
      ["30min", "1h5", "1h30", "1h"],
    );
    assert.equal(await page.getByRole("button", { name: /Démarrer le focus/ }).count(), 0);
    // The description line is text: the mark-up gone, the references decoded.
    assert.equal(await card(page, "hostile").getByTestId("task-description").innerText(), "Fish & chips tonight");
    assert.equal(await card(page, "hostile").getByTestId("task-title").innerText(), HOSTILE);
    assert.equal(await page.evaluate(() => (window as unknown as { pwned?: number }).pwned), undefined);
    // The import mark's tooltip names the key, the tool and the failed write-back.
    assert.equal(await card(page, "jira").getByTestId("import-mark").getAttribute("aria-label"), "QV-12 — Jira — not synced: Transition refused");
    await screenshot(page, "task-cards-light");
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("turns the event's time red once it has ended and the task is still open", async () => {
    const { page } = await open({}, new Date("2025-03-05T15:31:00+01:00"));
    assert.deepEqual(await dateOf(page, "event"), { text: "14h30", color: RED });
    await page.close();
  });

  it("opens the task on a click on the card, but not on the checkbox or a tag pick, which send their PATCH", async () => {
    const { page, errors } = await open();
    await card(page, "today").getByTestId("task-title").click();
    assert.deepEqual((await page.evaluate(() => window.taskCards.state.edits)), [id("today")]);

    await card(page, "today").getByRole("checkbox").click();
    await until(async () => (await patches(id("today"))).length === 1);
    assert.deepEqual(JSON.parse((await patches(id("today")))[0].body), { id: id("today"), status: "done" });

    // The tag selector shows on hover; its menu lies in a portal whose events bubble through the card.
    await card(page, "sixty-five").hover();
    await card(page, "sixty-five").getByRole("combobox").click();
    await page.getByRole("option", { name: "Work" }).click();
    await until(async () => (await patches(id("sixty-five"))).length === 1);
    assert.deepEqual(JSON.parse((await patches(id("sixty-five")))[0].body), { id: id("sixty-five"), tagId: id("work") });
    await card(page, "sixty-five").getByText("Work").waitFor();

    // "No tag" clears it; a click on the menu's own padding does not reach the card either.
    await card(page, "sixty-five").getByRole("combobox").click();
    await page.getByRole("listbox").click({ position: { x: 2, y: 2 } });
    await page.getByRole("option", { name: "No tag" }).click();
    await until(async () => (await patches(id("sixty-five"))).length === 2);
    assert.deepEqual(JSON.parse((await patches(id("sixty-five")))[1].body), { id: id("sixty-five"), tagId: null });
    assert.deepEqual(await page.evaluate(() => window.taskCards.state.edits), [id("today")], "no further edit");
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("mounts a card's tag menu when it is used and its tooltips when the card is visited, drawn the same before and after", async () => {
    const { page, errors, requests } = await open({ focus: { focusedTaskId: null, running: false } });
    const tagReads = () => requests.filter((request) => request === "GET /api/tags").length;
    // The trigger as drawn: every attribute but the menu's generated id, the label inside, and
    // its box within the card (the card itself may still be settling from its hover lift).
    const trigger = (name: string) =>
      card(page, name).getByRole("combobox").evaluate((el) => {
        const box = el.getBoundingClientRect();
        const within = el.closest("[data-testid=task-card]")!.getBoundingClientRect();
        return {
          attributes: Object.fromEntries([...el.attributes].filter((a) => a.name !== "aria-controls").map((a) => [a.name, a.value])),
          html: el.innerHTML,
          box: [box.left - within.left, box.top - within.top, box.width, box.height].map((n) => n.toFixed(1)),
        };
      });
    const before = { tagged: await trigger("overdue"), untagged: await trigger("sixty-five") };
    // Passing over cards mounts no menu.
    for (const name of ["overdue", "sixty-five", "today"]) await card(page, name).hover();
    await page.waitForTimeout(300);
    assert.equal(tagReads(), 0, "no card asks for the tags before its menu is used");

    // A press opens the menu at once; closed again, the real selector is drawn as its stand-in was.
    for (const [name, option] of [["overdue", "No tag"], ["sixty-five", "Work"]] as const) {
      await card(page, name).getByRole("combobox").click();
      await page.getByRole("option", { name: option }).waitFor();
      await page.keyboard.press("Escape");
      await page.getByRole("listbox").waitFor({ state: "detached" });
    }
    await page.mouse.move(2, 2);
    assert.equal(tagReads(), 1, "the selectors share one read");
    assert.deepEqual({ tagged: await trigger("overdue"), untagged: await trigger("sixty-five") }, before);

    // The keyboard focus that lands on a stand-in is handed to the selector, which opens with Enter.
    await card(page, "horizon").getByRole("combobox").focus();
    assert.equal(await card(page, "horizon").getByRole("combobox").evaluate((el) => el === document.activeElement), true);
    await page.keyboard.press("Enter");
    await page.getByRole("option", { name: "Work" }).waitFor();
    await page.keyboard.press("Escape");
    await page.getByRole("listbox").waitFor({ state: "detached" });

    // The tooltips come with the visit.
    const cases: [string, Locator, string][] = [
      ["jira", card(page, "jira").getByTestId("import-mark"), "QV-12 — Jira — not synced: Transition refused"],
      ["doc-link", card(page, "doc-link").getByRole("link", { name: "Open in source tool" }), "Open in source tool"],
      ["today", card(page, "today").getByRole("button", { name: "Démarrer le focus (Espace)" }), "Démarrer le focus (Espace)"],
    ];
    for (const [name, target, text] of cases) {
      await card(page, name).hover();
      await target.hover();
      await page.getByRole("tooltip").filter({ hasText: text }).waitFor();
      // Away in steps: the tooltip stays while the pointer may still be heading for it.
      await page.mouse.move(2, 2, { steps: 5 });
      await page.getByRole("tooltip").waitFor({ state: "detached" });
    }
    assert.deepEqual(await page.evaluate(() => window.taskCards.state.edits), [], "none of it opened a task");
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("on a touch screen, a tap opens a card's tag menu", async () => {
    const touch = await browser.newContext({ viewport: { width: 1000, height: 1200 }, locale: "en-US", timezoneId: "Europe/Paris", hasTouch: true });
    await serveHarness(touch);
    await signInContext(touch, email, PASSWORD);
    const { page, errors } = await open({}, NOW, touch);
    await card(page, "sixty-five").getByRole("combobox").tap();
    await page.getByRole("option", { name: "Work" }).tap();
    await until(async () => (await patches(id("sixty-five"))).length > 0);
    assert.deepEqual(JSON.parse((await patches(id("sixty-five"))).at(-1)!.body), { id: id("sixty-five"), tagId: id("work") });
    assert.deepEqual(await page.evaluate(() => window.taskCards.state.edits), [], "the tap did not open the task");
    assert.deepEqual(errors, []);
    await touch.close();
  });

  it("holds each card's place out of sight at the height it is drawn with", async () => {
    const { page } = await open();
    // Cards with and without a description line, done or not, tagged or not, with marks and badges.
    const heights = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>("[data-testid=task-card]")].map((el) => {
        const style = getComputedStyle(el);
        return {
          id: el.dataset.taskId,
          skipsUnseen: style.contentVisibility === "auto",
          reserved: style.containIntrinsicBlockSize,
          drawn: `auto ${el.offsetHeight}px`,
        };
      }),
    );
    assert.ok(heights.some((h) => h.id === id("hostile")) && heights.some((h) => h.id === id("today")));
    for (const { id: taskId, skipsUnseen, reserved, drawn } of heights) assert.deepEqual({ skipsUnseen, reserved }, { skipsUnseen: true, reserved: drawn }, taskId);
    await page.close();
  });

  it("drags an open card with its data and a literal preview; a done card does not drag", async () => {
    const { page, errors } = await open();
    const drag = async (name: string) => {
      const from = (await card(page, name).boundingBox())!;
      const to = (await page.getByTestId("drop-zone").boundingBox())!;
      await page.mouse.move(from.x + 40, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(from.x + 60, from.y + from.height / 2 + 10, { steps: 4 });
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 8 });
      await page.mouse.up();
    };
    const draggable = (name: string) => card(page, name).locator("xpath=..").getAttribute("data-draggable");
    assert.equal(await draggable("overdue-done"), "false");
    assert.equal(await draggable("hostile"), "true");

    await drag("overdue-done");
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => window.taskCards.state.drops), []);
    // Nor did the attempt select the text it passed over, which would have been dragged next.
    assert.equal(await page.evaluate(() => String(getSelection())), "");

    await drag("hostile");
    await page.waitForFunction(() => window.taskCards.state.drops.length === 1);
    const [drop] = (await page.evaluate(() => window.taskCards.state.drops)) as { data: Record<string, unknown>; decision: unknown }[];
    assert.deepEqual(drop.data, {
      taskId: id("hostile"), taskTitle: HOSTILE, taskStatus: "planned", taskDuration: 30, taskTagColor: null,
    });
    assert.deepEqual(drop.decision, { kind: "task", taskId: id("hostile") });
    const previews = await page.evaluate(() => window.taskCards.state.previews);
    assert.equal(previews.length, 1);
    // The title went in as text: its angle brackets are escaped, no element was made of it.
    assert.ok(previews[0].includes("&lt;img src=x onerror=\"window.pwned=1\"&gt;Hostile &lt;b&gt;title&lt;/b&gt;"), previews[0]);
    assert.ok(!previews[0].includes("<img") && !previews[0].includes("<b>"));
    assert.equal(await page.evaluate(() => (window as unknown as { pwned?: number }).pwned), undefined);
    // The tag's colour rides along.
    await drag("overdue");
    await page.waitForFunction(() => window.taskCards.state.drops.length === 2);
    const second = (await page.evaluate(() => window.taskCards.state.drops))[1] as { data: { taskTagColor: string } };
    assert.equal(second.data.taskTagColor, "#3b82f6");
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("links a source address only when it passes the address check, in a new context without opener", async () => {
    const { page } = await open();
    assert.equal(await card(page, "js-link").getByRole("link").count(), 0);
    assert.equal(await card(page, "jira").getByRole("link").count(), 0, "an imported task shows its mark, not the link");
    const link = card(page, "doc-link").getByRole("link", { name: "Open in source tool" });
    assert.equal(await link.getAttribute("href"), "https://docs.example.com/brief");
    assert.equal(await link.getAttribute("target"), "_blank");
    assert.equal(await link.getAttribute("rel"), "noopener noreferrer");
    // Following it opens a new page; the card's dialog is not asked for.
    await context.route("https://docs.example.com/**", (route) => route.fulfill({ status: 200, body: "brief" }));
    const [popup] = await Promise.all([context.waitForEvent("page"), link.click()]);
    assert.equal(await popup.evaluate(() => window.opener), null);
    await popup.close();
    assert.deepEqual(await page.evaluate(() => window.taskCards.state.edits), []);
    await page.close();
  });

  it("in focus mode: the focus button starts, pauses and resumes; the badge shows tracked time; hovering is reported", async () => {
    const { page, errors } = await open({ focus: { focusedTaskId: null, running: false } });
    // Tracked time shows beside the plan for a task that has some.
    assert.equal((await card(page, "tracked").getByTestId("task-time").textContent())!.trim(), "1h05/1h30");
    assert.equal((await card(page, "today").getByTestId("task-time").textContent())!.trim(), "30min");
    assert.equal(await card(page, "overdue-done").getByRole("button", { name: /Démarrer/ }).count(), 0, "no focus button on a done task");

    // The button shows under the pointer only, over the start of the title, which moves aside for it.
    const button = card(page, "today").getByRole("button", { name: "Démarrer le focus (Espace)" });
    const opacity = () => button.evaluate((el) => getComputedStyle(el).opacity);
    const indent = () => card(page, "today").getByTestId("task-title").evaluate((el) => getComputedStyle(el).paddingLeft);
    assert.equal(await opacity(), "0");
    await card(page, "today").hover();
    await page.waitForTimeout(250);
    assert.deepEqual([await opacity(), await indent()], ["1", "24px"]);
    await card(page, "today").getByRole("button", { name: "Démarrer le focus (Espace)" }).click();
    await card(page, "today").getByRole("button", { name: "Pause" }).click();
    await card(page, "today").getByRole("button", { name: "Reprendre" }).waitFor();
    const state = await page.evaluate(() => window.taskCards.state);
    assert.deepEqual(state.focusCalls, [`enter ${id("today")} true`, "toggle"]);
    assert.deepEqual(state.edits, [], "the focus button does not open the task");
    // The focused card counts from focus mode's seconds.
    assert.equal((await card(page, "today").getByTestId("task-time").textContent())!.trim(), "1h05/30min");
    await screenshot(page, "task-cards-focus");

    // Entering and leaving is reported; a card taken away under the pointer lets go too.
    const lastHovered = async () => (await page.evaluate(() => window.taskCards.state.hovered)).at(-1);
    assert.ok((await page.evaluate(() => window.taskCards.state.hovered)).includes(id("today")));
    await page.mouse.move(2, 2);
    assert.equal(await lastHovered(), null);
    await card(page, "horizon").hover();
    assert.equal(await lastHovered(), id("horizon"));
    await page.evaluate((taskId) => window.taskCards.hide(taskId), id("horizon"));
    await page.waitForFunction((taskId) => !document.querySelector(`[data-task-id="${taskId}"]`), id("horizon"));
    const hovered = await page.evaluate(() => window.taskCards.state.hovered);
    assert.equal(hovered[hovered.lastIndexOf(id("horizon")) + 1], null);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("draws the cards in the dark theme", async () => {
    const { page, errors } = await open({ theme: "dark", focus: { focusedTaskId: id("event"), running: true } });
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(10, 10, 10)");
    assert.equal((await card(page, "event").getByTestId("task-time").textContent())!.trim(), "1h05/1h");
    await screenshot(page, "task-cards-dark");
    assert.deepEqual(errors, []);
    await page.close();
  });
});

async function until(condition: () => Promise<boolean>): Promise<void> {
  for (let i = 0; i < 100; i++) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail("timed out");
}
