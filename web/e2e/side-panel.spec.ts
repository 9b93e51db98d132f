// The Jira and Notion side panels in Chromium against the dev-service's stand-in: the states of the body,
// the cards and their detail per connection, "Add to backlog" and its conflict, "Load more" over two
// tables, the sort and filter menus kept per provider, and a drag onto a day that imports the item.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Locator, Page } from "playwright-core";
import { launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";
import { SETTLED, toast, until, webAccount, type WebAccount } from "./support/integrations.ts";

const FIXTURE = "e2e/fixtures/side-panel.tsx";

const jiraPanel = (page: Page) => page.getByTestId("panel-jira");
const notionPanel = (page: Page) => page.getByTestId("panel-notion");
const body = (panel: Locator) => panel.getByTestId("integration-panel-body");
const cards = (panel: Locator) => panel.getByTestId("external-item-card");
const cardTitles = (panel: Locator) => cards(panel).locator("p").allInnerTexts();

/** Every item the panel lists, as each card's text in list order: the list mounts only what is in view, so it is scrolled through. */
async function listedItems(panel: Locator): Promise<string[]> {
  const body = panel.getByTestId("integration-panel-body");
  const seen: string[] = [];
  await body.evaluate((el) => { el.scrollTop = 0; });
  for (let step = 0; step < 100; step++) {
    await panel.page().waitForTimeout(100);
    for (const text of await cards(panel).allInnerTexts()) if (!seen.includes(text)) seen.push(text);
    const atEnd = await body.evaluate((el) => {
      const end = el.scrollTop + el.clientHeight >= el.scrollHeight - 1;
      el.scrollTop += el.clientHeight / 2;
      return end;
    });
    if (atEnd) break;
  }
  await body.evaluate((el) => { el.scrollTop = 0; });
  return seen;
}

/** Waits until the panel shows exactly these titles (a removed card eases out before it leaves). */
async function expectTitles(panel: Locator, expected: string[]): Promise<void> {
  let last: string[] = [];
  await until(async () => {
    last = await cardTitles(panel);
    return JSON.stringify(last) === JSON.stringify(expected);
  }, `the titles ${JSON.stringify(expected)}, last ${JSON.stringify(last)}`).catch(() => assert.deepEqual(last, expected));
}

async function open(page: Page, theme: "light" | "dark" = "light") {
  await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
  await loadFixture(page, FIXTURE, { styles: true });
  await page.evaluate((value) => window.sidePanel.mount(value), theme);
  await page.evaluate(() => document.fonts.ready);
}

const bodyState = async (panel: Locator) => {
  const element = body(panel);
  await element.waitFor(SETTLED);
  await element.page().waitForFunction((el) => el?.getAttribute("data-state") !== "loading", await element.elementHandle(), SETTLED);
  return element.getAttribute("data-state");
};

interface World {
  me: WebAccount;
  jiraA: string;
  jiraB: string;
  notion: string;
}

const adf = (text: string) => ({ type: "doc", version: 1, content: [{ type: "paragraph", content: [{ type: "text", text }] }] });

function connection(id: string, provider: "jira" | "notion", name: string, fields: Record<string, unknown> = {}) {
  return {
    id, provider, displayName: name, isActive: true, needsReauth: false, accountId: `${id}-me`,
    metadata: provider === "jira" ? { siteName: name, siteUrl: `https://${name.toLowerCase()}.atlassian.net` } : { workspaceName: name },
    ...fields,
  };
}

function issues(w: Omit<World, "me">) {
  const at = (minutes: number) => new Date(Date.UTC(2026, 2, 10, 12, minutes)).toISOString();
  return [
    {
      connectionId: w.jiraA, id: "100", key: "WEB-1", title: "Fix the login redirect", url: "https://acme.atlassian.net/browse/WEB-1",
      type: "Bug", project: "Website", projectKey: "WEB", status: "In Progress", statusCategory: "in_progress", priority: "Low",
      sprint: { state: "active", startDate: "2026-03-02", endDate: "2026-03-15" }, estimateMinutes: 90, assignee: "Demo User",
      reporter: "Ana Costa", labels: ["auth"], descriptionAdf: adf("Users land on a blank page after signing in."), updatedAt: at(50),
    },
    {
      connectionId: w.jiraB, id: "100", key: "OPS-1", title: "Rotate the certificates", url: "javascript:alert(1)",
      type: "Task", project: "Operations", projectKey: "OPS", status: "To Do", statusCategory: "todo", priority: "Highest",
      sprint: null, descriptionText: "Line one\nLine two", updatedAt: at(40),
    },
    {
      connectionId: w.jiraA, id: "101", key: "WEB-2", title: "Write the release notes", url: "https://acme.atlassian.net/browse/WEB-2",
      type: "Story", project: "Website", projectKey: "WEB", status: "To Do", statusCategory: "todo", priority: "Medium",
      sprint: { state: "future", startDate: "2026-03-16" }, dueDate: "2026-03-20", updatedAt: at(30),
    },
  ];
}

const TABLE_SCHEMA = [
  { id: "title", name: "Name", type: "title" },
  { id: "due", name: "Due", type: "date" },
];

function notionTables(w: Omit<World, "me">) {
  const tables = ["Team tasks", "Reading list"].map((title, t) => ({
    connectionId: w.notion, id: `${w.notion}-table-${t}`, parentId: null, title, url: `https://www.notion.so/table${t}`, icon: null, schema: TABLE_SCHEMA,
  }));
  const configs = tables.map((table, t) => ({
    id: `${w.notion}-config-${t}`, provider: "notion", connectionId: w.notion, sourceId: table.id, parentId: null, title: table.title,
    url: table.url, isActive: true, mode: "import", defaultTagId: null, schema: TABLE_SCHEMA, valueMappings: [],
    settings: { filter: [], displayPropertyIds: ["due"] },
  }));
  const rows = tables.flatMap((table, t) =>
    Array.from({ length: 12 }, (_, i) => ({
      connectionId: w.notion, tableId: table.id, id: `${table.id}-row-${i}`, url: `https://www.notion.so/row${t}${i}`,
      updatedAt: new Date(Date.UTC(2026, 2, 1, 12, 59 - i)).toISOString(),
      values: { title: `${table.title} ${String(i + 1).padStart(2, "0")}`, due: i % 3 === 0 ? null : { start: `2026-03-${String(10 + i).padStart(2, "0")}`, end: null } },
    })),
  );
  return { tables, configs, rows };
}

async function seedWorld(me: WebAccount, change: { connections?: unknown[]; jiraIssues?: unknown[]; configs?: unknown[] } = {}) {
  const w = { jiraA: `${me.userId}-jira-a`, jiraB: `${me.userId}-jira b/2`, notion: `${me.userId}-notion` };
  const notion = notionTables(w);
  await me.seed({
    integrationConnections: change.connections ?? [connection(w.jiraA, "jira", "Acme"), connection(w.jiraB, "jira", "Globex"), connection(w.notion, "notion", "Team")],
    tasks: [],
  });
  await me.seed({
    jiraIssues: change.jiraIssues ?? issues(w),
    notionTables: notion.tables,
    notionRows: notion.rows,
    notionPeople: [],
    sourceConfigs: change.configs ?? notion.configs,
  });
  return w;
}

describe("integration side panel", () => {
  let browser: Browser;
  const accounts: WebAccount[] = [];
  const account = async (name: string) => {
    const me = await webAccount(browser, name);
    await serveHarness(me.context);
    accounts.push(me);
    return me;
  };

  /** A new account with the standard outside world, its panels open. */
  const seededPanels = async (name: string) => {
    const me = await account(name);
    const w = await seedWorld(me);
    await open(me.page);
    return { me, w, page: me.page };
  };

  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    for (const me of accounts) await me.close();
    await browser.close();
  });

  it("shows the first state of the ladder that applies", async () => {
    const me = await account("Panel Ladder");
    const w = { jiraA: `${me.userId}-jira-a`, jiraB: `${me.userId}-jira b/2`, notion: `${me.userId}-notion` };
    const all = issues(w);
    const jiraOnly = (fields: Record<string, unknown> = {}) => [connection(w.jiraA, "jira", "Acme", fields)];
    const cases: { name: string; seed: Parameters<typeof seedWorld>[1]; panel: "jira" | "notion"; state: string; text: string; stored?: unknown }[] = [
      { name: "no connection", seed: { connections: [] }, panel: "jira", state: "connect", text: "Connect Jira" },
      { name: "expired, no item", seed: { connections: jiraOnly({ needsReauth: true }) }, panel: "jira", state: "reconnect", text: "Your Jira connection expired. Please reconnect." },
      { name: "nothing assigned", seed: { connections: jiraOnly(), jiraIssues: [] }, panel: "jira", state: "empty", text: "No tickets assigned to you" },
      { name: "no table", seed: { configs: [] }, panel: "notion", state: "configure", text: "Configure tables" },
      {
        name: "tables that match no row",
        seed: { configs: notionTables(w).configs.map((c) => ({ ...c, settings: { ...c.settings, filter: [{ propertyId: "title", propertyType: "title", operator: "equals", value: "nothing" }] } })) },
        panel: "notion", state: "empty", text: "No page matches your table filters",
      },
      { name: "filters leave nothing", seed: {}, panel: "jira", state: "filtered-out", text: "No ticket matches the current filters", stored: { sprint: "in_sprint", projects: ["Operations"] } },
      {
        name: "one of two connections expired",
        seed: { connections: [connection(w.jiraA, "jira", "Acme"), connection(w.jiraB, "jira", "Globex", { needsReauth: true })], jiraIssues: all },
        panel: "jira", state: "list", text: "One connection needs re-authentication",
      },
    ];
    for (const testCase of cases) {
      await seedWorld(me, testCase.seed);
      await me.page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
      await me.page.evaluate((stored) => {
        if (stored) localStorage.setItem("quorvel-integration-filters-jira", JSON.stringify(stored));
        else localStorage.removeItem("quorvel-integration-filters-jira");
      }, testCase.stored ?? null);
      await open(me.page);
      const panel = testCase.panel === "jira" ? jiraPanel(me.page) : notionPanel(me.page);
      assert.equal(await bodyState(panel), testCase.state, testCase.name);
      await body(panel).getByText(testCase.text, { exact: true }).waitFor(SETTLED);
      if (testCase.state === "filtered-out") {
        await body(panel).getByRole("button", { name: "Reset filters" }).click();
        await until(async () => (await cards(panel).count()) === 3, "the list after the reset");
        const stored = await me.page.evaluate(() => JSON.parse(localStorage.getItem("quorvel-integration-filters-jira") ?? "null"));
        assert.deepEqual(stored, { sort: "updated", sprint: "all", projects: [], dates: {} });
      }
    }

    // A failed first read says so and offers a retry, never "Connect".
    await seedWorld(me);
    await me.fault({ method: "GET", path: "/api/integrations/jira/items", status: 500, times: 2 });
    await open(me.page);
    assert.equal(await bodyState(jiraPanel(me.page)), "failed");
    await body(jiraPanel(me.page)).getByRole("button", { name: "Retry" }).click();
    await cards(jiraPanel(me.page)).first().waitFor(SETTLED);
    assert.equal(await bodyState(jiraPanel(me.page)), "list");

    // The list itself refused because the authorisation expired: a retry would only repeat it, so Reconnect.
    await me.fault({ method: "GET", path: "/api/integrations/jira/items", status: 409, body: { error: "needs_reauth" }, times: 2 });
    await open(me.page);
    assert.equal(await bodyState(jiraPanel(me.page)), "reconnect");
    await body(jiraPanel(me.page)).getByText("Your Jira connection expired. Please reconnect.").waitFor(SETTLED);
    assert.equal(await body(jiraPanel(me.page)).getByRole("button", { name: "Reconnect" }).count(), 1);
    assert.equal(await body(jiraPanel(me.page)).getByRole("button", { name: "Retry" }).count(), 0);
  });

  it("keeps each connection's item apart and shows its own detail", async () => {
    const { me, w, page } = await seededPanels("Panel Reader");
    const panel = jiraPanel(page);
    await cards(panel).first().waitFor(SETTLED);
    await expectTitles(panel, ["Fix the login redirect", "Rotate the certificates", "Write the release notes"]);
    // Items from two sites carry the site's name.
    assert.match(await cards(panel).nth(0).innerText(), /WEB-1[\s\S]*Website[\s\S]*• Acme/);
    assert.match(await cards(panel).nth(1).innerText(), /OPS-1[\s\S]*• Globex/);
    await screenshot(page, "side-panel-list-light");

    await cards(panel).nth(0).click();
    const detail = panel.getByTestId("external-item-detail");
    await detail.getByText("Users land on a blank page after signing in.").waitFor(SETTLED);
    const rows = await detail.getByTestId("detail-row").allInnerTexts();
    assert.deepEqual(rows.map((row) => row.replace(/\s+/g, " ").trim()), [
      "Type Bug", "Priority Low", "Project W Website", "Assignee DU Demo User", "Reporter AC Ana Costa", "Sprint In progress · Mar 2 → Mar 15",
    ]);
    assert.equal(await detail.getByRole("link", { name: "Open in Jira" }).getAttribute("href"), "https://acme.atlassian.net/browse/WEB-1");
    await screenshot(page, "side-panel-detail-light");
    await detail.getByRole("button", { name: "Back", exact: true }).click();

    await cards(panel).nth(1).click();
    await detail.getByText("Line one\nLine two").waitFor(SETTLED);
    assert.match(await detail.innerText(), /OPS-1/);
    assert.equal(await detail.getByRole("link").count(), 0, "an address that is not http(s) is not linked");
    const reads = await me.requests("/api/integrations/jira/items/100");
    assert.deepEqual(reads.map((r) => new URLSearchParams(r.query).get("connectionId")).sort(), [w.jiraA, w.jiraB].sort());
    assert.ok(reads.every((r) => !/[ /]/.test(r.query)), "the connection id is encoded");
  });

  it("keeps a long mention of the description inside the detail", async () => {
    const me = await account("Panel Mentions");
    const w = { jiraA: `${me.userId}-jira-a`, jiraB: `${me.userId}-jira b/2`, notion: `${me.userId}-notion` };
    const [first, ...rest] = issues(w);
    const mention = { type: "mention", attrs: { text: "@Maximilian-Alexander-Featherstonehaugh-Worthington-Smythe-Consulting" } };
    const description = { type: "doc", version: 1, content: [{ type: "paragraph", content: [{ type: "text", text: "Ask " }, mention, { type: "text", text: " first." }] }] };
    await seedWorld(me, { jiraIssues: [{ ...first, descriptionAdf: description }, ...rest] });
    await open(me.page);
    const panel = jiraPanel(me.page);
    await cards(panel).filter({ hasText: "Fix the login redirect" }).click();
    const detail = panel.getByTestId("external-item-detail");
    const chip = detail.getByText(mention.attrs.text, { exact: true });
    await chip.waitFor(SETTLED);
    const edges = await chip.evaluate((element) => {
      const rects = Array.from(element.getClientRects());
      const scroller = element.closest("[data-testid=external-item-detail]")!.getBoundingClientRect();
      return { right: Math.max(...rects.map((r) => r.right)), panelRight: scroller.right, lines: rects.length };
    });
    assert.ok(edges.right <= edges.panelRight, `the chip ends at ${edges.right}, the panel at ${edges.panelRight}`);
    assert.ok(edges.lines > 1, "the name wraps");
    await screenshot(me.page, "side-panel-long-mention");
  });

  it("adds an item to the backlog, and takes an item that is already a task as imported", async () => {
    const { me, page } = await seededPanels("Panel Importer");
    const panel = jiraPanel(page);
    await cards(panel).filter({ hasText: "Write the release notes" }).click();
    const detail = panel.getByTestId("external-item-detail");
    await detail.getByRole("button", { name: "Add to backlog" }).click();
    await toast(page, "WEB-2 imported").waitFor(SETTLED);
    await detail.getByText("Already imported as a task").waitFor(SETTLED);
    const [post] = await me.requests("/api/tasks", "POST");
    assert.deepEqual(JSON.parse(post.body), {
      title: "Write the release notes", externalSource: "jira", externalKey: "WEB-2", externalUrl: "https://acme.atlassian.net/browse/WEB-2",
    });
    await detail.getByRole("button", { name: "Back", exact: true }).click();
    assert.match(await cards(panel).filter({ hasText: "Write the release notes" }).innerText(), /Imported/);

    // Imported from elsewhere after the list was read: the service refuses, the panel shows it as imported.
    await page.evaluate(() =>
      fetch("/api/tasks", {
        method: "POST", credentials: "include", headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ title: "Fix the login redirect", externalSource: "jira", externalKey: "WEB-1" }),
      }));
    await cards(panel).filter({ hasText: "Fix the login redirect" }).click();
    await detail.getByRole("button", { name: "Add to backlog" }).click();
    await detail.getByText("Already imported as a task").waitFor(SETTLED);
    assert.equal(await toast(page, "Failed to import").count(), 0);
    assert.equal((await me.requests("/api/tasks", "POST")).at(-1)?.status, 409, "the service refused the second import");
  });

  it("loads the next page of every table at once and keeps both", async () => {
    const { me, w, page } = await seededPanels("Panel Pager");
    const panel = notionPanel(page);
    await cards(panel).first().waitFor(SETTLED);
    assert.equal((await listedItems(panel)).length, 20);
    // The first table's page answers last: its merge must not drop the second table's page.
    await me.fault({ method: "GET", path: "/api/integrations/notion/items", delayMs: 600, times: 1 });
    await panel.getByRole("button", { name: "Load more" }).click();
    await panel.getByRole("button", { name: "Loading…" }).waitFor(SETTLED);
    await until(async () => (await listedItems(panel)).length === 24, "both pages");
    await panel.getByRole("button", { name: "Load more" }).waitFor({ state: "detached", ...SETTLED });
    const pages = await me.requests("/api/integrations/notion/items", "GET");
    const configIds = pages.map((r) => new URLSearchParams(r.query).get("configId")).filter(Boolean).sort();
    assert.deepEqual(configIds, [`${w.notion}-config-0`, `${w.notion}-config-1`]);
    const items = await listedItems(panel);
    assert.ok(items.some((t) => t.includes("Team tasks 12")) && items.some((t) => t.includes("Reading list 12")), items.join());
  });

  it("says once that a press of Load more failed, over two tables", async () => {
    const { me, page } = await seededPanels("Panel Pager Failing");
    const panel = notionPanel(page);
    await cards(panel).first().waitFor(SETTLED);
    await until(async () => (await listedItems(panel)).length === 20, "both first pages");
    // Only the pages asked by the press fail, whatever else reads the list meanwhile.
    await me.fault({ method: "GET", path: "/api/integrations/notion/items?configId=", status: 500, times: 2 });
    await panel.getByRole("button", { name: "Load more" }).click();
    await toast(page, "Failed to load more").first().waitFor(SETTLED);
    await panel.getByRole("button", { name: "Load more" }).waitFor(SETTLED);
    await page.waitForTimeout(500);
    assert.equal(await toast(page, "Failed to load more").count(), 1);
    assert.equal((await listedItems(panel)).length, 20, "the list keeps what it had");
  });

  it("sorts and filters per provider, kept across a reload", async () => {
    const { me, page } = await seededPanels("Panel Sorter");
    const panel = jiraPanel(page);
    await cards(panel).first().waitFor(SETTLED);

    await panel.getByRole("button", { name: "Sort: Last updated" }).click();
    await page.getByRole("radiogroup", { name: "Sort" }).getByRole("radio", { name: "Priority" }).click();
    await expectTitles(panel, ["Rotate the certificates", "Write the release notes", "Fix the login redirect"]);

    await panel.getByRole("button", { name: "Filter tickets" }).click();
    const sprint = page.getByRole("radiogroup", { name: "Sprint" });
    assert.deepEqual(
      (await sprint.getByRole("radio").allInnerTexts()).map((t) => t.replace(/\s+/g, " ").trim()),
      ["All 3", "Active sprint 1", "In a sprint 2", "No sprint 1"],
    );
    await sprint.getByRole("radio", { name: /In a sprint/ }).click();
    await page.getByRole("checkbox", { name: /Website/ }).click();
    await panel.getByRole("button", { name: "In a sprint · 1 project" }).waitFor(SETTLED);
    assert.equal(await sprint.getByRole("radio", { name: /In a sprint/ }).getAttribute("aria-checked"), "true", "the menu stays open");
    await expectTitles(panel, ["Write the release notes", "Fix the login redirect"]);
    await screenshot(page, "side-panel-filters-light");
    await page.evaluate(() => window.sidePanel.setTheme("dark"));
    await page.waitForTimeout(300);
    await screenshot(page, "side-panel-filters-dark");
    await page.evaluate(() => window.sidePanel.setTheme("light"));
    await page.keyboard.press("Escape");

    await open(page);
    await cards(panel).first().waitFor(SETTLED);
    await panel.getByRole("button", { name: "In a sprint · 1 project" }).waitFor(SETTLED);
    await panel.getByRole("button", { name: "Sort: Priority" }).waitFor(SETTLED);
    await expectTitles(panel, ["Write the release notes", "Fix the login redirect"]);
    // The other provider keeps its own.
    await notionPanel(page).getByRole("button", { name: "Sort: Last updated" }).waitFor(SETTLED);
    await notionPanel(page).getByRole("button", { name: "Filter pages" }).waitFor(SETTLED);

    // Notion: no sprints or priority; the displayed date property sorts and filters.
    const notion = notionPanel(page);
    await cards(notion).first().waitFor(SETTLED);
    await notion.getByRole("button", { name: "Sort: Last updated" }).click();
    assert.deepEqual(await page.getByRole("radiogroup", { name: "Sort" }).getByRole("radio").allInnerTexts(), ["Last updated", "Due"]);
    await page.keyboard.press("Escape");
    await notion.getByRole("button", { name: "Filter pages" }).click();
    await page.getByText("Tables", { exact: true }).waitFor(SETTLED);
    // Every seeded date lies in the past: 6 of each table's first 10 rows carry one.
    const overdue = page.getByRole("radiogroup", { name: "Due" }).getByRole("radio", { name: /Overdue/ });
    assert.equal((await overdue.innerText()).replace(/\s+/g, " ").trim(), "Overdue 12");
    await overdue.click();
    await notion.getByRole("button", { name: "Due: overdue" }).waitFor(SETTLED);
    await until(async () => (await cards(notion).count()) === 12, "the dated rows");
    await page.keyboard.press("Escape");

    await panel.getByRole("button", { name: "In a sprint · 1 project" }).click();
    // The Notion menu may still be closing beside the Jira one, which opened last.
    await page.getByRole("button", { name: "Reset" }).last().click();
    await panel.getByRole("button", { name: "Filter tickets" }).waitFor(SETTLED);
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem("quorvel-integration-filters-jira") ?? "null")),
      { sort: "priority", sprint: "all", projects: [], dates: {} });
  });

  it("imports an item dropped on a day, its preview following the pointer", async () => {
    const { me, page } = await seededPanels("Panel Dragger");
    const panel = jiraPanel(page);
    const day = page.getByTestId("stand-in-day");

    const dragOnto = async (card: Locator, check?: () => Promise<void>) => {
      const from = (await card.boundingBox())!;
      const to = (await day.boundingBox())!;
      await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
      await page.mouse.down();
      await page.mouse.move(from.x + from.width / 2 + 20, from.y + from.height / 2 + 10, { steps: 4 });
      await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 10 });
      await check?.();
      await page.mouse.up();
    };

    const ticket = cards(panel).filter({ hasText: "Fix the login redirect" });
    await ticket.waitFor(SETTLED);
    await dragOnto(ticket, async () => {
      const preview = page.getByTestId("external-item-drag-preview");
      await preview.waitFor(SETTLED);
      assert.match(await preview.innerText(), /WEB-1[\s\S]*Fix the login redirect[\s\S]*Drop on calendar to create a task/);
      // Beside the pointer, once the preview has caught up with the last move.
      const offset = async () => {
        const box = (await preview.boundingBox())!;
        const to = (await day.boundingBox())!;
        return [Math.round(box.x - (to.x + to.width / 2)), Math.round(box.y - (to.y + to.height / 2))];
      };
      await until(async () => (await offset()).join() === "16,8", "the preview beside the pointer").catch(async (error) => {
        throw new Error(`${error}: at ${await offset()}`);
      });
      assert.equal(await panel.getByTestId("external-item-drag-source").filter({ hasText: "Fix the login redirect" }).getAttribute("data-dragging"), "true");
      await screenshot(page, "side-panel-drag-light");
    });
    await toast(page, "WEB-1 imported").waitFor(SETTLED);
    await page.getByTestId("external-item-drag-preview").waitFor({ state: "detached" });

    const row = cards(notionPanel(page)).filter({ hasText: "Team tasks 01" });
    await dragOnto(row);
    await toast(page, "Team tasks 01 imported").waitFor(SETTLED);

    const posts = (await me.requests("/api/tasks", "POST")).map((r) => JSON.parse(r.body));
    assert.deepEqual(posts, [
      {
        title: "Fix the login redirect", externalSource: "jira", externalKey: "WEB-1", externalUrl: "https://acme.atlassian.net/browse/WEB-1",
        duration: 90, scheduledDate: "2026-03-12T00:00:00+01:00",
      },
      {
        title: "Team tasks 01", externalSource: "notion", externalKey: `${me.userId}-notion-table-0-row-0`, externalUrl: "https://www.notion.so/row00",
        externalConfigId: `${me.userId}-notion-config-0`, scheduledDate: "2026-03-12T00:00:00+01:00",
      },
    ]);
    await cards(panel).filter({ hasText: "Fix the login redirect" }).filter({ hasText: "Imported" }).waitFor(SETTLED);
  });

  it("looks right in both themes", async () => {
    const me = await account("Panel Looks");
    await seedWorld(me);
    for (const theme of ["light", "dark"] as const) {
      await open(me.page, theme);
      await cards(notionPanel(me.page)).first().waitFor(SETTLED);
      await cards(jiraPanel(me.page)).first().waitFor(SETTLED);
      await me.page.waitForTimeout(300);
      await screenshot(me.page, `side-panel-${theme}`);
      await cards(jiraPanel(me.page)).first().click();
      await jiraPanel(me.page).getByText("Users land on a blank page after signing in.").waitFor(SETTLED);
      await screenshot(me.page, `side-panel-detail-${theme}`);
    }
  });
});
