// /backlog in Chromium against the real dev-service: the buckets and their order at a fixed
// clock, the filter popover (tree states, counts, search, folding), the stored filters and
// their pruning, the no-match text, and a drag that is cancelled.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { signedInWebUser } from "./support/accounts.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl, settled } from "./support/browser.ts";

const SETTLED = { timeout: 10_000 };
// The service moves tasks of past days to today on its own clock, so the days are counted
// from the real now, and no open task is scheduled in the past.
const NOW = new Date();
const PAGE_KEY = "quorvel-backlog-filters:page";
const SIDEBAR_KEY = "quorvel-backlog-filters:sidebar";

const day = (offset: number, hour = 9) => new Date(NOW.getTime() + offset * 86_400_000 + (hour - 12) * 3_600_000).toISOString();

function seed(prefix: string) {
  const id = (name: string) => `${prefix}-${name}`;
  const task = (name: string, title: string, fields: Record<string, unknown> = {}) => ({ ...TASK_SEED_BASE, id: id(name), title, ...fields });
  const tag = (name: string, label: string, parent: string | null, color: string) => ({
    id: id(name), name: label, color, isPersonal: false, isDefault: false, parentId: parent && id(parent),
  });
  return {
    tags: [
      tag("work", "Work", null, "#3b82f6"),
      tag("design", "design", "work", "#8b5cf6"),
      tag("ops", "ops", "work", "#f59e0b"),
      tag("home", "Home", null, "#22c55e"),
    ],
    tasks: [
      task("undated-1", "Sort the photos"),
      task("month-25", "Renew the insurance", { scheduledDate: day(25), tagId: id("design") }),
      task("expired-3", "Call the bank", { deadlineType: "next_3_days", deadlineSetAt: day(-6), tagId: id("work") }),
      task("horizon-month", "Book the dentist", { deadlineType: "next_month", deadlineSetAt: day(-10), status: "backlog", tagId: id("home") }),
      task("expired", "File the taxes", { deadlineType: "next_week", deadlineSetAt: day(-9), status: "backlog" }),
      task("tomorrow", "Draft the mockups", { scheduledDate: day(1), tagId: id("design") }),
      task("undated-2", "Clean the garage", { status: "backlog", tagId: id("ops") }),
      task("done", "Already done", { status: "done", completedAt: day(-1) }),
      task("highlight", "The day's highlight", { type: "highlight", scheduledDate: day(0) }),
    ],
  };
}

