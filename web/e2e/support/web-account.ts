/**
 * A fresh confirmed account signed in to the web build's cookie session in its own browser context, with the
 * request log's settings writes of that account alone (so spec files that run side by side never see each
 * other's).
 */
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "./accounts.ts";
import { requestLog, screenshot, serviceUrl } from "./browser.ts";

export interface LoggedRequest {
  method: string;
  path: string;
  body: string;
  status: number;
  headers: Record<string, string>;
}

export interface WebAccount {
  context: BrowserContext;
  page: Page;
  userId: string;
  email: string;
  /** The bodies of this account's PATCH /api/user/settings, oldest first. */
  settingsWrites(): Promise<unknown[]>;
  /** Waits up to 5 s until there are at least `count` of them, and answers them. */
  settingsWritesReach(count: number): Promise<unknown[]>;
}

export interface WebAccountOptions {
  name?: string;
  timezoneId?: string;
}

export async function signedInWebAccount(browser: Browser, options: WebAccountOptions = {}): Promise<WebAccount> {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    locale: "en-US",
    timezoneId: options.timezoneId ?? "Europe/Paris",
  });
  const { email, id } = await verifiedUser(options.name ?? "Web Tester");
  await signInContext(context, email, PASSWORD);
  const cookie = (await context.cookies(serviceUrl())).find((c) => c.name === "quorvel.session-token");
  assert.ok(cookie, "signed in with a session cookie");
  const mine = (entry: LoggedRequest) => (entry.headers.cookie ?? "").includes(cookie.value);
  const settingsWrites = async () =>
    (await requestLog<LoggedRequest>({ userId: id, method: "PATCH", path: "/api/user/settings" }))
      .filter(mine)
      .map((entry) => JSON.parse(entry.body) as unknown);
  return {
    context,
    page: await context.newPage(),
    userId: id,
    email,
    settingsWrites,
    settingsWritesReach: async (count) => {
      const deadline = Date.now() + 5000;
      for (;;) {
        const writes = await settingsWrites();
        if (writes.length >= count) return writes;
        if (Date.now() > deadline) throw new Error(`expected ${count} settings writes, saw ${JSON.stringify(writes)}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
  };
}

/** A screenshot in the light theme, then in the dark one (the page's theme follows the system's). */
export async function screenshotBothThemes(page: Page, name: string): Promise<void> {
  await page.emulateMedia({ colorScheme: "light" });
  await page.waitForFunction(() => !document.documentElement.classList.contains("dark"));
  await page.waitForTimeout(250);
  await screenshot(page, `${name}-light`);
  await page.emulateMedia({ colorScheme: "dark" });
  await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
  await page.waitForTimeout(250);
  await screenshot(page, `${name}-dark`);
  await page.emulateMedia({ colorScheme: "light" });
  await page.waitForFunction(() => !document.documentElement.classList.contains("dark"));
}
