import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { artifactsDir, launchBrowser, openContext, screenshot, settled } from "./support/browser.ts";
import { buildKitPage, type KitPage } from "./kit/build.ts";

// The kit page is answered by the test itself on an origin of its own; nothing is fetched from the network.
const ORIGIN = "http://kit.quorvel.test";

describe("component kit in Chromium", () => {
  let browser: Browser;
  let kit: KitPage;
  before(async () => {
    [browser, kit] = await Promise.all([launchBrowser(), buildKitPage()]);
  });
  after(async () => {
    await browser?.close();
  });

  async function openKit(theme: "light" | "dark"): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
    const context = await openContext(browser);
    await context.route(`${ORIGIN}/**`, (route) => {
      const file = kit.files.get(new URL(route.request().url()).pathname);
      return file
        ? route.fulfill({ status: 200, contentType: file.contentType, body: file.body })
        : route.fulfill({ status: 404, body: "" });
    });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    await page.goto(`${ORIGIN}/?theme=${theme}`);
    await page.waitForFunction(() => (window as unknown as { kitReady?: boolean }).kitReady === true);
    // The editors load on first use; wait until all three are there.
    await page.waitForFunction(() => document.querySelectorAll(".ProseMirror").length === 3);
    await page.evaluate(() => document.fonts.ready);
    return { context, page, errors };
  }

  for (const [theme, background, foreground] of [
    ["light", "rgb(250, 250, 249)", "rgb(31, 31, 31)"],
    ["dark", "rgb(10, 10, 10)", "rgb(237, 237, 237)"],
  ] as const) {
    it(`draws every piece and the expandable dialog over the ${theme} tokens`, async () => {
      const { context, page, errors } = await openKit(theme);
      const colours = await page.evaluate(() => {
        const body = getComputedStyle(document.body);
        return { background: body.backgroundColor, foreground: body.color, font: body.fontFamily };
      });
      assert.equal(colours.background, background);
      assert.equal(colours.foreground, foreground);
      assert.match(colours.font, /^"?Inter"?/);
      // The primary token is the same orange in both themes.
      const primary = await page
        .getByRole("button", { name: "default", exact: true })
        .first()
        .evaluate((el) => getComputedStyle(el).backgroundColor);
      assert.equal(primary, "rgb(234, 125, 83)");
      await page.setViewportSize({ width: 1280, height: 1400 });
      await screenshot(page, `kit-${theme}`);
      await page.setViewportSize({ width: 1280, height: 800 });

      await page.getByRole("button", { name: "Open dialog" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.waitFor();
      await page.getByRole("button", { name: "Show more" }).click();
      await dialog.locator(".ProseMirror").waitFor();
      // Let the entry and height animations settle before measuring.
      await page.waitForTimeout(400);
      const box = (await dialog.boundingBox())!;
      const save = (await page.getByRole("button", { name: "Save" }).boundingBox())!;
      const badge = (await page.getByText("Focus", { exact: true }).boundingBox())!;
      assert.ok(save.y >= box.y + box.height, "actions below the dialog");
      assert.ok(Math.abs(save.x + save.width - (box.x + box.width)) < 2, "actions on its right edge");
      assert.ok(badge.y + badge.height <= box.y, "top-left actions above the dialog");
      assert.ok(Math.abs(badge.x - box.x) < 2, "top-left actions on its left edge");
      // The hints pill: its bottom 24 px above the window's bottom, centred.
      const pill = (await page.getByText("Enter to save · Esc to close").locator("..").boundingBox())!;
      assert.ok(Math.abs(800 - (pill.y + pill.height) - 24) < 1.5, `pill bottom at ${pill.y + pill.height}`);
      assert.ok(Math.abs(pill.x + pill.width / 2 - 640) < 1.5, "pill centred");
      await screenshot(page, `kit-dialog-${theme}`);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  for (const theme of ["light", "dark"] as const) {
    it(`draws the task and event detail dialogs over the ${theme} tokens`, async () => {
      const { context, page, errors } = await openKit(theme);
      await page.getByRole("button", { name: "Open task details" }).click();
      const task = page.getByRole("dialog");
      await task.getByText("In Progress").waitFor();
      await task.getByText("Reportée 2 fois").waitFor();
      await page.mouse.move(0, 0);
      await settled(page);
      await screenshot(page, `kit-task-dialog-${theme}`);
      await page.keyboard.press("Escape");
      await task.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Open event details" }).click();
      const event = page.getByRole("dialog");
      await event.getByText("Blockers").waitFor();
      await settled(page);
      await screenshot(page, `kit-event-dialog-${theme}`);
      assert.deepEqual(errors, []);
      await context.close();
    });

    it(`shows every kind of task card in the ${theme} theme`, async () => {
      const { context, page, errors } = await openKit(theme);
      const section = page.getByTestId("task-cards");
      await section.scrollIntoViewIfNeeded();
      assert.equal(await section.getByTestId("task-card").count(), 16);
      // Done cards are dimmed and cannot be dragged; the others can.
      const draggable = await section.getByTestId("draggable-task-card").evaluateAll((els) => els.map((el) => el.getAttribute("data-draggable")));
      assert.deepEqual(draggable.filter((value) => value === "false").length, 1);
      // The focused card runs: its badge counts from focus mode and shows the pause button.
      const focused = section.locator('[data-task-id="kit-focused"]').first();
      assert.equal((await focused.getByTestId("task-time").textContent())?.trim(), "1h05/1h30");
      assert.equal(await focused.getByRole("button", { name: "Pause" }).count(), 1);
      await settled(page);
      await section.screenshot({ path: `${artifactsDir}/kit-task-cards-${theme}.png` });
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  it("grows each centred dialog in place: its centre never moves while it opens", async () => {
    const { context, page, errors } = await openKit("light");
    for (const opener of ["Open dialog", "Open task details"]) {
      // The dialog's centre on every frame from the press until its motion has run out.
      // (Written as the page's own text: the test's compiler would name the inner functions with a helper the page lacks.)
      const centres = page.evaluate(`new Promise((resolve) => {
        const seen = [];
        const started = performance.now();
        const frame = () => {
          const box = document.querySelector('[role="dialog"]')?.getBoundingClientRect();
          if (box) seen.push({ x: box.left + box.width / 2, y: box.top + box.height / 2 });
          if (performance.now() - started < 600) requestAnimationFrame(frame);
          else resolve(seen);
        };
        requestAnimationFrame(frame);
      })`) as Promise<{ x: number; y: number }[]>;
      await page.getByRole("button", { name: opener }).click();
      const frames = await centres;
      // A machine short of cores may draw only a few frames in the 600 ms; two already show a move.
      assert.ok(frames.length >= 2, `${opener}: the dialog was seen on ${frames.length} frames`);
      const last = frames[frames.length - 1];
      const drift = Math.max(...frames.map((c) => Math.hypot(c.x - last.x, c.y - last.y)));
      assert.ok(drift < 1.5, `${opener}: the centre moved by ${drift.toFixed(1)} px while the dialog opened`);
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("keeps a portal-less date picker inside its host and shows the month grid", async () => {
    const { context, page, errors } = await openKit("light");
    await page.getByRole("button", { name: "Inline picker" }).click();
    const grid = page.getByRole("grid");
    await grid.waitFor();
    assert.equal(await page.getByTestId("inline-picker-host").locator("[role=grid]").count(), 1);
    // The keyboard focus is in the grid, so the arrows move between days.
    assert.equal(await grid.evaluate((el) => el.contains(document.activeElement)), true);
    await settled(page);
    await screenshot(page, "kit-date-picker");
    await page.keyboard.press("Escape");
    // The inline picker is gone before the next one opens, so that its closing cannot take the new one's focus.
    await grid.waitFor({ state: "detached" });

    // With the default portal the grid is outside the section.
    await page.getByRole("button", { name: "Mar 10, 2024" }).click();
    await grid.waitFor();
    assert.equal(await page.getByTestId("dates").locator("[role=grid]").count(), 0);
    await page.getByRole("gridcell", { name: "21" }).click();
    await page.getByRole("button", { name: "Mar 21, 2024" }).waitFor();
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("draws the mark of each checkbox's own state: a minus while indeterminate, the check once checked", async () => {
    const { context, page, errors } = await openKit("light");
    const marks = (id: string) =>
      page.locator(`#${id} svg`).evaluateAll((icons) =>
        icons.filter((icon) => getComputedStyle(icon).display !== "none").map((icon) => icon.getAttribute("class")!.match(/lucide-(\w+)/)![1]),
      );
    const cases: [string, string, string[]][] = [
      ["c1", "checked", ["check"]],
      ["c2", "indeterminate", ["minus"]],
      ["c5", "indeterminate", ["minus"]],
      ["c3", "unchecked", []],
    ];
    for (const [id, state, drawn] of cases) {
      assert.equal(await page.locator(`#${id}`).getAttribute("data-state"), state, id);
      assert.deepEqual(await marks(id), drawn, id);
    }
    // The uncontrolled box leaves its mixed state on a click and draws the check.
    await page.locator("#c5").click();
    assert.equal(await page.locator("#c5").getAttribute("data-state"), "checked");
    assert.deepEqual(await marks("c5"), ["check"]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it("checks a task item when its marker is typed at the start of the line, in the real editor", async () => {
    const { context, page, errors } = await openKit("light");
    const editor = page.getByTestId("editor").locator(".ProseMirror").first();
    const items = editor.locator("li[data-checked]");
    assert.equal(await items.count(), 2);
    assert.deepEqual(await items.evaluateAll((els) => els.map((el) => el.getAttribute("data-checked"))), ["false", "true"]);

    // Cursor to the start of "Buy milk", then type the checked marker.
    await editor.getByText("Buy milk", { exact: true }).click({ position: { x: 1, y: 6 } });
    await page.keyboard.type("[x] ");
    assert.deepEqual(await items.evaluateAll((els) => els.map((el) => el.getAttribute("data-checked"))), ["true", "true"]);
    assert.equal(await editor.locator("li[data-checked] li").count(), 0, "no list nested in the item");
    assert.equal(await items.first().locator("p").innerText(), "Buy milk");

    // In an empty editor the marker starts a task list.
    const empty = page.getByTestId("empty-editor").locator(".ProseMirror");
    await empty.click();
    await page.keyboard.type("[ ] Water the plants");
    assert.equal(await empty.locator("li[data-checked=false] p").innerText(), "Water the plants");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
