// The REST client in Chromium against the dev-service: where each build sends
// its requests, what it sends along (cookies, bearer token), and how a page
// tells the two builds apart.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { control, launchBrowser, openContext, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadHarness, serveHarness } from "./support/harness.ts";
import { DEFAULT_DESKTOP_SERVICE, SimulatedShell } from "./support/shell.ts";

interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  headers: Record<string, string>;
}

// Other test files share the service: each request here carries its own mark
// in the query, and only marked entries of the log are read.
let marks = 0;
const newMark = () => `probe=${process.pid}-${++marks}`;

async function loggedWith(mark: string): Promise<LoggedRequest[]> {
  const res = await fetch(`${serviceUrl()}/__test/requests`);
  return ((await res.json()) as LoggedRequest[]).filter((entry) => entry.query === `?${mark}`);
}

/** The addresses the page asked the network for while `run` ran. */
async function requestedUrls(page: Page, run: () => Promise<unknown>): Promise<string[]> {
  const urls: string[] = [];
  const onRequest = (request: { url(): string; method(): string }) => {
    if (request.method() !== "OPTIONS" && request.url().includes("/api/")) urls.push(request.url());
  };
  page.on("request", onRequest);
  try {
    await run();
  } finally {
    page.off("request", onRequest);
  }
  return urls;
}

describe("REST client in the browser", () => {
  let browser: Browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => { await browser.close(); });

  it("web build: a relative path on the page's own origin, the cookie session, never a bearer token", async () => {
    const context = await openContext(browser);
    await serveHarness(context);
    const page = await context.newPage();
    await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
    await loadHarness(page);
    await context.addCookies([{ name: "probe", value: "web", url: serviceUrl() }]);
    const mark = newMark();

    const urls = await requestedUrls(page, () =>
      page.evaluate(async (mark) => {
        const { ApiClient } = window.harness.api;
        ApiClient.setAuthToken("must-not-be-sent");
        await ApiClient.get(`/api/tasks?${mark}`).catch(() => undefined);
      }, mark),
    );
    assert.deepEqual(urls, [`${serviceUrl()}/api/tasks?${mark}`]);
    const [sent] = await loggedWith(mark);
    assert.equal(sent.headers.authorization, undefined);
    assert.equal(sent.headers["content-type"], "application/json");
    assert.match(sent.headers.cookie ?? "", /probe=web/);
    await context.close();
  });

  describe("desktop build (simulated shell)", () => {
    let shell: SimulatedShell;
    let token: string;
    before(async () => {
      shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: ["main"] });
      await loadHarness(shell.page("main"));
      ({ token } = await control<{ token: string }>("token", {}));
      // The pages and the service are different sites, as in the shell: only a SameSite=None cookie travels.
      await shell.context.addCookies([{ name: "probe", value: "desktop", domain: new URL(DEFAULT_DESKTOP_SERVICE).hostname, path: "/", sameSite: "None", secure: true }]);
    });
    after(async () => { await shell.close(); });

    it("goes to the default service address with the bearer token and, across origins, the service's cookies", async () => {
      const page = shell.page("main");
      const mark = newMark();
      let outcome: unknown;
      const urls = await requestedUrls(page, async () => {
        outcome = await page.evaluate(async ([token, mark]) => {
          const { ApiClient } = window.harness.api;
          ApiClient.setAuthToken(token);
          const tasks = await ApiClient.get<unknown[]>(`api/tasks?${mark}`);
          return Array.isArray(tasks);
        }, [token, mark] as const);
      });
      assert.equal(outcome, true);
      assert.deepEqual(urls, [`${DEFAULT_DESKTOP_SERVICE}/api/tasks?${mark}`]);
      const sent = await loggedWith(mark);
      assert.equal(sent.length, 1);
      assert.equal(sent[0].headers.authorization, `Bearer ${token}`);
      assert.match(sent[0].headers.cookie ?? "", /probe=desktop/);
    });

    it("the cookie check above tells modes apart: a request that omits credentials carries none", async () => {
      const page = shell.page("main");
      const mark = newMark();
      await page.evaluate((url) => fetch(url, { credentials: "omit" }).then((r) => r.status), `${DEFAULT_DESKTOP_SERVICE}/api/tasks?${mark}`);
      const [sent] = await loggedWith(mark);
      assert.ok(sent, "the request reached the service");
      assert.equal(sent.headers.cookie ?? "", "");
    });

    it("a 401 while a token is held calls the registered handler once and still rejects", async () => {
      const page = shell.page("main");
      const result = await page.evaluate(async () => {
        const { ApiClient, ApiError } = window.harness.api;
        let calls = 0;
        ApiClient.setAuthToken("not-a-valid-token");
        ApiClient.setUnauthorizedHandler(() => { calls += 1; });
        const error = await ApiClient.get("/api/user/settings").catch((e: unknown) => e);
        ApiClient.setUnauthorizedHandler(null);
        return { calls, isApiError: error instanceof ApiError, status: (error as { status?: number }).status, url: (error as { url?: string }).url };
      });
      assert.deepEqual(result, { calls: 1, isApiError: true, status: 401, url: "/api/user/settings" });
    });
  });

  describe("build test", () => {
    async function isDesktop(context: BrowserContext, page: Page): Promise<boolean> {
      await loadHarness(page);
      const value = await page.evaluate(() => window.harness.api.isDesktopBuild() && !window.harness.api.isWebBuild());
      await context.close();
      return value;
    }

    it("the bridge's globals alone make the desktop build", async () => {
      const shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: ["main"], userAgentMark: false });
      assert.equal(await shell.page("main").evaluate(() => navigator.userAgent.toLowerCase().includes("tauri")), false);
      assert.equal(await isDesktop(shell.context, shell.page("main")), true);
    });

    it("the shell's user-agent mark alone makes the desktop build; neither makes the web build", async () => {
      for (const [userAgent, expected] of [["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Tauri/2", true], [undefined, false]] as const) {
        const context = await browser.newContext({ userAgent, timezoneId: "Europe/Paris" });
        await serveHarness(context);
        const page = await context.newPage();
        await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
        assert.equal(await isDesktop(context, page), expected, String(userAgent));
      }
    });
  });
});
