// An item of the Jira panel in the rail dragged with the pointer onto a day of the exported /kanban page
// (web build, signed in, Paris time): what the drop sends, the task the service then holds on that day,
// and the question a second drop of the same item asks.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Locator, Page } from "playwright-core";
import { launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { SETTLED, webAccount, type WebAccount } from "./support/integrations.ts";

// Noon in Paris on Tuesday 10 March 2026; the drop goes to Thursday the 12th.
const NOW = new Date("2026-03-10T11:00:00Z");
const THURSDAY_START = "2026-03-11T23:00:00.000Z";

interface StoredTask { userId: string; title: string; externalSource: string | null; externalKey: string | null; scheduledDate: string | null }

async function seedJira(me: WebAccount) {
  const connectionId = `${me.userId}-jira`;
  await me.seed({
    settings: { hasCompletedOnboarding: true, timezone: "Europe/Paris" },
    tasks: [],
    integrationConnections: [{
      id: connectionId, provider: "jira", displayName: "Acme", isActive: true, needsReauth: false, accountId: `${connectionId}-me`,
      metadata: { siteName: "Acme", siteUrl: "https://acme.atlassian.net" },
    }],
  });
  await me.seed({
    jiraIssues: [{
      connectionId, id: "100", key: "WEB-1", title: "Fix the login redirect", url: "https://acme.atlassian.net/browse/WEB-1",
      type: "Bug", project: "Website", projectKey: "WEB", status: "In Progress", statusCategory: "in_progress", priority: "Low",
      sprint: null, estimateMinutes: 90, updatedAt: "2026-03-09T12:00:00Z",
    }],
  });
  // The frame's roll-over of past days finds nothing, so the board stays as seeded.
  await me.fault({ method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: { count: 0, materializedCount: 0 }, times: 20 });
}

/** Presses on the card, moves past the drag threshold, then onto the middle of the column and lets go. */
async function dragOnto(page: Page, card: Locator, target: Locator) {
  await target.scrollIntoViewIfNeeded();
  const from = (await card.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + from.width / 2 - 20, from.y + from.height / 2 + 10, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + Math.min(200, to.height / 2), { steps: 10 });
  await page.mouse.up();
}

describe("kanban drop of an outside item", () => {
  let browser: Browser;
  const accounts: WebAccount[] = [];
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    for (const me of accounts) await me.close();
    await browser.close();
  });

  it("imports a Jira item onto the day it is dropped on, and asks before a second import", async () => {
    const me = await webAccount(browser, "Kanban Item Dropper");
    accounts.push(me);
    await seedJira(me);
    const page = me.page;
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.setViewportSize({ width: 1600, height: 900 });
    await page.clock.setFixedTime(NOW);
    await page.addInitScript(() =>
      localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: "jira" })),
    );
    await page.goto(`${serviceUrl()}/kanban/`);

    const thursday = page.locator(`[data-testid=day-column][data-day="${THURSDAY_START}"]`);
    await thursday.waitFor(SETTLED);
    const card = page.getByTestId("integration-panel-jira").getByTestId("external-item-card").filter({ hasText: "Fix the login redirect" });
    await card.waitFor(SETTLED);

    await dragOnto(page, card, thursday);
    await thursday.getByTestId("task-card").filter({ hasText: "Fix the login redirect" }).waitFor(SETTLED);

    const posts = (await me.requests("/api/tasks", "POST")).map((r) => JSON.parse(r.body));
    assert.deepEqual(posts, [{
      title: "Fix the login redirect", externalSource: "jira", externalKey: "WEB-1", externalUrl: "https://acme.atlassian.net/browse/WEB-1",
      duration: 90, scheduledDate: "2026-03-12T00:00:00+01:00",
    }]);
    const data = (await (await fetch(`${serviceUrl()}/__test/data`)).json()) as { tasks: StoredTask[] };
    const imported = data.tasks.filter((task) => task.userId === me.userId);
    assert.equal(imported.length, 1);
    assert.equal(imported[0].externalSource, "jira");
    assert.equal(imported[0].externalKey, "WEB-1");
    assert.equal(new Date(imported[0].scheduledDate!).toISOString(), THURSDAY_START);

    // The same item again, on another day: the service already holds it, so the user is asked.
    const friday = page.locator(`[data-testid=day-column][data-day="2026-03-12T23:00:00.000Z"]`);
    await dragOnto(page, card, friday);
    const question = page.getByRole("dialog").filter({ hasText: "Already in Quorvel" });
    await question.waitFor(SETTLED);
    assert.match(await question.innerText(), /WEB-1 is already imported as a task\. Move it to this day\?/);
    await screenshot(page, "kanban-item-drop-conflict");
    await question.getByRole("button", { name: "Cancel" }).click();
    await question.waitFor({ state: "detached", ...SETTLED });

    const after = (await (await fetch(`${serviceUrl()}/__test/data`)).json()) as { tasks: StoredTask[] };
    assert.deepEqual(after.tasks.filter((task) => task.userId === me.userId).map((task) => new Date(task.scheduledDate!).toISOString()), [THURSDAY_START]);
    assert.equal((await me.requests("/api/tasks", "POST")).length, 2);
    assert.deepEqual(errors, []);
  });
});
