// The task and event detail dialogs in Chromium against the dev-service (a signed-in
// web build), opened from a plain list of the user's tasks and events: what each edit,
// tick, delete and series action sends, what a failure leaves on screen, the Jira
// preview's states, and that outside descriptions never bring mark-up of their own.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, toastTexts, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadFixture, serveHarness } from "./support/harness.ts";

const FIXTURE = "e2e/fixtures/task-dialogs.tsx";

interface LoggedRequest { method: string; path: string; query: string; headers: Record<string, string>; body: string; status: number }
type MountOptions = { theme?: "light" | "dark"; focus?: { focusedTaskId?: string | null; running?: boolean } | null };

const NOW = new Date();
const inDays = (days: number, hour = 9, minute = 0) => {
  const d = new Date(NOW);
  d.setUTCDate(d.getUTCDate() + days);
  d.setUTCHours(hour, minute, 0, 0);
  return d.toISOString();
};

function taskRecord(id: string, title: string, fields: Record<string, unknown> = {}) {
  return {
    id, title, description: null, status: "backlog", type: "normal", scheduledDate: null, deadlineType: "next_week",
    deadlineSetAt: NOW.toISOString(), duration: 30, tagId: null, createdAt: NOW.toISOString(), updatedAt: NOW.toISOString(),
    completedAt: null, trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null,
    externalUrl: null, externalConfigId: null, externalSyncError: null, ...fields,
  };
}

function eventRecord(id: string, title: string, fields: Record<string, unknown> = {}) {
  return {
    id, title, description: null, startTime: inDays(1, 9), endTime: inDays(1, 10), isAllDay: false, taskId: null,
    externalId: null, externalRecurringId: null, source: "quorvel", color: null, isTimeTracking: false, isCompleted: false,
    ...fields,
  };
}

interface Session { page: Page; context: BrowserContext; userId: string; errors: string[] }

