/**
 * A blank test page on the dev-service's origin, answered by the test itself
 * (never part of the export), into which a test loads a bundle of web/ modules
 * (see bundle.ts and e2e/fixtures/harness.tsx). Same origin as the service, so
 * relative "/api/..." requests of the web build reach the real dev-service.
 */
import type { BrowserContext, Page } from "playwright-core";
import { serviceUrl } from "./browser.ts";
import { bundle, type BundleOptions } from "./bundle.ts";
import { EVALUATE_HELPERS } from "./shell.ts";
import { stylesheet } from "./styles.ts";

export const HARNESS_PATH = "/__e2e-harness/";

const HTML = () =>
  '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>harness</title>' +
  `<script>${EVALUATE_HELPERS}</script></head>` +
  '<body><div id="harness-root"></div></body></html>';

/** Serves the blank page at HARNESS_PATH for every page of the context. */
export async function serveHarness(context: BrowserContext): Promise<void> {
  await context.route(`${serviceUrl()}${HARNESS_PATH}**`, (route) =>
    route.fulfill({ status: 200, contentType: "text/html; charset=utf-8", body: HTML() }),
  );
}

/** Loads the harness bundle into a page that shows the harness (window.harness afterwards). */
export async function loadHarness(page: Page, options: BundleOptions = {}): Promise<void> {
  await page.addScriptTag({ content: await bundle("e2e/fixtures/harness.tsx", options) });
  await page.waitForFunction(() => "harness" in window);
}

/**
 * Loads another bundle of e2e/fixtures into a page that shows the harness; with
 * `styles`, the global stylesheet first, for pages that are looked at.
 */
export async function loadFixture(page: Page, entry: string, options: BundleOptions & { styles?: boolean } = {}): Promise<void> {
  const { styles = false, ...bundleOptions } = options;
  if (styles) await page.addStyleTag({ content: await stylesheet() });
  await page.addScriptTag({ content: await bundle(entry, bundleOptions) });
}
