// The Notion tables of the integrations page in Chromium against the dev-service's stand-in: the
// table cards, adding a table, the settings dialog's working copy, its filter editor and value
// picker, the channel mappings written at once and the sync columns.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { launchBrowser, screenshot } from "./support/browser.ts";
import {
  openIntegrationsPage, pickOption, screenshotsInBothThemes, SETTLED, toast, typeQuickly, until, webAccount, type WebAccount,
} from "./support/integrations.ts";

const statusProperty = {
  id: "status", name: "Status", type: "status",
  options: [{ id: "s-todo", name: "Not started" }, { id: "s-doing", name: "In progress" }, { id: "s-done", name: "Done" }],
  statusGroups: [
    { name: "To-do", optionIds: ["s-todo"] },
    { name: "In progress", optionIds: ["s-doing"] },
    { name: "Complete", optionIds: ["s-done"] },
  ],
};
const tasksSchema = [
  { id: "title", name: "Name", type: "title" },
  statusProperty,
  { id: "assignee", name: "Assignee", type: "people" },
  { id: "estimate", name: "Estimate", type: "number" },
  { id: "done-on", name: "Done on", type: "date" },
  { id: "area", name: "Area", type: "select", options: [{ id: "a-product", name: "Product" }, { id: "a-ops", name: "Operations" }] },
  { id: "due", name: "Due", type: "date" },
];

interface World {
  me: WebAccount;
  connection: string;
  tasksTable: string;
}

/** An account with one Notion workspace: the tables "Team tasks" (configured), "Reading list" and "Recipes", and 12 people. */
async function notionWorld(browser: Browser, name: string, configs: (world: Omit<World, "me"> & { me: WebAccount }) => unknown[]): Promise<World> {
  const me = await webAccount(browser, name);
  const connection = `${me.userId}-notion`;
  const tasksTable = `${connection}-tasks`;
  const table = (id: string, title: string, icon: string | null, schema: unknown[]) =>
    ({ connectionId: connection, id, parentId: null, title, url: `https://www.notion.so/${id}`, icon, schema });
  const world = { me, connection, tasksTable };
  await me.seed({
    integrationConnections: [{
      id: connection, provider: "notion", displayName: "Team workspace", isActive: true, needsReauth: false,
      metadata: { workspaceName: "Team workspace" }, accountId: `${connection}-me`,
    }],
    notionTables: [
      table(tasksTable, "Team tasks", "✅", tasksSchema),
      table(`${connection}-reading`, "Reading list", null, [{ id: "title", name: "Name", type: "title" }, { id: "read", name: "Read", type: "checkbox" }]),
      table(`${connection}-recipes`, "Recipes", "https://example.com/icon.png", [{ id: "title", name: "Name", type: "title" }]),
    ],
    notionPeople: [
      { connectionId: connection, id: `${connection}-me`, name: "Demo User" },
      ...Array.from({ length: 11 }, (_, i) => ({ connectionId: connection, id: `${connection}-p${i}`, name: `Person ${String(i + 1).padStart(2, "0")}` })),
    ],
    notionRows: [],
    sourceConfigs: configs(world),
  });
  return world;
}

const config = (world: Omit<World, "me"> & { me: WebAccount }, fields: Record<string, unknown> = {}) => ({
  id: `${world.connection}-config`, provider: "notion", connectionId: world.connection, sourceId: world.tasksTable,
  parentId: null, title: "Team tasks", url: `https://www.notion.so/${world.tasksTable}`, isActive: true, mode: "sync",
  defaultTagId: null, schema: tasksSchema, valueMappings: [],
  settings: {
    filter: [{ propertyId: "assignee", propertyName: "Assignee", propertyType: "people", operator: "contains", value: "@me", valueLabel: "Me" }],
    displayPropertyIds: ["area"],
  },
  ...fields,
});

