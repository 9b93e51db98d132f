// The task forms' title field with its "#" tag list and the tag selector, in
// Chromium on the real tag list of the dev-service (a signed-in web build), on
// their own and inside the kit's expandable dialog; and, in the simulated shell,
// where "Gérer mes tags" leads from the quick-add panel and from the main window.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl, settled } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";
import { SimulatedShell } from "./support/shell.ts";

const FIXTURE = "e2e/fixtures/task-inputs.tsx";
const PLACEHOLDER = "What do you need to do?";

const tag = (id: string, name: string, color: string, parentId: string | null = null) =>
  ({ id, name, color, parentId, isPersonal: false, isDefault: false });

// Enough rows that the list scrolls.
const TAGS = [
  tag("t-work", "Work", "#3b82f6"),
  tag("t-meetings", "Meetings", "#6366f1", "t-work"),
  tag("t-deep", "Deep work", "#0ea5e9", "t-work"),
  tag("t-personal", "Personal", "#22c55e"),
  tag("t-health", "Health", "#16a34a", "t-personal"),
  tag("t-reading", "Reading", "#f59e0b", "t-personal"),
  tag("t-errands", "Errands", "#ef4444"),
  tag("t-groceries", "Groceries", "#f97316", "t-errands"),
  tag("t-side", "Side projects", "#a855f7"),
];
const ALL_ROWS = [
  "Work", "Work > Meetings", "Work > Deep work", "Personal", "Personal > Health", "Personal > Reading",
  "Errands", "Errands > Groceries", "Side projects",
];

// window.taskInputs is declared by the fixture.

async function until(condition: () => boolean): Promise<void> {
  for (let i = 0; i < 100 && !condition(); i++) await new Promise((resolve) => setTimeout(resolve, 50));
  assert.ok(condition(), "timed out");
}

const fixtureState = (page: Page) => page.evaluate(() => window.taskInputs.state);
const shown = async (page: Page, id: string) => JSON.parse((await page.getByTestId(id).textContent()) ?? "null") as { title: string; tag: string | null };
const tagList = (scope: Page | Locator) => scope.getByRole("listbox", { name: "Tags" });
const rows = (scope: Page | Locator) => tagList(scope).getByRole("option");
const highlighted = (scope: Page | Locator) => tagList(scope).locator('[role=option][aria-selected="true"]');

async function load(page: Page, theme: "light" | "dark" = "light", waitForTags = true): Promise<string[]> {
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
  await loadFixture(page, FIXTURE, { styles: true });
  await page.evaluate((value) => window.taskInputs.mount(value), theme);
  await page.evaluate(() => document.fonts.ready);
  if (waitForTags) await page.waitForFunction(() => window.taskInputs.queryClient().getQueryState(["tags"])?.status === "success");
  return errors;
}