describe("/backlog", () => {
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let userId: string;
  const prefix = `b${Date.now().toString(36)}`;
  const id = (name: string) => `${prefix}-${name}`;

  const buckets = () =>
    page.getByTestId("backlog-bucket").evaluateAll((blocks) =>
      blocks.map((b) => [
        b.querySelector("button")!.textContent!.replace(/\s+/g, " ").trim(),
        [...b.querySelectorAll("[data-testid=task-card]")].map((c) => c.getAttribute("data-task-id")),
      ]));
  const popover = () => page.getByTestId("backlog-filter-popover");
  const openPopover = async () => {
    if (await popover().isVisible()) return;
    await page.getByTestId("backlog-filter-trigger").click();
    await popover().waitFor();
  };
  const closePopover = async () => {
    await page.keyboard.press("Escape");
    await popover().waitFor({ state: "detached" });
  };
  const tagRow = (name: string) => popover().getByTestId("backlog-tag-row").filter({ has: page.getByText(name, { exact: true }) });
  const rowState = async (name: string) => {
    const row = tagRow(name);
    const box = row.getByRole("checkbox");
    const state = (await box.count()) === 0 ? "none" : await box.getAttribute("data-state");
    return `${state} ${(await row.innerText()).replace(/\s+/g, " ").trim()}`;
  };
  const stored = (key: string) => page.evaluate((k) => localStorage.getItem(k), key);

  async function open({ clear = true }: { clear?: boolean } = {}) {
    await page.goto(`${serviceUrl()}/backlog/`);
    if (clear) {
      await page.evaluate(([a, b]) => { localStorage.removeItem(a); localStorage.removeItem(b); }, [PAGE_KEY, SIDEBAR_KEY]);
      await page.reload();
    }
    await page.getByRole("heading", { name: "Backlog" }).waitFor(SETTLED);
  }

  before(async () => {
    browser = await launchBrowser();
    context = await openContext(browser);
    page = await context.newPage();
    ({ id: userId } = await signedInWebUser(page, "Backlog Keeper"));
    await page.setViewportSize({ width: 1280, height: 900 });
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  it("lists open tasks by bucket, each ordered by when it is due, and folds a bucket", async () => {
    await control("seed", { userId, ...seed(prefix) });
    await open();
    await page.getByTestId("backlog-bucket").first().waitFor(SETTLED);
    assert.deepEqual(await buckets(), [
      ["Overdue(2)", [id("expired-3"), id("expired")]],
      ["Next 3 Days(1)", [id("tomorrow")]],
      ["Next Month(2)", [id("horizon-month"), id("month-25")]],
      ["No Date(2)", [id("undated-1"), id("undated-2")]],
    ]);
    const overdue = page.getByRole("button", { name: /Overdue/ });
    assert.equal(await overdue.locator("span").first().evaluate((el) => getComputedStyle(el).color), "rgb(239, 67, 67)");
    await page.getByTestId("backlog-quick-add-pill").getByText("Ctrl+K").waitFor();

    await overdue.click();
    await page.locator(`[data-task-id="${id("expired")}"]`).waitFor({ state: "detached" });
    assert.equal(await overdue.getAttribute("aria-expanded"), "false");
    await overdue.click();
    await page.locator(`[data-task-id="${id("expired")}"]`).waitFor();

    await settled(page);
    await screenshot(page, "backlog-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await openPopover();
    await screenshot(page, "backlog-filters-dark");
    await closePopover();
    await screenshot(page, "backlog-dark");
    await page.emulateMedia({ colorScheme: "light" });
  });

  it("ticks a context with its channels, counts per status and tag, searches and folds", async () => {
    await control("seed", { userId, ...seed(prefix) });
    await open();
    await openPopover();
    assert.equal(await popover().getByPlaceholder("Rechercher un tag…").evaluate((el) => el === document.activeElement), true, "the search has the focus");
    const radios = await popover().getByRole("radiogroup", { name: "Statut des tâches" }).getByRole("radio").allInnerTexts();
    assert.deepEqual(radios.map((t) => t.replace(/\s+/g, " ").trim()), ["Toutes 7", "Planifiées 4", "Non planifiées 3"]);
    assert.deepEqual(
      [await rowState("Work"), await rowState("design"), await rowState("ops"), await rowState("Home")],
      ["unchecked Work 4", "unchecked design 2", "unchecked ops 1", "unchecked Home 1"],
    );
    assert.match(await popover().getByTestId("backlog-untagged-row").innerText(), /Sans tag\s+2/);

    await tagRow("Work").getByRole("checkbox").click();
    assert.deepEqual([await rowState("Work"), await rowState("design"), await rowState("ops")], ["checked Work 4", "checked design 2", "checked ops 1"]);
    await tagRow("ops").getByRole("checkbox").click();
    assert.equal(await rowState("Work"), "indeterminate Work 4");
    assert.equal(await popover().getByTestId("backlog-active-filters").innerText(), "2 filtres actifs");
    // The context's own task stays shown with one channel unticked.
    assert.deepEqual((await buckets()).flatMap(([, ids]) => ids), [id("expired-3"), id("tomorrow"), id("month-25")]);

    // Counts follow the status; the tag counts only the tasks of that status.
    await popover().getByRole("radio", { name: /Non planifiées/ }).click();
    assert.deepEqual([await rowState("Work"), await rowState("Home")], ["indeterminate Work 1", "unchecked Home 1"]);
    assert.equal(await page.getByTestId("backlog-filter-count").innerText(), "3");

    // Folding hides the channels, and Enter folds back without touching the check box.
    const fold = popover().getByRole("button", { name: "Replier Work" });
    await fold.click();
    assert.equal(await tagRow("design").count(), 0);
    await popover().getByRole("button", { name: "Déplier Work" }).press("Enter");
    await tagRow("design").waitFor();
    assert.equal(await rowState("Work"), "indeterminate Work 1");

    const search = popover().getByPlaceholder("Rechercher un tag…");
    await search.fill("work › des");
    assert.deepEqual([await rowState("Work"), await rowState("design")], ["none Work 1", "checked design 0"]);
    assert.equal(await tagRow("ops").count(), 0);
    assert.equal(await popover().getByTestId("backlog-untagged-row").count(), 0);
    await search.fill("nothing like it");
    await popover().getByText("Aucun tag trouvé").waitFor();
    // The search stays when the popover opens again.
    await closePopover();
    await openPopover();
    assert.equal(await popover().getByPlaceholder("Rechercher un tag…").inputValue(), "nothing like it");
    await popover().getByPlaceholder("Rechercher un tag…").fill("");
    await popover().getByRole("button", { name: "Réinitialiser" }).click();
    await popover().getByTestId("backlog-active-filters").waitFor({ state: "detached" });
    await closePopover();
  });

  it("shows the no-match text with its reset when the filters hide every task", async () => {
    await control("seed", { userId, ...seed(prefix) });
    await open();
    await openPopover();
    await popover().getByRole("radio", { name: /Non planifiées/ }).click();
    await tagRow("design").getByRole("checkbox").click();
    await closePopover();
    await page.getByText("Aucune tâche ne correspond à ces filtres.").waitFor();
    assert.equal(await page.getByTestId("backlog-bucket").count(), 0);
    await page.getByRole("button", { name: "Réinitialiser les filtres" }).click();
    await page.getByTestId("backlog-bucket").first().waitFor();
    assert.equal((await buckets()).length, 4);
    assert.deepEqual(JSON.parse((await stored(PAGE_KEY))!), { status: "all", tagIds: [], includeUntagged: false });
  });

  it("keeps the page's filters across a reload under its own key, and prunes only after the tags loaded", async () => {
    await control("seed", { userId, ...seed(prefix) });
    await open();
    const sidebar = JSON.stringify({ status: "planned", tagIds: [id("home")], includeUntagged: true });
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [SIDEBAR_KEY, sidebar]);
    await openPopover();
    await tagRow("Home").getByRole("checkbox").click();
    await popover().getByTestId("backlog-untagged-row").getByRole("checkbox").click();
    await closePopover();
    await page.reload();
    await page.getByTestId("backlog-bucket").first().waitFor(SETTLED);
    assert.deepEqual((await buckets()).flatMap(([, ids]) => ids), [id("expired"), id("horizon-month"), id("undated-1")]);
    assert.equal(await page.getByTestId("backlog-filter-count").innerText(), "2");
    assert.equal(await stored(SIDEBAR_KEY), sidebar, "the page never writes the side panel's filters");

    // A stored id whose tag is gone: kept while /api/tags fails, dropped once the tags load.
    const withGone = { status: "all", tagIds: [id("home"), "gone-tag"], includeUntagged: false };
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [PAGE_KEY, JSON.stringify(withGone)]);
    await control("fault", { userId, method: "GET", path: "/api/tags", status: 500, body: { error: "down" }, times: 2 });
    await page.reload();
    await page.getByTestId("backlog-bucket").first().waitFor(SETTLED);
    await page.waitForTimeout(1500);
    assert.equal(await page.getByTestId("backlog-filter-count").innerText(), "2");
    assert.deepEqual(JSON.parse((await stored(PAGE_KEY))!), withGone);
    await openPopover();
    await popover().getByText("Aucun tag pour l’instant.").waitFor();
    await closePopover();

    // Both tries of the failed load used the fault up: the next load succeeds.
    await page.reload();
    await page.waitForFunction((k) => JSON.parse(localStorage.getItem(k) ?? "{}").tagIds?.length === 1, PAGE_KEY, SETTLED);
    assert.deepEqual(JSON.parse((await stored(PAGE_KEY))!).tagIds, [id("home")]);
    assert.equal(await page.getByTestId("backlog-filter-count").innerText(), "1");
    // Stored values of the wrong kind count as absent.
    await page.evaluate((k) => localStorage.setItem(k, JSON.stringify({ status: "done", tagIds: "x", includeUntagged: "yes" })), PAGE_KEY);
    await page.reload();
    await page.getByTestId("backlog-bucket").first().waitFor(SETTLED);
    assert.equal(await page.getByTestId("backlog-filter-count").count(), 0);
    assert.equal((await buckets()).length, 4);
  });

  it("shows its own preview while dragging and ends the drag when Escape cancels it", async () => {
    await control("seed", { userId, ...seed(prefix) });
    await open();
    const card = page.locator(`[data-task-id="${id("tomorrow")}"]`);
    await card.waitFor(SETTLED);
    const box = (await card.boundingBox())!;
    await page.mouse.move(box.x + 40, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + 80, box.y + 80, { steps: 5 });
    await page.mouse.move(box.x + 120, box.y + 140, { steps: 5 });
    const preview = page.getByTestId("backlog-drag-preview");
    await preview.waitFor();
    assert.match(await preview.innerText(), /Draft the mockups\s+Drop on calendar to schedule/);
    const source = page.getByTestId("backlog-drag-source").filter({ has: card });
    assert.equal(await source.getAttribute("data-dragging"), "true");
    await page.keyboard.press("Escape");
    await page.mouse.up();
    await preview.waitFor({ state: "detached" });
    assert.equal(await source.getAttribute("data-dragging"), null);
  });
});
