// The contexts and channels page in Chromium against the real dev-service: creating, editing and
// deleting tags as a user does it, with the service's request log and its faults for the failure paths.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { clearToasts, signedInWebUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";

const SETTLED = { timeout: 10_000 };

interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  body: string;
  status: number;
  headers: Record<string, string>;
}

interface SeedTag {
  id: string;
  name: string;
  color?: string;
  isPersonal?: boolean;
  isDefault?: boolean;
  parentId?: string | null;
}

const seedTag = (t: SeedTag) => ({ color: "#2196F3", isPersonal: false, isDefault: false, parentId: null, ...t });

const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });
const row = (page: Page, name: string) => page.getByTestId("tag-row").filter({ has: page.getByText(name, { exact: true }) });
const rowNames = (page: Page) => page.getByTestId("tag-row").evaluateAll((rows) =>
  rows.map((r) => `${r.className.includes("pl-10") ? "  " : ""}${r.querySelector("button span.truncate")?.textContent}`));
const dialog = (page: Page) => page.getByRole("dialog");
const nameField = (page: Page) => dialog(page).locator("input").first();

describe("/settings/tags", () => {
  let browser: Browser;
  let context: BrowserContext;
  let page: Page;
  let userId: string;
  let sessionCookie: string;

  const requests = async (method: string) => {
    const log = await control<LoggedRequest[]>("requests");
    return log.filter((e) => e.path === "/api/tags" && e.method === method && (e.headers.cookie ?? "").includes(sessionCookie));
  };
  const bodies = async (method: string) => (await requests(method)).map((r) => JSON.parse(r.body));
  const fault = (rule: Record<string, unknown>) => control("fault", { userId, ...rule });

  async function openPage(tags: SeedTag[], tasks: Record<string, unknown>[] = []) {
    await control("seed", { userId, tags: tags.map(seedTag), tasks });
    await page.goto(`${serviceUrl()}/settings/tags/`);
    await page.getByRole("heading", { name: "Contexts & Channels" }).waitFor(SETTLED);
    await page.getByRole("button", { name: "Create context" }).waitFor(SETTLED);
  }

  before(async () => {
    browser = await launchBrowser();
    context = await openContext(browser);
    page = await context.newPage();
    ({ id: userId, sessionCookie } = await signedInWebUser(page, "Tag Keeper"));
  });
  after(async () => {
    await context.close();
    await browser.close();
  });

  it("creates a context with the default colour, once, with its toasts; the next create starts empty", async () => {
    await openPage([]);
    await page.getByText("No contexts created yet").waitFor(SETTLED);
    const postsBefore = (await requests("POST")).length;

    await page.getByRole("button", { name: "Create context" }).click();
    await dialog(page).waitFor();
    assert.equal(await nameField(page).getAttribute("placeholder"), "Work, Personal...");
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), "INPUT", "the name field has the focus");
    assert.equal(await dialog(page).getByRole("radio", { checked: true }).count(), 0, "no swatch is the default colour");
    await dialog(page).getByText("Personal context").waitFor();

    // Spaces only: nothing can be saved.
    await nameField(page).fill("   ");
    assert.equal(await page.getByRole("button", { name: "Create" }).isDisabled(), true);
    await nameField(page).press("Control+Enter");

    await fault({ method: "POST", path: "/api/tags", delayMs: 2000 });
    await nameField(page).fill("  Work  ");
    await nameField(page).press("Control+Enter");
    await toast(page, "Creating tag...").waitFor(SETTLED);
    await page.getByRole("button", { name: "Saving..." }).waitFor();
    assert.equal(await page.getByRole("button", { name: "Saving..." }).isDisabled(), true);
    await nameField(page).press("Control+Enter");
    await toast(page, "Tag created").waitFor(SETTLED);
    assert.equal(await toast(page, "Creating tag...").count(), 0, "the loading toast turned into the result");
    await dialog(page).waitFor({ state: "detached" });
    await row(page, "Work").waitFor(SETTLED);

    const posts = (await bodies("POST")).slice(postsBefore);
    assert.deepEqual(posts, [{ name: "Work", color: "#E17C4F", isPersonal: false, isDefault: false, parentId: null }]);

    await page.getByRole("button", { name: "Create context" }).click();
    await dialog(page).waitFor();
    assert.equal(await nameField(page).inputValue(), "", "a second create starts empty");
    await screenshot(page, "tags-dialog-light");
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    await clearToasts(page);
  });

  it("a channel of a personal default context goes without the flags; editing a channel keeps its parent", async () => {
    await openPage([
      { id: "ctx-home", name: "Home", isPersonal: true, isDefault: true },
      { id: "chan&1", name: "Chores", parentId: "ctx-home" },
      { id: "ctx-work", name: "Work" },
    ]);
    assert.deepEqual(await rowNames(page), ["Home", "  Chores", "Work"]);
    await row(page, "Home").getByText("personal").waitFor();
    await row(page, "Home").getByText("default").waitFor();
    await screenshot(page, "tags-light");
    await page.emulateMedia({ colorScheme: "dark" });
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await row(page, "Home").hover();
    await screenshot(page, "tags-dark");
    await page.emulateMedia({ colorScheme: "light" });

    const postsBefore = (await requests("POST")).length;
    await row(page, "Home").hover();
    await row(page, "Home").getByRole("button", { name: "Add channel" }).click();
    await dialog(page).waitFor();
    assert.equal(await nameField(page).getAttribute("placeholder"), "Project name...");
    assert.equal(await dialog(page).getByText("Personal context").count(), 0, "a channel has no flags to set");
    await nameField(page).fill("Garden");
    await dialog(page).getByRole("radio", { name: "Select color #4CAF50" }).click();
    assert.equal(await dialog(page).getByRole("radio", { name: "Select color #4CAF50" }).getAttribute("aria-checked"), "true");
    await page.getByRole("button", { name: "Create" }).click();
    await toast(page, "Tag created").waitFor(SETTLED);
    await row(page, "Garden").waitFor(SETTLED);
    assert.deepEqual(await rowNames(page), ["Home", "  Chores", "  Garden", "Work"]);
    assert.deepEqual((await bodies("POST")).slice(postsBefore), [
      { name: "Garden", color: "#4CAF50", isPersonal: false, isDefault: false, parentId: "ctx-home" },
    ]);

    // Pressing the row edits it; the id travels encoded.
    await row(page, "Chores").getByRole("button").first().click();
    await dialog(page).waitFor();
    assert.equal(await nameField(page).inputValue(), "Chores");
    assert.equal(await dialog(page).getByText("Default channel").count(), 0);
    await nameField(page).fill("Housework");
    await page.getByRole("button", { name: "Save" }).click();
    await toast(page, "Tag updated").waitFor(SETTLED);
    await row(page, "Housework").waitFor(SETTLED);
    const [patch] = (await requests("PATCH")).slice(-1);
    assert.equal(patch.query, "?id=chan%261");
    // Only what the user changed is sent.
    assert.deepEqual(JSON.parse(patch.body), { id: "chan&1", name: "Housework" });
    await clearToasts(page);
  });

  it("a refused edit keeps the dialog open with what was typed, and the list as it was", async () => {
    await openPage([{ id: "ctx-a", name: "Errands" }]);
    await row(page, "Errands").hover();
    await row(page, "Errands").getByRole("button", { name: "Edit" }).click();
    await dialog(page).waitFor();
    await nameField(page).fill("Shopping");
    await dialog(page).getByRole("switch").first().click();
    await fault({ method: "PATCH", path: "/api/tags", status: 500, body: { error: "down" } });
    await page.getByRole("button", { name: "Save" }).click();
    await toast(page, "Failed to update tag").waitFor(SETTLED);
    assert.equal(await dialog(page).isVisible(), true);
    assert.equal(await nameField(page).inputValue(), "Shopping");
    assert.equal(await dialog(page).getByRole("switch").first().getAttribute("aria-checked"), "true");
    assert.equal(await page.getByRole("button", { name: "Save" }).isEnabled(), true);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    await row(page, "Errands").waitFor();
    assert.equal(await row(page, "Shopping").count(), 0);
    await clearToasts(page);
  });

  it("refuses a name a sibling has, in the dialog, keeping what was typed; the service's 409 says so too", async () => {
    await openPage([{ id: "ctx-a", name: "Errands" }, { id: "ch-a", name: "Groceries", parentId: "ctx-a" }]);
    await page.getByRole("button", { name: "Create context" }).click();
    await dialog(page).waitFor();
    await nameField(page).fill(" errands");
    await dialog(page).getByRole("alert").getByText('A context named "Errands" already exists').waitFor(SETTLED);
    assert.equal(await page.getByRole("button", { name: "Create" }).isEnabled(), false);
    assert.equal(await nameField(page).inputValue(), " errands");

    // Taken meanwhile in another window: the list here does not know it, the service refuses it.
    await nameField(page).fill("Chores");
    await page.evaluate(() => fetch("/api/tags", {
      method: "POST", credentials: "include", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ name: "chores", color: "#2196F3", isPersonal: false, isDefault: false, parentId: null }),
    }));
    await page.getByRole("button", { name: "Create" }).click();
    await dialog(page).getByRole("alert").getByText('A context named "chores" already exists').waitFor(SETTLED);
    assert.equal(await dialog(page).isVisible(), true);
    assert.equal(await nameField(page).inputValue(), "Chores");
    assert.equal((await requests("POST")).at(-1)?.status, 409);
    await nameField(page).fill("Chores at home");
    assert.equal(await dialog(page).getByRole("alert").count(), 0);
    await page.keyboard.press("Escape");
    await dialog(page).waitFor({ state: "detached" });
    await clearToasts(page);
  });

  it("delete asks first, sends once while it runs, and takes the context's channels and their tasks' tag", async () => {
    const task = (id: string, tagId: string) => ({
      id, title: id, description: null, status: "backlog", type: "normal", scheduledDate: null, deadlineType: "no_date",
      deadlineSetAt: null, duration: 30, tagId, createdAt: "2024-01-01T00:00:00.000Z", updatedAt: "2024-01-01T00:00:00.000Z",
      completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null,
      externalUrl: null, externalConfigId: null, externalSyncError: null,
    });
    await openPage(
      [
        { id: "ctx-side", name: "Side project" },
        { id: "chan-site", name: "Website", parentId: "ctx-side" },
        { id: "chan-blog", name: "Blog", parentId: "ctx-side" },
        { id: "ctx-keep", name: "Keep" },
      ],
      [task("tags-e2e-post", "chan-blog"), task("tags-e2e-kept", "ctx-keep")],
    );
    const deletesBefore = (await requests("DELETE")).length;
    const asked: string[] = [];

    page.once("dialog", (d) => {
      asked.push(d.message());
      void d.dismiss();
    });
    await row(page, "Side project").hover();
    await row(page, "Side project").getByRole("button", { name: "Delete" }).click();
    await page.waitForTimeout(200);
    assert.deepEqual(asked, ['Delete "Side project"? This will also delete all sub-channels.']);
    assert.equal((await requests("DELETE")).length, deletesBefore, "a cancelled delete sends nothing");

    const onDialog = (d: { message(): string; accept(): Promise<void> }) => {
      asked.push(d.message());
      void d.accept();
    };
    page.on("dialog", onDialog);
    await fault({ method: "DELETE", path: "/api/tags", delayMs: 2000 });
    await row(page, "Side project").getByRole("button", { name: "Delete" }).click();
    await toast(page, "Deleting tag...").waitFor(SETTLED);
    assert.equal(await row(page, "Website").count(), 1, "nothing leaves the list before the answer");
    // Marked disabled, the button still takes the press, so it never falls through to the row.
    await row(page, "Side project").getByRole("button", { name: "Delete" }).click({ force: true });
    assert.equal(await dialog(page).count(), 0, "the press did not open the row's editor");
    await toast(page, "Tag deleted").waitFor(SETTLED);
    page.off("dialog", onDialog);
    assert.equal(asked.length, 2, "the press during the request asked nothing");
    const deletes = (await requests("DELETE")).slice(deletesBefore);
    assert.deepEqual(deletes.map((d) => d.query), ["?id=ctx-side"]);

    await row(page, "Side project").waitFor({ state: "detached", ...SETTLED });
    assert.deepEqual(await rowNames(page), ["Keep"]);
    const data = await (await fetch(`${serviceUrl()}/__test/data`)).json();
    const tagOf = (id: string) => data.tasks.find((t: { id: string }) => t.id === id).tagId;
    assert.equal(tagOf("tags-e2e-post"), null);
    assert.equal(tagOf("tags-e2e-kept"), "ctx-keep");
    await clearToasts(page);
  });

  it("a failed load says so and offers a retry that brings the list", async () => {
    await control("seed", { userId, tags: [seedTag({ id: "ctx-r", name: "Reading" })] });
    await fault({ method: "GET", path: "/api/tags", status: 500, body: { error: "down" }, times: 2 });
    await page.goto(`${serviceUrl()}/settings/tags/`);
    await page.getByText("Could not load your contexts.").waitFor(SETTLED);
    assert.equal(await page.getByText("No contexts created yet").count(), 0);
    await page.getByRole("button", { name: "Retry" }).click();
    await row(page, "Reading").waitFor(SETTLED);
  });
});
