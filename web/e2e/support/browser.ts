import { chromium, type Browser, type BrowserContext, type Page } from "playwright-core";
import { mkdirSync } from "node:fs";
import { join } from "node:path";

const LAUNCH_OPTIONS = {
  executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
  headless: true,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    "--disable-quic",
  ],
};

/**
 * Debian's Chromium, started the way this machine's closed network wants. Under scripts/e2e.sh the spec files
 * share the browser that e2e/support/browser-server.ts started for the run (E2E_BROWSER_WS): each file connects
 * to it instead of starting one of its own, and its close() only disconnects, closing the contexts it made.
 */
export async function launchBrowser({ splash = "short" }: LaunchOptions = {}): Promise<Browser> {
  const endpoint = process.env.E2E_BROWSER_WS;
  const browser = endpoint ? await chromium.connect(endpoint) : await chromium.launch(LAUNCH_OPTIONS);
  if (splash === "short") shortenSplash(browser);
  return browser;
}

export interface LaunchOptions {
  /**
   * "short" (the default): every page of the browser's contexts shows the dashboard's splash only until the
   * session is ready, as if its minimum were zero, so that a test waits for what it tests, not for the logo.
   * "real": the splash as a user sees it, for the tests of the splash itself.
   */
  splash?: "short" | "real";
}

/** Sets the splash's minimum to zero in every context the browser makes (each page before its scripts run). */
function shortenSplash(browser: Browser) {
  const script = { content: "window.__quorvelSplashMinMs = 0;" };
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    await context.addInitScript(script);
    return context;
  };
}

/** A browser that other processes connect to (see launchBrowser). */
export function launchBrowserServer() {
  return chromium.launchServer(LAUNCH_OPTIONS);
}

export const serviceUrl = () => {
  const url = process.env.E2E_SERVICE_URL;
  if (!url) throw new Error("E2E_SERVICE_URL is not set: run the browser tests through scripts/e2e.sh");
  return url;
};

/** The dev-service's control API. */
export async function control<T = unknown>(path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${serviceUrl()}/__test/${path}`, {
    method: body === undefined && path === "requests" ? "GET" : "POST",
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${path}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

/**
 * The service's log of API requests, oldest first, kept to one signed-in user, method and exact path where given
 * (the service filters: the whole log of a long run is megabytes).
 */
export async function requestLog<T>(filter: { userId?: string; method?: string; path?: string } = {}): Promise<T[]> {
  const query = new URLSearchParams(Object.entries(filter).filter((entry): entry is [string, string] => entry[1] !== undefined));
  const res = await fetch(`${serviceUrl()}/__test/requests${query.size ? `?${query}` : ""}`);
  if (!res.ok) throw new Error(`request log: ${res.status} ${await res.text()}`);
  return (await res.json()) as T[];
}

export const artifactsDir = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..", "artifacts");

/**
 * Waits until the animations and transitions under way on the page have run out (endless ones, like a spinner,
 * aside; at most `cap` ms), then for a painted frame: what a screenshot should show, without a guess at how long
 * the page's motion lasts.
 */
export async function settled(page: Page, cap = 5_000): Promise<void> {
  await page.evaluate(async (limit) => {
    const finite = document.getAnimations().filter((animation) =>
      animation.playState === "running" && Number.isFinite(animation.effect?.getComputedTiming().endTime ?? Infinity));
    // A transition that the page starts anew cancels the old one: its `finished` rejects, and that counts as done.
    await Promise.race([
      Promise.allSettled(finite.map((animation) => animation.finished)),
      new Promise((resolve) => setTimeout(resolve, limit)),
    ]);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }, cap);
}

export async function screenshot(page: Page, name: string): Promise<string> {
  mkdirSync(artifactsDir, { recursive: true });
  const path = join(artifactsDir, `${name}.png`);
  await page.screenshot({ path, fullPage: false });
  return path;
}

/** A browser and a fresh context per test file; pages collect console errors. */
export async function openContext(browser: Browser): Promise<BrowserContext> {
  return browser.newContext({ viewport: { width: 1280, height: 800 }, locale: "en-US", timezoneId: "Europe/Paris" });
}
