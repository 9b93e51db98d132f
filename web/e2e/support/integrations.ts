/**
 * Shared by the browser specs of the integrations settings: a signed-in web-build account with
 * channels of its own, seeding of its Jira and Notion stand-in data, and reads of its requests.
 */
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Locator, Page } from "playwright-core";
import { PASSWORD, signInOnLoginPage, verifiedUser } from "./accounts.ts";
import { control, requestLog, openContext, serviceUrl } from "./browser.ts";

// Long enough for a loaded machine: a wait ends as soon as its element shows.
export const SETTLED = { timeout: 30_000 };

export interface LoggedRequest {
  method: string;
  path: string;
  query: string;
  body: string;
  status: number;
  headers: Record<string, string>;
}

export interface WebAccount {
  context: BrowserContext;
  page: Page;
  userId: string;
  /** Ids of the account's tags: a context "Work" with the channels "Deep work" and "Meetings". */
  tags: { work: string; deep: string; meetings: string };
  /** Requests this account sent to a path, oldest first. */
  requests(path: string, method?: string): Promise<LoggedRequest[]>;
  seed(collections: Record<string, unknown>): Promise<unknown>;
  fault(rule: Record<string, unknown>): Promise<unknown>;
  close(): Promise<void>;
}

export async function webAccount(browser: Browser, name: string): Promise<WebAccount> {
  const context = await openContext(browser);
  const page = await context.newPage();
  const user = await verifiedUser(name);
  await signInOnLoginPage(page, user.email, PASSWORD);
  const cookie = (await context.cookies()).find((c) => c.name === "quorvel.session-token");
  assert.ok(cookie, "signed in with a session cookie");
  const mark = `quorvel.session-token=${cookie.value}`;
  const tags = { work: `${user.id}-work`, deep: `${user.id}-deep`, meetings: `${user.id}-meetings` };
  const tag = (id: string, tagName: string, color: string, parentId: string | null) =>
    ({ id, name: tagName, color, isPersonal: false, isDefault: false, parentId });
  await control("seed", {
    userId: user.id,
    tags: [
      tag(tags.work, "Work", "#3b82f6", null),
      tag(tags.deep, "Deep work", "#0ea5e9", tags.work),
      tag(tags.meetings, "Meetings", "#6366f1", tags.work),
    ],
  });
  return {
    context,
    page,
    userId: user.id,
    tags,
    async requests(path, method) {
      const log = await requestLog<LoggedRequest>({ userId: user.id, path, method });
      return log.filter((entry) => (entry.headers.cookie ?? "").includes(mark));
    },
    seed: (collections) => control("seed", { userId: user.id, ...collections }),
    fault: (rule) => control("fault", { userId: user.id, ...rule }),
    close: () => context.close(),
  };
}

export const url = (path: string) => `${serviceUrl()}${path}`;

export const toast = (page: Page, text: string) => page.locator("[data-sonner-toast]").filter({ hasText: text });

/** Waits for a condition of the test's side (the request log), checking every 50 ms for up to 5 s. */
export async function until(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 5000;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** Chooses an entry of the open select (a click on the option, never Escape). */
export async function pickOption(page: Page, name: string | RegExp): Promise<void> {
  await page.getByRole("option", { name, exact: typeof name === "string" ? true : undefined }).click();
  await page.getByRole("listbox").waitFor({ state: "detached" });
}

export async function openIntegrationsPage(page: Page, query = ""): Promise<void> {
  await page.goto(url(`/settings/integrations/${query}`));
  // A dialog that the address opens hides the page from the accessibility tree: the heading counts all the same.
  await page.getByRole("heading", { name: "Intégrations", includeHidden: true }).waitFor(SETTLED);
}

/** Light, then dark, then back: the two screenshots of the screen as it stands. */
export async function screenshotsInBothThemes(page: Page, name: string, shoot: (page: Page, name: string) => Promise<string>) {
  await shoot(page, `${name}-light`);
  await page.emulateMedia({ colorScheme: "dark" });
  await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
  // Dialogs ease their colours into the new theme.
  await page.waitForTimeout(400);
  await shoot(page, `${name}-dark`);
  await page.emulateMedia({ colorScheme: "light" });
  await page.waitForFunction(() => !document.documentElement.classList.contains("dark"));
}

/**
 * Types a text into a field one character at a time with short gaps kept by the page's own timers, so
 * a loaded machine's round trips between keystrokes cannot stretch a gap past a debounce.
 */
export async function typeQuickly(field: Locator, text: string, gapMs = 40): Promise<void> {
  await field.evaluate(
    async (input, { text: typed, gapMs: gap }) => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      (input as HTMLInputElement).focus();
      for (let i = 1; i <= typed.length; i++) {
        setValue.call(input, typed.slice(0, i));
        input.dispatchEvent(new Event("input", { bubbles: true }));
        await new Promise((resolve) => setTimeout(resolve, gap));
      }
    },
    { text, gapMs },
  );
}