describe("task and event detail dialogs", () => {
  let browser: Browser;
  const contexts: BrowserContext[] = [];
  before(async () => { browser = await launchBrowser(); });
  after(async () => {
    for (const context of contexts) await context.close();
    await browser?.close();
  });

  /** A new user with the given records, signed in, on the fixture page. */
  async function start(seed: Record<string, unknown>, options: MountOptions = {}): Promise<Session> {
    const user = await verifiedUser("Dialog Tester");
    await control("seed", { userId: user.id, tags: [], ...seed });
    const context = await openContext(browser);
    contexts.push(context);
    await serveHarness(context);
    await signInContext(context, user.email, PASSWORD);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    // next-auth, which the session hooks bring along, reads process.env as Next's own bundles provide it.
    await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
    await loadFixture(page, FIXTURE, { styles: true });
    await page.evaluate((value) => window.taskDialogs.mount(value), options);
    await page.getByTestId("task-list").waitFor({ state: "attached" });
    await page.waitForFunction(() => {
      const client = window.taskDialogs.queryClient();
      const loaded = (key: unknown[]) => client.getQueryCache().findAll({ queryKey: key }).some((q) => q.state.status === "success");
      return loaded(["tasks"]) && loaded(["calendar-events"]);
    });
    return { page, context, userId: user.id, errors };
  }

  /** This session's requests to a path, optionally of one method. */
  async function requests(session: Session, path: string, method?: string): Promise<LoggedRequest[]> {
    const cookies = await session.context.cookies(serviceUrl());
    const token = cookies.find((c) => c.name === "quorvel.session-token")?.value;
    assert.ok(token, "signed in");
    const log = await control<LoggedRequest[]>("requests");
    return log.filter((r) => r.path === path && (!method || r.method === method) && (r.headers.cookie ?? "").includes(token));
  }

  const bodies = async (session: Session, path: string, method: string) =>
    (await requests(session, path, method)).map((r) => (r.body ? JSON.parse(r.body) : null));

  async function openTask(page: Page, title: string) {
    await page.getByRole("button", { name: `Open task: ${title}` }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByPlaceholder("Task title").waitFor();
    return dialog;
  }

  async function waitFor(condition: () => Promise<boolean>, what: string) {
    for (let i = 0; i < 100; i++) {
      if (await condition()) return;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.fail(`timed out: ${what}`);
  }

  it("saves an edited title, a picked day and a duration in one PATCH of only the changed fields, then closes", async () => {
    const session = await start({ tasks: [taskRecord("t-edit", "Draft report")] });
    const { page } = session;
    const dialog = await openTask(page, "Draft report");
    const title = dialog.getByPlaceholder("Task title");
    await title.fill("Final report");
    await dialog.getByRole("button", { name: "Set date" }).click();
    await dialog.getByRole("button", { name: "Pick a date" }).click();
    // The 20th of the month shown (today's month).
    await page.getByRole("gridcell", { name: "20", exact: true }).first().click();
    await dialog.getByRole("combobox", { name: "Duration" }).click();
    await page.getByRole("option", { name: "1 hour" }).click();
    await dialog.getByRole("button", { name: "Save changes" }).click();
    await dialog.waitFor({ state: "detached" });

    const [body] = await bodies(session, "/api/tasks", "PATCH");
    const month = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris", year: "numeric", month: "2-digit" }).format(NOW);
    // The picked day's start in the user's zone (Paris): +01:00 or +02:00 as the season has it.
    const picked = [`${month}-20T00:00:00+01:00`, `${month}-20T00:00:00+02:00`].find(
      (text) => new Intl.DateTimeFormat("en-GB", { timeZone: "Europe/Paris", hour: "2-digit", hourCycle: "h23" }).format(new Date(text)) === "00",
    );
    // What the user did not change (description, status, tag) is not written back.
    assert.deepEqual(body, {
      id: "t-edit", title: "Final report", deadlineType: null, scheduledDate: picked, duration: 60,
    });
    assert.equal(await page.evaluate(() => window.taskDialogs.state.updated), 1);
    assert.deepEqual(session.errors, []);
  });

  it('"Set date" saved without a pick sends neither a date nor a horizon; a stored 20 minutes is not written over', async () => {
    const session = await start({ tasks: [taskRecord("t-nodate", "Someday", { duration: 20 })] });
    const dialog = await openTask(session.page, "Someday");
    await dialog.getByRole("button", { name: "Set date" }).click();
    await dialog.getByPlaceholder("Task title").press("Enter");
    await dialog.waitFor({ state: "detached" });
    const [body] = await bodies(session, "/api/tasks", "PATCH");
    assert.equal(body.scheduledDate ?? null, null);
    assert.equal(body.deadlineType, null);
    // Unchanged, so not sent: the stored 20 minutes stay (never the 30 of the default).
    assert.equal("duration" in body, false);
  });

  it('an empty title disables "Save changes" and Enter sends nothing; Escape closes without saving', async () => {
    const session = await start({ tasks: [taskRecord("t-empty", "Call the bank")] });
    const dialog = await openTask(session.page, "Call the bank");
    const title = dialog.getByPlaceholder("Task title");
    await title.fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "Save changes" }).isDisabled(), true);
    await title.press("Enter");
    await session.page.waitForTimeout(200);
    await session.page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await requests(session, "/api/tasks", "PATCH"), []);
  });

  it("the tick is sent at once; refused with a 500 it comes back unticked, the dialog stays and the edited title survives", async () => {
    const session = await start({ tasks: [taskRecord("t-tick", "Water plants", { status: "planned" })] });
    const { page, userId } = session;
    const dialog = await openTask(page, "Water plants");
    await dialog.getByPlaceholder("Task title").fill("Water the plants");
    const checkbox = dialog.getByRole("checkbox");

    await control("fault", { method: "PATCH", path: "/api/tasks$", status: 500, body: { error: "boom" }, userId });
    await checkbox.click();
    await page.getByText("Failed to update task").waitFor();
    await waitFor(async () => (await checkbox.getAttribute("aria-checked")) === "false", "unticked again");
    assert.equal(await dialog.isVisible(), true);

    // A user's retry comes after reading the error, past the double-click interval of the first press.
    await page.waitForTimeout(600);
    await checkbox.click();
    await waitFor(async () => (await requests(session, "/api/tasks", "PATCH")).some((r) => r.status === 200), "the tick answered");
    await waitFor(async () => (await page.getByTestId("status-t-tick").textContent()) === "done", "the refetched task is done");
    assert.equal(await checkbox.getAttribute("aria-checked"), "true");
    assert.equal(await dialog.getByPlaceholder("Task title").inputValue(), "Water the plants");
    assert.deepEqual(await bodies(session, "/api/tasks", "PATCH"), [
      { id: "t-tick", status: "done" },
      { id: "t-tick", status: "done" },
    ]);
  });

  it("deletes a task without events after the inline question, and one with events through the chooser", async () => {
    const session = await start({
      tasks: [taskRecord("t-plain", "Plain task"), taskRecord("t-linked", "Linked task")],
      calendarEvents: [eventRecord("e-linked", "Linked task", { taskId: "t-linked" })],
    });
    const { page } = session;
    let dialog = await openTask(page, "Plain task");
    await dialog.getByRole("button", { name: "Delete", exact: true }).click();
    await dialog.getByText("Supprimer ?").waitFor();
    await dialog.getByRole("button", { name: "Non" }).click();
    await dialog.getByRole("button", { name: "Delete", exact: true }).click();
    await dialog.getByRole("button", { name: "Oui" }).click();
    await dialog.waitFor({ state: "detached" });

    dialog = await openTask(page, "Linked task");
    await dialog.getByRole("button", { name: "Delete", exact: true }).click();
    await page.getByText("« Linked task » est liée à l'événement dans l'agenda").waitFor();
    await page.getByRole("button", { name: /Supprimer la tâche et l'événement/ }).click();
    await page.getByRole("button", { name: "Open task: Linked task" }).waitFor({ state: "detached" });
    // The row leaves at once; the dialog reports the deletion once the service has answered.
    await waitFor(async () => (await page.evaluate(() => window.taskDialogs.state.deleted)).length === 2, "both deletions reported");

    const deletes = (await requests(session, "/api/tasks", "DELETE")).map((r) => r.query);
    assert.deepEqual(deletes, ["?id=t-plain", "?id=t-linked&deleteEvents=true"]);
    assert.deepEqual(await page.evaluate(() => window.taskDialogs.state.deleted), [false, true]);
  });

  it('"Arrêter la répétition" asks, then sends DELETE with the series id encoded, and closes', async () => {
    const seriesId = "series/1 a&b";
    const session = await start({
      tasks: [taskRecord("t-series", "Weekly sync", { seriesId, scheduledDate: inDays(2) })],
      taskSeries: [{ id: seriesId, externalRecurringId: "rec-1", scope: "following", fromStartTime: inDays(-1), createdAt: NOW.toISOString() }],
    });
    const { page } = session;
    const dialog = await openTask(page, "Weekly sync");
    await dialog.getByText("Occurrence d'une tâche récurrente").waitFor();
    await dialog.getByRole("button", { name: "Arrêter la répétition" }).click();
    await page.getByText("Les occurrences à venir non commencées seront supprimées.", { exact: false }).waitFor();
    await page.getByRole("button", { name: "Arrêter", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    const [stop] = await requests(session, "/api/task-series", "DELETE");
    assert.equal(stop.query, `?id=${encodeURIComponent(seriesId)}`);
    assert.equal(stop.status, 200);
  });

  it('a recurring event offers the series: "Toutes les occurrences" sends the series request and says how many', async () => {
    const session = await start({
      calendarEvents: [
        eventRecord("e-rec-1", "Standup", { source: "google", externalId: "g1", externalRecurringId: "rec-standup", startTime: inDays(-2, 9), endTime: inDays(-2, 9, 15) }),
        eventRecord("e-rec-2", "Standup", { source: "google", externalId: "g2", externalRecurringId: "rec-standup", startTime: inDays(1, 9), endTime: inDays(1, 9, 15) }),
      ],
    });
    const { page } = session;
    await page.getByRole("button", { name: "Open event: Standup" }).last().click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Récurrent").waitFor();
    assert.equal(await dialog.getByText("From google").count(), 1);
    assert.equal(await dialog.getByRole("button", { name: "Delete", exact: true }).count(), 0, "an imported event is not deleted here");
    await dialog.getByRole("button", { name: "Add to Tasks" }).click();
    await page.getByText("Cet événement fait partie d'une série récurrente.").waitFor();
    await page.getByRole("button", { name: /Toutes les occurrences/ }).click();
    await page.getByText(/^Série créée/).waitFor();
    assert.deepEqual(await bodies(session, "/api/task-series", "POST"), [{ eventId: "e-rec-2", scope: "all" }]);
    assert.match((await toastTexts(page)).join("\n"), /Série créée · 2 occurrences/);
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await requests(session, "/api/tasks", "POST"), []);
  });

  it('"Add to Tasks" whose link step fails keeps the new task: the retry only links it', async () => {
    const session = await start({
      calendarEvents: [eventRecord("e-add", "Dentist", { description: "<p>Bring the card</p>", startTime: inDays(3, 14), endTime: inDays(3, 14, 45) })],
    });
    const { page, userId } = session;
    await page.getByRole("button", { name: "Open event: Dentist" }).click();
    const dialog = page.getByRole("dialog");
    await control("fault", { method: "PATCH", path: "/api/calendar-events$", status: 500, body: { error: "down" }, userId });
    await dialog.getByRole("button", { name: "Add to Tasks" }).click();
    await page.getByText("Failed to link event to task").waitFor();
    assert.equal(await dialog.isVisible(), true);

    // A user's retry comes after reading the error, past the double-click interval of the first press.
    await page.waitForTimeout(600);
    await dialog.getByRole("button", { name: "Add to Tasks" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByText("Event is now linked to a task").waitFor();

    const created = await bodies(session, "/api/tasks", "POST");
    assert.equal(created.length, 1, "one task only");
    assert.deepEqual(created[0], { title: "Dentist", description: "<p>Bring the card</p>", scheduledDate: inDays(3, 14), duration: 45 });
    const links = await bodies(session, "/api/calendar-events", "PATCH");
    assert.equal(links.length, 2);
    assert.deepEqual(links[0], links[1]);
    const data = (await (await fetch(`${serviceUrl()}/__test/data`)).json()) as {
      tasks: { id: string; title: string; userId: string }[]; calendarEvents: { id: string; taskId: string | null; userId: string }[];
    };
    const own = data.tasks.filter((t) => t.userId === userId);
    assert.deepEqual(own.map((t) => t.title), ["Dentist"]);
    assert.equal(data.calendarEvents.find((e) => e.id === "e-add" && e.userId === userId)?.taskId, own[0].id);
    assert.deepEqual(await page.evaluate(() => window.taskDialogs.state.eventsUpdated), ["e-add"]);
  });

  it("an outside description keeps its text but no image, handler, script or javascript: link", async () => {
    const session = await start({
      calendarEvents: [
        eventRecord("e-xss", "Review", {
          source: "google", externalId: "g-x",
          description:
            '<p>Agenda <img src="x" onerror="window.__pwned=1"> <a href="javascript:window.__pwned=2">click</a> ' +
            '<a href="https://example.com/doc" onmouseover="window.__pwned=3">doc</a></p><script>window.__pwned=4</script>',
        }),
      ],
    });
    const { page } = session;
    await page.getByRole("button", { name: "Open event: Review" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("Agenda").waitFor();
    await dialog.getByText("doc", { exact: true }).hover();
    assert.equal(await dialog.locator("img").count(), 0);
    assert.equal(await dialog.locator("script").count(), 0);
    assert.equal(await page.locator('[onerror], [onmouseover], a[href^="javascript:"]').count(), 0);
    assert.equal(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned), undefined);
  });

  describe("the Jira preview", () => {
    const connection = (id: string, siteUrl: string, fields: Record<string, unknown> = {}) => ({
      id, provider: "jira", displayName: `Jira ${id}`, isActive: true, needsReauth: false,
      metadata: { siteName: `Site ${id}`, siteUrl }, accountId: `acct-${id}`, ...fields,
    });
    const imported = (key: string) =>
      taskRecord(`t-${key}`, `Ticket ${key}`, { externalSource: "jira", externalKey: key, externalUrl: `https://acme.atlassian.net/browse/${key}` });

    it("loaded: read through the connection of the task's own site (not a look-alike), with its facts and an Open in Jira link", async () => {
      const session = await start({
        tasks: [imported("AC-7")],
        integrationConnections: [connection("evil", "https://acme.atlassian.net.evil.io"), connection("acme", "https://acme.atlassian.net")],
        jiraIssues: [
          { connectionId: "acme", id: "10007", key: "AC-7", title: "Fix login", url: "https://acme.atlassian.net/browse/AC-7", type: "Bug",
            priority: "High", status: "In Progress", statusCategory: "in_progress", assignee: "Ana Lopez",
            descriptionText: "Users are signed out\nafter a minute.", updatedAt: NOW.toISOString() },
        ],
      });
      const { page } = session;
      const dialog = await openTask(page, "Ticket AC-7");
      const panel = dialog.getByTestId("external-item-panel");
      await panel.getByText("In Progress").waitFor();
      const [read] = await requests(session, "/api/integrations/jira/items/AC-7", "GET");
      assert.match(read.query, /connectionId=acme/);
      assert.match(read.query, /taskId=t-AC-7/);
      assert.equal(await panel.getByText("Ana Lopez").count(), 1);
      assert.match(await panel.innerText(), /Site acme · synced less than a minute ago/);
      const link = panel.getByRole("link", { name: "Open in Jira" });
      assert.equal(await link.getAttribute("href"), "https://acme.atlassian.net/browse/AC-7");
      assert.equal(await link.getAttribute("target"), "_blank");
    });

    it("a description in rich text only: its first lines fold, and a press unfolds the whole document", async () => {
      const paragraph = (text: string) => ({ type: "paragraph", content: [{ type: "text", text }] });
      const session = await start({
        tasks: [imported("AC-6")],
        integrationConnections: [connection("acme", "https://acme.atlassian.net")],
        jiraIssues: [{
          connectionId: "acme", id: "10006", key: "AC-6", title: "Rich only", url: "https://acme.atlassian.net/browse/AC-6", status: "To Do",
          descriptionAdf: { type: "doc", version: 1, content: [paragraph("Steps to reproduce"), paragraph("Open the page"), paragraph("Third line, hidden while folded")] },
          updatedAt: NOW.toISOString(),
        }],
      });
      const panel = (await openTask(session.page, "Ticket AC-6")).getByTestId("external-item-panel");
      const fold = panel.getByRole("button", { name: "Show full description" });
      await fold.waitFor();
      const box = (await fold.boundingBox())!;
      assert.ok(box.height > 10, `the folded description is drawn (${box.height} px high)`);
      assert.match(await fold.innerText(), /Steps to reproduce/);
      await fold.click();
      await panel.getByText("Third line, hidden while folded").waitFor();
      assert.equal(await panel.getByRole("button", { name: "Show full description" }).count(), 0);
    });

    it("needs re-authentication: says the connection expired and offers to reconnect", async () => {
      const session = await start({
        tasks: [imported("AC-8")],
        integrationConnections: [connection("acme", "https://acme.atlassian.net", { needsReauth: true })],
        jiraIssues: [{ connectionId: "acme", id: "10008", key: "AC-8", title: "Old", url: "https://acme.atlassian.net/browse/AC-8", updatedAt: NOW.toISOString() }],
      });
      const panel = (await openTask(session.page, "Ticket AC-8")).getByTestId("external-item-panel");
      await panel.getByText("The connection to Jira acme has expired — the ticket preview is no longer synced.").waitFor();
      assert.equal(await panel.getByRole("button", { name: "Reconnect Jira" }).count(), 1);
    });

    it("a deleted item: says it could not be loaded, and a sync error offers its retry", async () => {
      const session = await start({
        tasks: [{ ...imported("AC-9"), externalSyncError: "Transition refused" }],
        integrationConnections: [connection("acme", "https://acme.atlassian.net")],
        jiraIssues: [],
      });
      const panel = (await openTask(session.page, "Ticket AC-9")).getByTestId("external-item-panel");
      await panel.getByText("Couldn't load the ticket — it may have been deleted or moved.").waitFor({ timeout: 10_000 });
      await panel.getByText("Not synced to Jira").waitFor();
      await panel.getByRole("button", { name: "Retry" }).click();
      await waitFor(async () => (await requests(session, "/api/tasks/external-sync", "POST")).length === 1, "retried");
      assert.deepEqual(await bodies(session, "/api/tasks/external-sync", "POST"), [{ taskId: "t-AC-9" }]);
    });
  });

  it("Escape in the instant the event dialog opens over the task dialog never closes the task dialog", async () => {
    const session = await start({
      tasks: [taskRecord("t-ev", "Prepare slides", { scheduledDate: inDays(1, 0) })],
      calendarEvents: [eventRecord("e-ev", "Prepare slides", { taskId: "t-ev" })],
    });
    const { page } = session;
    const dialog = await openTask(page, "Prepare slides");
    const row = dialog.getByTestId("linked-event");
    const eventDetails = page.getByTestId("event-details");
    await row.hover();
    await row.getByRole("button", { name: "Edit event" }).click();
    await page.keyboard.press("Escape");
    // A key pressed before the new dialog holds the keyboard may be dropped, never passed to the one beneath:
    // once the event dialog is either gone or holds the focus, a second Escape closes it if it is still there.
    await eventDetails.waitFor({ state: "attached", timeout: 5_000 }).catch(() => {});
    await page.waitForFunction(() => {
      const details = document.querySelector("[data-testid=event-details]");
      return details === null || Boolean(details.closest("[role=dialog]")?.contains(document.activeElement));
    });
    if ((await eventDetails.count()) > 0) await page.keyboard.press("Escape");
    await eventDetails.waitFor({ state: "detached" });
    assert.equal(await row.count(), 1, "the task dialog's rows are still there");
    assert.equal(await page.getByPlaceholder("Task title").isVisible(), true);
    await page.keyboard.press("Escape");
    await page.getByPlaceholder("Task title").waitFor({ state: "detached" });
  });

  it("focus controls: absent without focus mode, and with it they start the timer or open focus mode", async () => {
    const tasks = [taskRecord("t-focus", "Deep work"), taskRecord("t-focused", "Running one")];
    const without = await start({ tasks });
    const plain = await openTask(without.page, "Deep work");
    assert.equal(await plain.getByRole("button", { name: "Démarrer le focus" }).count(), 0);
    assert.equal(await without.page.getByRole("button", { name: "Focus mode" }).count(), 0);

    const session = await start({ tasks }, { focus: { focusedTaskId: "t-focused", running: true } });
    const { page } = session;
    let dialog = await openTask(page, "Deep work");
    await dialog.getByRole("button", { name: "Démarrer le focus" }).click();
    await dialog.waitFor({ state: "detached" });
    dialog = await openTask(page, "Running one");
    await dialog.getByRole("button", { name: "Pause" }).click();
    assert.equal(await dialog.isVisible(), true);
    await page.getByRole("button", { name: "Focus mode" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual(await page.evaluate(() => window.taskDialogs.state.focus), [
      "enter t-focus timer", "toggleTimer", "enter t-focused paused",
    ]);
  });

  it("screenshots of both dialogs in both themes", async () => {
    for (const theme of ["light", "dark"] as const) {
      const session = await start(
        {
          tags: [{ id: "tag-work", name: "Work", color: "#3b82f6", isPersonal: false, isDefault: false, parentId: null }],
          tasks: [
            taskRecord("t-shot", "Fix login timeout", {
              description: "<p>Users are signed out after <strong>one minute</strong>.</p>", tagId: "tag-work", rollupCount: 2,
              scheduledDate: inDays(1, 0), deadlineType: null, externalSource: "jira", externalKey: "AC-7", duration: 90,
              externalUrl: "https://acme.atlassian.net/browse/AC-7",
            }),
          ],
          calendarEvents: [
            eventRecord("e-shot", "Fix login timeout", { taskId: "t-shot" }),
            eventRecord("e-team", "Team review", {
              source: "google", externalId: "g-t", externalRecurringId: "rec-t", color: "#8b5cf6",
              description: "<p>Walk through the <em>release notes</em>.</p><ul><li>Blockers</li><li>Demos</li></ul>",
            }),
          ],
          integrationConnections: [{ id: "acme", provider: "jira", displayName: "Acme", isActive: true, needsReauth: false, metadata: { siteName: "Acme", siteUrl: "https://acme.atlassian.net" }, accountId: "a" }],
          jiraIssues: [{ connectionId: "acme", id: "1", key: "AC-7", title: "Fix login", url: "https://acme.atlassian.net/browse/AC-7", type: "Bug", priority: "High", status: "In Progress", statusCategory: "in_progress", assignee: "Ana Lopez", dueDate: inDays(5).slice(0, 10), descriptionText: "Users are signed out after a minute.", updatedAt: NOW.toISOString() }],
        },
        { theme, focus: { focusedTaskId: null } },
      );
      const { page } = session;
      const dialog = await openTask(page, "Fix login timeout");
      await dialog.getByTestId("external-item-panel").getByText("In Progress").waitFor();
      await page.mouse.move(0, 0);
      await page.waitForTimeout(400);
      await screenshot(page, `task-dialog-${theme}`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Open event: Team review" }).click();
      await page.getByRole("dialog").getByText("Blockers").waitFor();
      await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== "running"));
      await page.waitForTimeout(400);
      await screenshot(page, `event-dialog-${theme}`);
      assert.deepEqual(session.errors, []);
    }
  });
});
