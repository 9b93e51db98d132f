// The backlog's side-panel view in Chromium beside a real day column of the board: its
// filters are stored apart from the page's, and a card dragged from it lands on the day.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { TASK_SEED_BASE } from "./support/seed-tasks.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";

const SETTLED = { timeout: 10_000 };
const PAGE_KEY = "quorvel-backlog-filters:page";
const SIDEBAR_KEY = "quorvel-backlog-filters:sidebar";

interface LoggedRequest { method: string; path: string; body: string }

describe("backlog panel", () => {
  let browser: Browser;
  let context: BrowserContext;
  let userId: string;
  const prefix = `p${Date.now().toString(36)}`;
  const id = (name: string) => `${prefix}-${name}`;
  const base = { ...TASK_SEED_BASE, status: "backlog" };

  before(async () => {
    browser = await launchBrowser();
    const user = await verifiedUser("Panel Keeper");
    userId = user.id;
    context = await openContext(browser);
    await serveHarness(context);
    await signInContext(context, user.email, PASSWORD);
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  async function open(page: Page, theme: "light" | "dark" = "light") {
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
    await loadFixture(page, "e2e/fixtures/backlog-panel.tsx", { styles: true });
    await page.evaluate((t) => window.backlogPanel.mount(t), theme);
    await page.getByTestId("backlog-panel").getByTestId("backlog-bucket").first().waitFor(SETTLED);
  }

  it("keeps its own filters across a reload and drops a card onto a day", async () => {
    await control("seed", {
      userId,
      tags: [{ id: id("home"), name: "Home", color: "#22c55e", parentId: null, isPersonal: false, isDefault: false }],
      tasks: [
        { ...base, id: id("photos"), title: "Sort the photos" },
        { ...base, id: id("garden"), title: "Weed the garden", tagId: id("home"), status: "planned" },
      ],
    });
    const page = await context.newPage();
    await page.setViewportSize({ width: 900, height: 700 });
    await open(page);
    const panel = page.getByTestId("backlog-panel");
    await panel.getByText("All your tasks, organized by deadline", { exact: true }).waitFor(SETTLED);
    assert.equal(await panel.getByRole("heading", { name: "Backlog" }).count(), 1);
    const pageFilters = JSON.stringify({ status: "unplanned", tagIds: [], includeUntagged: false });
    await page.evaluate(([k, v]) => localStorage.setItem(k, v), [PAGE_KEY, pageFilters]);

    const trigger = page.getByRole("button", { name: "Filtrer le backlog" });
    await trigger.click();
    const popover = page.getByTestId("backlog-filter-popover");
    await popover.getByRole("checkbox", { name: "Home" }).click();
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "1 tag" }).waitFor();
    await page.reload();
    await open(page);
    await page.getByRole("button", { name: "1 tag" }).waitFor(SETTLED);
    assert.deepEqual(JSON.parse((await page.evaluate((k) => localStorage.getItem(k), SIDEBAR_KEY))!).tagIds, [id("home")]);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), PAGE_KEY), pageFilters, "the panel never writes the page's filters");
    const shown = await page.getByTestId("backlog-panel").locator("[data-testid=task-card]").evaluateAll((cards) => cards.map((c) => c.getAttribute("data-task-id")));
    assert.deepEqual(shown, [id("garden")]);
    await screenshot(page, "backlog-panel-light");

    // The drag: from the panel onto tomorrow's column.
    const card = page.locator(`[data-task-id="${id("garden")}"]`);
    const from = (await card.boundingBox())!;
    const column = (await page.getByTestId("day-column").boundingBox())!;
    await page.mouse.move(from.x + 40, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x - 60, from.y + 60, { steps: 6 });
    await page.mouse.move(column.x + column.width / 2, column.y + 200, { steps: 8 });
    await page.getByTestId("backlog-drag-preview").waitFor();
    await page.mouse.up();
    await page.getByTestId("backlog-drag-preview").waitFor({ state: "detached" });
    await page.getByTestId("day-column").locator(`[data-task-id="${id("garden")}"]`).waitFor(SETTLED);
    const patches = (await control<LoggedRequest[]>("requests")).filter((r) => r.method === "PATCH" && r.path === "/api/tasks" && JSON.parse(r.body || "{}").id === id("garden"));
    assert.equal(patches.length, 1);
    const tomorrow = await page.evaluate(() => {
      const d = new Date();
      d.setDate(d.getDate() + 1);
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}T00:00:00`;
    });
    assert.ok(JSON.parse(patches[0].body).scheduledDate.startsWith(tomorrow), patches[0].body);
    await page.close();

    const dark = await context.newPage();
    await dark.setViewportSize({ width: 900, height: 700 });
    await open(dark, "dark");
    await screenshot(dark, "backlog-panel-dark");
    await dark.close();
  });
});
