import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser } from "playwright-core";
import { launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";

describe("web build: the root page", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("is served by the dev-service and renders with the Inter font", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    const response = await page.goto(`${serviceUrl()}/`);
    assert.equal(response?.status(), 200);
    assert.equal(await page.title(), "Quorvel");
    // A signed-out visitor is sent on to the sign-in page.
    await page.waitForURL(/\/login\/?$/);
    await page.getByRole("heading", { name: "Quorvel" }).waitFor();
    const font = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    assert.match(font, /__Inter|Inter/i);
    assert.ok(await page.evaluate(() => document.fonts.check("16px " + getComputedStyle(document.body).fontFamily.split(",")[0])));
    await screenshot(page, "root-web");
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("answers an unknown route with the export's 404 page", async () => {
    const res = await fetch(`${serviceUrl()}/no-such-route/`);
    assert.equal(res.status, 404);
  });
});