describe("task title field and tag selector (web build)", () => {
  let browser: Browser;
  let context: BrowserContext;
  let userId: string;

  before(async () => {
    browser = await launchBrowser();
    const user = await verifiedUser("Tag Picker");
    userId = user.id;
    await control("seed", { userId, tags: TAGS });
    context = await openContext(browser);
    await serveHarness(context);
    await signInContext(context, user.email, PASSWORD);
  });
  after(async () => {
    await context?.close();
    await browser?.close();
  });

  async function open(theme: "light" | "dark" = "light"): Promise<{ page: Page; field: Locator; errors: string[] }> {
    const page = await context.newPage();
    const errors = await load(page, theme);
    const field = page.getByTestId("standalone").getByPlaceholder(PLACEHOLDER);
    await field.click();
    return { page, field, errors };
  }

  it('completes "Call #wo": the tree, the matching rows, Enter keeps "Call " with Work selected', async () => {
    const { page, field, errors } = await open();
    await page.keyboard.type("Call #");
    assert.deepEqual(await rows(page).allInnerTexts(), [...ALL_ROWS, "Gérer mes tags"]);
    assert.equal(await highlighted(page).innerText(), "Work");
    // Channels are indented by 16 px; each hash is drawn in its tag's colour.
    const indent = async (name: string) =>
      parseFloat(await rows(page).filter({ hasText: name }).first().evaluate((el) => getComputedStyle(el).paddingLeft));
    assert.equal((await indent("Work > Meetings")) - (await indent("Personal")), 16);
    const hash = await rows(page).filter({ hasText: "Personal > Health" }).locator("svg").evaluate((el) => getComputedStyle(el).color);
    assert.equal(hash, "rgb(22, 163, 74)");

    await page.keyboard.type("wo");
    assert.deepEqual(await rows(page).allInnerTexts(), ["Work", "Work > Meetings", "Work > Deep work", "Gérer mes tags"]);
    await page.keyboard.press("Enter");
    assert.deepEqual(await shown(page, "standalone-state"), { title: "Call ", tag: "Work" });
    assert.equal(await tagList(page).count(), 0);
    assert.equal(await field.evaluate((el) => el === document.activeElement), true, "the focus is back in the field");

    // The selected tag is not offered again; with the list closed Enter reaches the caller.
    await page.keyboard.type("#");
    assert.equal(await rows(page).first().innerText(), "Work > Meetings");
    assert.equal(await rows(page).filter({ hasText: /^Work$/ }).count(), 0);
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Enter");
    assert.deepEqual((await fixtureState(page)).keys.standalone.filter((key) => key === "Enter"), ["Enter"]);
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('"é" or a space ends the trigger; after Escape letters do not reopen the list, a new "#" does', async () => {
    const { page, field } = await open();
    for (const end of ["é", " "]) {
      await field.fill("");
      await page.keyboard.type("Call #w");
      await tagList(page).waitFor();
      await page.keyboard.type(end);
      assert.equal(await tagList(page).count(), 0, JSON.stringify(end));
      assert.equal((await shown(page, "standalone-state")).title, `Call #w${end}`);
    }

    await field.fill("");
    await page.keyboard.type("Call #w");
    await page.keyboard.press("Escape");
    assert.equal(await tagList(page).count(), 0);
    await page.keyboard.type("o");
    assert.equal(await tagList(page).count(), 0, "letters after Escape keep it closed");
    assert.equal((await shown(page, "standalone-state")).title, "Call #wo", "Escape leaves the text as it is");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
    assert.equal(await tagList(page).count(), 0, 'a bare "#" left over does not reopen it');
    await page.keyboard.press("Backspace");
    await page.keyboard.type("#");
    assert.deepEqual(await rows(page).allInnerTexts(), [...ALL_ROWS, "Gérer mes tags"]);

    const { keys } = await fixtureState(page);
    assert.equal(keys.standalone.includes("Escape"), false, "the list took its Escape");
    await page.close();
  });

  it('moves between rows within the ends, scrolls the highlight into view, and "Gérer mes tags" routes to /settings/tags', async () => {
    const { page } = await open();
    await page.keyboard.type("Plan #");
    await page.keyboard.press("ArrowUp");
    assert.equal(await highlighted(page).innerText(), "Work");
    for (let i = 0; i < ALL_ROWS.length + 3; i++) await page.keyboard.press("ArrowDown");
    const manage = highlighted(page);
    assert.equal(await manage.innerText(), "Gérer mes tags");
    assert.deepEqual((await fixtureState(page)).keys.standalone.filter((key) => key.startsWith("Arrow")), [], "arrows went no further");

    // The list scrolls by itself (15 rem at most) until the last row is in view.
    const list = tagList(page);
    await page.waitForFunction(() => {
      const box = document.querySelector('[role=listbox][aria-label="Tags"]')!;
      const row = box.querySelector('[aria-selected="true"]')!;
      return box.scrollTop > 0 && row.getBoundingClientRect().bottom <= box.getBoundingClientRect().bottom + 0.5;
    });
    assert.equal(await list.evaluate((el) => (el as HTMLElement).offsetHeight), 240, "15 rem high");

    await page.keyboard.press("Enter");
    assert.deepEqual((await fixtureState(page)).navigations, ["push /settings/tags"]);
    assert.equal((await shown(page, "standalone-state")).title, "Plan ");
    assert.equal(await tagList(page).count(), 0);
    await page.close();
  });

  it('"#zzz" shows "No tags found", and Enter then opens the tag settings', async () => {
    const { page } = await open("light");
    await page.keyboard.type("Call #zzz");
    await tagList(page).getByText("No tags found").waitFor();
    assert.deepEqual(await rows(page).allInnerTexts(), ["Gérer mes tags"]);
    await page.keyboard.press("Enter");
    assert.deepEqual((await fixtureState(page)).navigations, ["push /settings/tags"]);
    assert.equal((await shown(page, "standalone-state")).title, "Call ");
    await page.close();
  });

  it("takes a click on a row, and closes on a press outside the field and the list", async () => {
    const { page, field } = await open();
    await page.keyboard.type("Book #hea");
    await rows(page).filter({ hasText: "Personal > Health" }).click();
    assert.deepEqual(await shown(page, "standalone-state"), { title: "Book ", tag: "Health" });
    assert.equal(await field.evaluate((el) => el === document.activeElement), true);

    await page.keyboard.type("#");
    await tagList(page).waitFor();
    await field.click();
    assert.equal(await tagList(page).count(), 1, "a press in the field keeps it");
    await page.mouse.click(1200, 700);
    assert.equal(await tagList(page).count(), 0);

    await field.click();
    await page.keyboard.press("Backspace");
    await page.keyboard.type("#");
    await rows(page).filter({ hasText: "Gérer mes tags" }).click();
    assert.deepEqual((await fixtureState(page)).navigations, ["push /settings/tags"]);
    await page.close();
  });

  for (const theme of ["light", "dark"] as const) {
    it(`draws the open list under the field and the selector's menu (${theme})`, async () => {
      const { page, field, errors } = await open(theme);
      await page.keyboard.type("Prepare the offsite #");
      await page.keyboard.press("ArrowDown");
      const fieldBox = (await field.boundingBox())!;
      const listBox = (await tagList(page).boundingBox())!;
      assert.ok(Math.abs(listBox.y - (fieldBox.y + fieldBox.height) - 8) <= 1, "8 px below the field");
      assert.ok(Math.abs(listBox.x - fieldBox.x) <= 1 && listBox.width <= 384 + 0.5, "as wide as the field, 24 rem at most");
      await screenshot(page, `task-title-tags-${theme}`);
      await page.keyboard.press("Escape");

      await page.getByTestId("selector-small").getByRole("combobox").click();
      await page.getByRole("option", { name: "Deep work" }).hover();
      await screenshot(page, `tag-selector-${theme}`);
      await page.keyboard.press("Escape");
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it("in a dialog: takes the focus, a click in the list keeps the dialog, Enter picks before it saves, Escape closes it", async () => {
    const page = await context.newPage();
    const errors = await load(page);
    await page.getByRole("button", { name: "Open task dialog" }).click();
    const dialog = page.getByRole("dialog");
    const field = dialog.getByPlaceholder(PLACEHOLDER);
    // The dialog first focuses its own box; the field's retries then take the focus.
    await page.waitForFunction((placeholder) => document.activeElement?.getAttribute("placeholder") === placeholder, PLACEHOLDER);

    await page.keyboard.type("Call #me");
    await rows(dialog).filter({ hasText: "Work > Meetings" }).click();
    assert.equal(await dialog.count(), 1, "the click stayed inside the dialog");
    assert.deepEqual(await shown(page, "dialog-state"), { title: "Call ", tag: "Meetings" });
    assert.equal(await dialog.getByRole("combobox").filter({ hasText: "Meetings" }).count(), 1, "the footer's selector follows");

    await page.keyboard.press("Enter");
    await page.keyboard.type("#");
    await page.keyboard.press("Enter");
    const state = await fixtureState(page);
    assert.deepEqual(state.saves, ["Call "], "Enter saved once, with the list closed");
    assert.deepEqual(await shown(page, "dialog-state"), { title: "Call ", tag: "Work" });

    // The footer's selector opens its menu over the dialog; a pick there keeps the dialog too.
    await dialog.getByRole("combobox").filter({ hasText: "Work" }).click();
    await page.getByRole("option", { name: "Health" }).click();
    await page.getByRole("listbox").waitFor({ state: "detached" });
    assert.equal(await dialog.count(), 1);
    assert.equal((await shown(page, "dialog-state")).tag, "Health");
    await screenshotDialogList(page, field);

    // With the list open, the dialog takes Escape first and closes.
    await page.keyboard.type("#");
    await tagList(dialog).waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(errors, []);
    await page.close();
  });

  async function screenshotDialogList(page: Page, field: Locator) {
    await field.click();
    await field.press("End");
    await page.keyboard.type("#p");
    await tagList(page).waitFor();
    await settled(page); // the dialog's entry animation
    await screenshot(page, "task-title-tags-dialog");
    await page.keyboard.press("Backspace");
    await page.keyboard.press("Backspace");
  }

  it('the selector: "No tag" entry, tags indented by level, picks, and "Gérer mes tags" changing nothing', async () => {
    const page = await context.newPage();
    await load(page);
    const small = page.getByTestId("selector-small").getByRole("combobox");
    assert.equal(await small.innerText(), "Add tag");
    // The trigger draws the hash and the text on one line.
    for (const trigger of [small, page.getByTestId("selector-base").getByRole("combobox")]) {
      const [icon, text] = await trigger.evaluate((el) =>
        [el.querySelector("svg")!, el.querySelector("svg + span")!].map((part) => {
          const box = part.getBoundingClientRect();
          return box.top + box.height / 2;
        }),
      );
      assert.ok(Math.abs(icon - text) < 2, `hash at ${icon}, text at ${text}`);
    }
    await small.click();
    const menu = page.getByRole("listbox");
    assert.deepEqual(await menu.getByRole("option").allInnerTexts(), ["No tag", ...TAGS.map((t) => t.name), "Gérer mes tags"]);
    assert.equal(await menu.getByRole("option", { name: "No tag" }).getAttribute("data-state"), "checked");
    const pad = async (name: string) =>
      parseFloat(await menu.getByRole("option", { name, exact: true }).evaluate((el) => getComputedStyle(el).paddingLeft));
    assert.equal((await pad("Meetings")) - (await pad("Work")), 16);
    assert.equal(await menu.getByRole("option", { name: "Work", exact: true }).locator("svg.lucide-hash").evaluate((el) => getComputedStyle(el).width), "12px");
    await menu.getByRole("option", { name: "Meetings" }).click();
    assert.equal(await small.innerText(), "Meetings");

    await small.click();
    await page.getByRole("option", { name: "Gérer mes tags" }).click();
    assert.deepEqual((await fixtureState(page)).navigations, ["push /settings/tags"]);
    assert.equal(await small.innerText(), "Meetings", "the tag is unchanged");
    await small.click();
    await page.getByRole("option", { name: "No tag" }).click();
    assert.equal(await small.innerText(), "Add tag");
    assert.deepEqual((await fixtureState(page)).picks.small, ["Meetings", null]);

    // Without the option there is no "No tag" entry, and nothing is chosen at first.
    const base = page.getByTestId("selector-base").getByRole("combobox");
    await base.click();
    assert.equal(await page.getByRole("option", { name: "No tag" }).count(), 0);
    assert.equal(await page.locator("[role=option][data-state=checked]").count(), 0);
    assert.equal(await page.getByRole("option", { name: "Health" }).locator("svg.lucide-hash").evaluate((el) => getComputedStyle(el).width), "14px");
    await page.getByRole("option", { name: "Health" }).click();
    assert.deepEqual((await fixtureState(page)).picks.base, ["Health"]);
    assert.equal(await page.getByTestId("selector-disabled").getByRole("combobox").isDisabled(), true);
    await page.close();
  });

  it("a tag list that failed to load says so, and Retry loads it", async () => {
    // The query tries twice before it reports the failure.
    await control("fault", { method: "GET", path: "/api/tags", status: 500, body: "boom", times: 2, userId });
    const page = await context.newPage();
    await load(page, "light", false);
    const field = page.getByTestId("standalone").getByPlaceholder(PLACEHOLDER);
    await field.click();
    await page.keyboard.type("#");
    await tagList(page).getByText("Couldn't load tags").waitFor({ timeout: 10_000 });
    assert.equal(await tagList(page).getByText("No tags found").count(), 0, "a failure never reads as an empty account");
    await tagList(page).getByRole("button", { name: "Retry" }).click();
    await rows(page).filter({ hasText: "Work > Meetings" }).waitFor();
    assert.equal(await field.evaluate((el) => el === document.activeElement), true, "Retry keeps the focus in the field");
    await page.close();
  });
});

describe("Gérer mes tags in the desktop build", () => {
  let browser: Browser;
  let shell: SimulatedShell;
  before(async () => {
    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { labels: ["main", "quick-add"], path: HARNESS_PATH, setup: serveHarness });
  });
  after(async () => {
    await shell?.close();
    await browser?.close();
  });

  it("asks the shell for the main window on the tag settings from the quick-add panel, and navigates in main", async () => {
    shell.handle("focus_main_window", () => null);
    const run = async (label: "main" | "quick-add") => {
      const page = shell.page(label);
      await load(page, "light", false);
      await page.getByTestId("standalone").getByPlaceholder(PLACEHOLDER).click();
      await page.keyboard.type("Call #zzz");
      await tagList(page).waitFor();
      await page.keyboard.press("Enter");
      assert.equal((await shown(page, "standalone-state")).title, "Call ");
      return page;
    };

    const panel = await run("quick-add");
    await until(() => shell.callsOf("focus_main_window").length > 0);
    assert.deepEqual(shell.callsOf("focus_main_window"), [{ label: "quick-add", cmd: "focus_main_window", args: { path: "/settings/tags" } }]);
    assert.deepEqual((await fixtureState(panel)).navigations, [], "the panel itself goes nowhere");

    const main = await run("main");
    assert.deepEqual((await fixtureState(main)).navigations, ["push /settings/tags"]);
    assert.equal(shell.callsOf("focus_main_window").length, 1, "main does not ask the shell");

    // A refusal is written to the console.
    shell.handle("focus_main_window", () => {
      throw new Error("Main window not found");
    });
    const logged = new Promise<string>((resolve) =>
      panel.on("console", (message) => {
        if (message.text().startsWith("Failed to focus main window:")) resolve(message.text());
      }),
    );
    await panel.getByTestId("standalone").getByPlaceholder(PLACEHOLDER).click();
    await panel.keyboard.type("#");
    await panel.keyboard.press("Enter");
    assert.match(await logged, /Main window not found/);
  });
});