const tablesBlock = (page: Page) => page.getByTestId("integration-notion");
const card = (page: Page, title: string) => tablesBlock(page).getByTestId("source-config").filter({ hasText: title });
const settingsDialog = (page: Page, title: string) => page.getByRole("dialog").filter({ has: page.getByRole("heading", { name: title }) });

async function openSettings(page: Page, title: string) {
  await card(page, title).getByRole("button", { name: "Edit" }).click();
  const dialog = settingsDialog(page, title);
  await dialog.waitFor(SETTLED);
  return dialog;
}

describe("Notion tables", () => {
  let browser: Browser;
  const worlds: World[] = [];
  const world = async (name: string, configs: Parameters<typeof notionWorld>[2]) => {
    const made = await notionWorld(browser, name, configs);
    worlds.push(made);
    return made;
  };

  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    for (const made of worlds) await made.me.close();
    await browser.close();
  });

  it("summarises each table on its card", async () => {
    const ref = (id: string) => ({ propertyId: id, propertyName: id });
    const { me } = await world("Card Reader", (w) => [
      config(w, { id: `${w.connection}-a`, title: "Import table", mode: "import", settings: { time: { ...ref("estimate"), unit: "hours" } } }),
      config(w, { id: `${w.connection}-b`, title: "Time and done", settings: { filter: [], time: { ...ref("estimate"), unit: "minutes" }, doneDate: ref("done-on") } }),
      config(w, { id: `${w.connection}-c`, title: "Status only", settings: { status: { ...ref("status"), doneValue: "", doneValues: ["Done"] } } }),
      config(w, { id: `${w.connection}-d`, title: "Bare", isActive: false, settings: {} }),
    ]);
    await openIntegrationsPage(me.page);
    await card(me.page, "Bare").waitFor(SETTLED);
    const cards = await tablesBlock(me.page).getByTestId("source-config").evaluateAll((items) =>
      items.map((item) => [item.getAttribute("aria-label"), item.querySelector('[data-testid="source-summary"]')?.textContent, getComputedStyle(item).opacity]));
    assert.deepEqual(cards, [
      ["Import table", "Import only", "1"],
      ["Time and done", "Syncs time + done", "1"],
      ["Status only", "Sync back", "1"],
      ["Bare", "Sync back", "0.6"],
    ]);
  });

  it("adds a table: one search after the typing settles, added tables marked, then its settings at once", async () => {
    const w = await world("Table Adder", (w) => [config(w)]);
    const { page } = w.me;
    await openIntegrationsPage(page);
    await card(page, "Team tasks").waitFor(SETTLED);
    await tablesBlock(page).getByRole("button", { name: "Add table" }).click();
    const dialog = page.getByRole("dialog", { name: "Add a table" });
    const results = dialog.getByTestId("table-results");
    await results.getByRole("button", { name: /Recipes/ }).waitFor(SETTLED);
    const teamTasks = results.getByRole("button", { name: /Team tasks/ });
    assert.match(await teamTasks.innerText(), /Added/);
    assert.equal(await teamTasks.isDisabled(), true, "an added table cannot be chosen again");
    await screenshotsInBothThemes(page, "notion-add-table", screenshot);

    await typeQuickly(dialog.getByPlaceholder("Search tables…"), "rea");
    await results.getByRole("button", { name: /Reading list/ }).waitFor(SETTLED);
    await until(async () => (await w.me.requests("/api/integrations/notion/sources/search")).some((e) => e.query.endsWith("q=rea")), "the search");
    const queries = (await w.me.requests("/api/integrations/notion/sources/search")).map((entry) => new URLSearchParams(entry.query).get("q"));
    assert.deepEqual(queries, ["", "rea"], "the empty search at once, then one search for the settled text");
    // "Reading list" is also among the first answer's tables: the list holds the settled search's one table once
    // that search has answered.
    await until(async () => (await results.getByRole("button").count()) === 1, "the settled search's answer");

    await results.getByRole("button", { name: /Reading list/ }).click();
    const settings = settingsDialog(page, "Reading list");
    await settings.waitFor(SETTLED);
    const posts = await w.me.requests("/api/integrations/notion/sources", "POST");
    assert.deepEqual(posts.map((entry) => JSON.parse(entry.body)), [{
      connectionId: w.connection, sourceId: `${w.connection}-reading`, parentId: null, title: "Reading list",
      url: `https://www.notion.so/${w.connection}-reading`,
    }]);
    await settings.getByText("No filter — every row of the table will be listed.", { exact: false }).waitFor();
    await settings.getByRole("button", { name: "Cancel" }).click();
    await card(page, "Reading list").waitFor(SETTLED);
  });

  it("saves exactly the edited parts of the working copy with PATCH, and keeps the dialog on the service's refusal", async () => {
    const w = await world("Settings Saver", (w) => [config(w)]);
    const { page } = w.me;
    await openIntegrationsPage(page);
    const dialog = await openSettings(page, "Team tasks");
    await screenshotsInBothThemes(page, "notion-table-settings", screenshot);

    // A condition added without a value: the service refuses it, and says why.
    await dialog.getByRole("button", { name: "Add condition" }).click();
    assert.equal(await dialog.getByTestId("filter-condition").count(), 2);
    await dialog.getByRole("button", { name: "Save" }).click();
    const refused = toast(page, "Failed to save table settings");
    await refused.waitFor(SETTLED);
    assert.match(await refused.innerText(), /The condition on Assignee needs a value/);
    assert.equal(await dialog.isVisible(), true, "the dialog stays with its edits");
    await dialog.getByTestId("filter-condition").nth(1).getByRole("button", { name: "Remove condition" }).click();

    // Import only, with the estimate column read in minutes.
    await dialog.getByRole("button", { name: "Import only" }).click();
    await dialog.getByText("Rows are imported as tasks; nothing is ever written to Notion.").waitFor();
    await dialog.getByRole("combobox", { name: "Estimate", exact: true }).click();
    await pickOption(page, /^Estimate/);
    await dialog.getByRole("combobox", { name: "Estimate unit" }).click();
    await pickOption(page, "Minutes");
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached", ...SETTLED });

    const patches = await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}`, "PATCH");
    // What the user changed; the untouched default tag is not written back.
    assert.deepEqual(JSON.parse(patches.at(-1)!.body), {
      mode: "import",
      settings: {
        filter: [{ propertyId: "assignee", propertyName: "Assignee", propertyType: "people", operator: "contains", value: "@me", valueLabel: "Me" }],
        displayPropertyIds: ["area"],
        estimate: { propertyId: "estimate", propertyName: "Estimate", unit: "minutes" },
      },
    });
    await card(page, "Team tasks").getByText("Import only").waitFor(SETTLED);
  });

  it("writes a value mapping at once, keeps unsaved edits over the re-read, and drops them on Cancel", async () => {
    const w = await world("Mapping Keeper", (w) => [config(w, { settings: { ...config(w).settings, channel: { propertyId: "area", propertyName: "Area", propertyType: "select" } } })]);
    const { page } = w.me;
    await openIntegrationsPage(page);
    let dialog = await openSettings(page, "Team tasks");
    await dialog.getByTestId("filter-condition").getByRole("button", { name: "Remove condition" }).click();
    await dialog.getByText("No filter — every row of the table will be listed.", { exact: false }).waitFor();

    const ops = dialog.getByTestId("value-mapping").filter({ hasText: "Operations" });
    await ops.getByRole("combobox").click();
    await pickOption(page, "Meetings");
    await ops.getByRole("combobox").filter({ hasText: "Meetings" }).waitFor(SETTLED);
    const puts = await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}/mappings`, "PUT");
    assert.deepEqual(puts.map((entry) => JSON.parse(entry.body)), [{ valueId: "a-ops", valueName: "Operations", tagId: w.me.tags.meetings }]);
    // The list was read again under the dialog; the removed condition stays removed.
    assert.equal(await dialog.getByTestId("filter-condition").count(), 0);

    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    dialog = await openSettings(page, "Team tasks");
    assert.equal(await dialog.getByTestId("filter-condition").count(), 1, "the unsaved removal is gone");
    await dialog.getByTestId("value-mapping").filter({ hasText: "Operations" }).getByRole("combobox").filter({ hasText: "Meetings" }).waitFor();
    assert.equal((await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}`, "PATCH")).length, 0);
  });

  it("fills the done values from the status's complete group, and adds a value chosen outside it", async () => {
    const w = await world("Status Picker", (w) => [config(w)]);
    const { page } = w.me;
    await openIntegrationsPage(page);
    const dialog = await openSettings(page, "Team tasks");
    await dialog.getByRole("combobox", { name: "Status", exact: true }).click();
    await pickOption(page, /^Status/);
    const done = dialog.getByRole("group", { name: "Done values" });
    await done.waitFor();
    const checked = async () => done.getByRole("checkbox").evaluateAll((boxes) =>
      boxes.map((box) => `${box.parentElement?.textContent}:${box.getAttribute("data-state")}`));
    assert.deepEqual(await checked(), ["Not started:unchecked", "In progress:unchecked", "Done:checked"]);
    await dialog.getByRole("combobox", { name: "Value when done" }).click();
    await pickOption(page, "In progress");
    assert.deepEqual(await checked(), ["Not started:unchecked", "In progress:checked", "Done:checked"]);
    await dialog.getByRole("combobox", { name: "Value when done" }).click();
    await pickOption(page, "Don't change status");
    await dialog.getByRole("button", { name: "Save" }).click();
    await dialog.waitFor({ state: "detached", ...SETTLED });
    const patch = (await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}`, "PATCH")).at(-1)!;
    assert.deepEqual(JSON.parse(patch.body).settings.status, {
      propertyId: "status", propertyName: "Status", propertyType: "status", doneValue: "", doneValues: ["Done", "In progress"],
    });
  });

  it("maps a person picked in the channel editor to the first context when there is no default channel", async () => {
    const w = await world("Person Mapper", (w) => [config(w, { settings: { filter: [], channel: { propertyId: "assignee", propertyName: "Assignee", propertyType: "people" } } })]);
    const { page } = w.me;
    const mappings = `/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}/mappings`;
    await openIntegrationsPage(page);
    const dialog = await openSettings(page, "Team tasks");
    const values = dialog.getByTestId("value-mappings");
    await values.getByText("Add the people you want to route to a channel.").waitFor();
    await values.getByRole("button", { name: "Add a person…" }).click();
    await page.getByRole("listbox", { name: "Add a person…" }).getByRole("option", { name: "Person 03" }).click();
    const row = values.getByTestId("value-mapping").filter({ hasText: "Person 03" });
    await row.getByRole("combobox").filter({ hasText: "Work" }).waitFor(SETTLED);
    assert.deepEqual((await w.me.requests(mappings, "PUT")).map((entry) => JSON.parse(entry.body)), [
      { valueId: `${w.connection}-p2`, valueName: "Person 03", tagId: w.me.tags.work },
    ]);

    // A mapped person is not offered again.
    await values.getByRole("button", { name: "Add a person…" }).click();
    const offered = page.getByRole("listbox", { name: "Add a person…" });
    await offered.getByRole("option", { name: "Person 02" }).waitFor(SETTLED);
    assert.equal(await offered.getByRole("option", { name: "Person 03" }).count(), 0);
    await offered.getByRole("option", { name: "Person 02" }).click();
    await values.getByTestId("value-mapping").filter({ hasText: "Person 02" }).waitFor(SETTLED);

    await row.getByRole("button", { name: "Remove" }).click();
    await row.waitFor({ state: "detached", ...SETTLED });
    assert.deepEqual((await w.me.requests(mappings, "DELETE")).map((entry) => new URLSearchParams(entry.query).get("valueId")), [`${w.connection}-p2`]);
  });

  it("guides a first Notion connection from the add dialog into the new table's settings", async () => {
    const w = await world("Guided Connector", () => []);
    const { page } = w.me;
    await openIntegrationsPage(page, "?connected=notion");
    await toast(page, "Notion connected").waitFor(SETTLED);
    const guide = page.getByRole("dialog", { name: "Notion connected" });
    await guide.waitFor(SETTLED);
    await guide.getByRole("button", { name: "Add your first table" }).click();
    const add = page.getByRole("dialog", { name: "Add a table" });
    await add.getByRole("button", { name: /Recipes/ }).click();
    const settings = settingsDialog(page, "Recipes");
    await settings.waitFor(SETTLED);
    assert.equal(await guide.count(), 0, "the guide has made way");
    await settings.getByRole("button", { name: "Cancel" }).click();
    await settings.waitFor({ state: "detached" });
    await card(page, "Recipes").waitFor(SETTLED);
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole("dialog").count(), 0, "closing the settings ends the guide");

    // With a table already there, a new return shows no guide.
    const reads = async () => (await w.me.requests("/api/integrations/notion/sources", "GET")).length;
    const before = await reads();
    await openIntegrationsPage(page, "?connected=notion");
    await toast(page, "Notion connected").waitFor(SETTLED);
    await until(async () => (await reads()) > before, "the tables read");
    await page.waitForTimeout(300);
    assert.equal(await page.getByRole("dialog").count(), 0);
  });

  it("picks a person: Me first, pages on Load more, a query after the typing settles, and a failed read says so", async () => {
    const w = await world("Person Picker", (w) => [config(w, { settings: { filter: [
      { propertyId: "assignee", propertyName: "Assignee", propertyType: "people", operator: "contains" },
    ] } })]);
    const { page } = w.me;
    await openIntegrationsPage(page);
    const dialog = await openSettings(page, "Team tasks");
    await dialog.getByRole("button", { name: "Pick a person" }).click();
    const list = page.getByRole("listbox", { name: "Pick a person" });
    await list.getByRole("option", { name: "Person 09" }).waitFor(SETTLED);
    const names = async () => list.getByRole("option").evaluateAll((options) => options.map((o) => o.textContent));
    assert.equal((await names()).length, 11, "Me and a page of ten");
    assert.equal((await names())[0], "Meconnected user");
    await list.getByRole("button", { name: "Load more" }).click();
    await list.getByRole("option", { name: "Person 11" }).waitFor(SETTLED);
    assert.equal(await list.getByRole("button", { name: "Load more" }).count(), 0, "no page after the last");

    await typeQuickly(page.getByPlaceholder("Search…"), "son 1");
    await list.getByRole("option", { name: "Person 10" }).waitFor(SETTLED);
    await until(async () => (await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}/property-values`))
      .some((e) => e.query.includes("q=son+1")), "the query");
    assert.deepEqual(await names(), ["Person 10", "Person 11"], "Me is hidden while a query is typed");
    const queries = (await w.me.requests(`/api/integrations/notion/sources/${encodeURIComponent(`${w.connection}-config`)}/property-values`))
      .map((entry) => new URLSearchParams(entry.query).get("q"));
    assert.deepEqual(queries.filter((q) => q !== null), ["son 1"], "one request for the settled text");
    await list.getByRole("option", { name: "Person 11" }).click();
    await dialog.getByRole("button", { name: "Person 11" }).waitFor();

    await w.me.fault({ method: "GET", path: `/api/integrations/notion/sources/${w.connection}-config/property-values`, status: 500, body: { error: "down" }, times: 4 });
    await dialog.getByRole("button", { name: "Person 11" }).click();
    await page.getByPlaceholder("Search…").fill("nobody");
    await page.getByText("Couldn't load values").waitFor({ timeout: 15_000 });
  });
});
