// The writes of the data layer in Chromium against the dev-service: the dashboard frame's
// automatic roll-over, and the web build's consent flow of an integration.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext } from "playwright-core";
import { PASSWORD, signInOnLoginPage, toastTexts, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, serviceUrl } from "./support/browser.ts";
import { bundle } from "./support/bundle.ts";
import { HARNESS_PATH, serveHarness } from "./support/harness.ts";

interface LoggedRequest { method: string; path: string; query: string; headers: Record<string, string> }

/** The log's requests to a path that carried this context's session cookie. */
async function requestsOf(context: BrowserContext, path: string): Promise<LoggedRequest[]> {
  const cookies = await context.cookies(serviceUrl());
  const session = cookies.find((c) => c.name === "quorvel.session-token")?.value;
  assert.ok(session, "signed in");
  const log = await control<LoggedRequest[]>("requests");
  return log.filter((r) => r.path === path && (r.headers.cookie ?? "").includes(session));
}

async function signedIn(browser: Browser) {
  const context = await openContext(browser);
  const page = await context.newPage();
  const user = await verifiedUser();
  await signInOnLoginPage(page, user.email, PASSWORD);
  return { context, page, user };
}

describe("the data writes in the browser", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("the dashboard rolls yesterday's open task over to today once per mount of its frame, and says so", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const user = await verifiedUser();
    // A task of the new user, planned for yesterday, through the service's own API.
    const { token } = await control<{ token: string }>("token", { userId: user.id });
    const created = await fetch(`${serviceUrl()}/api/tasks`, {
      method: "POST", headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
      body: JSON.stringify({ title: "Left over", scheduledDate: new Date(Date.now() - 86_400_000).toISOString() }),
    });
    assert.equal(created.status, 201);

    // Signing in lands on the dashboard: its frame mounts and asks once.
    await signInOnLoginPage(page, user.email, PASSWORD);
    await page.getByText("1 tâche reportée à aujourd'hui").waitFor();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    assert.equal((await requestsOf(context, "/api/tasks/auto-rollover")).length, 1);

    // A new mount asks again; nothing is left to move, so nothing is said.
    await page.reload();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    await page.waitForTimeout(300);
    assert.equal((await requestsOf(context, "/api/tasks/auto-rollover")).length, 2);
    assert.ok(!(await toastTexts(page)).some((text) => text.includes("reportée")));
    await context.close();
  });

  it("web build: connect leaves for the service's relative auth path with no request first, and consent comes back", async () => {
    const { context, page } = await signedIn(browser);
    await serveHarness(context);
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    await page.addScriptTag({ content: await bundle("e2e/fixtures/writes-harness.tsx") });
    await page.evaluate(() => window.writesHarness.mountConnect("jira", "/settings/integrations"));

    const requests: { url: string; type: string }[] = [];
    page.on("request", (request) => requests.push({ url: request.url(), type: request.resourceType() }));
    await page.getByRole("button", { name: "Connect jira" }).click();
    await page.waitForURL(/\/api\/integrations\/jira\/consent\?state=/);
    const toService = requests.filter((r) => r.url.includes("/api/"));
    assert.deepEqual(toService[0], {
      url: `${serviceUrl()}/api/integrations/jira/auth?callbackUrl=%2Fsettings%2Fintegrations`, type: "document",
    });
    assert.ok(toService.every((r) => r.type === "document"), JSON.stringify(toService));

    await page.getByRole("button", { name: "Allow" }).click();
    await page.waitForURL((url) => url.pathname.startsWith("/settings/integrations") && url.searchParams.get("connected") === "jira");
    const connections = await page.evaluate(async () => (await fetch("/api/integrations")).json());
    assert.deepEqual(connections.map((c: { provider: string; needsReauth: boolean }) => [c.provider, c.needsReauth]), [["jira", false]]);
    await context.close();
  });
});
