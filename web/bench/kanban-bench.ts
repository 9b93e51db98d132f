// `make bench-kanban`: the kanban board against the same cards drawn as plain lists, in
// Chromium against a dev-service seeded with N tasks over a year either side of today
// (30 % done). For each N it prints, board beside plain, the time to a full board, the
// script time from a drop to the card painted in its new column, the longest frame gap
// while a card is dragged across 10 columns, and the cost of one prepended week. The drop
// and the prepend count the work until the change is painted, without the wait for the
// frame that paints it (workUntilPainted in the fixture).
import { addDays, startOfDay } from "date-fns";
import type { Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "../e2e/support/accounts.ts";
import { control, launchBrowser, serviceUrl } from "../e2e/support/browser.ts";
import { bundle } from "../e2e/support/bundle.ts";
import { HARNESS_PATH, serveHarness } from "../e2e/support/harness.ts";
import { stylesheet } from "../e2e/support/styles.ts";

const SIZES = (process.env.BENCH_SIZES ?? "200,2000,10000").split(",").map(Number);
const RUNS = Number(process.env.BENCH_RUNS ?? 3);

function seedTasks(count: number) {
  const today = startOfDay(new Date());
  // A fixed pseudo-random sequence, so every run seeds the same board.
  let state = 12345;
  const random = () => ((state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
  return Array.from({ length: count }, (_, i) => {
    const day = addDays(today, Math.floor(random() * 731) - 365);
    const at = new Date(day.getTime() + (8 + Math.floor(random() * 10)) * 3_600_000).toISOString();
    const done = random() < 0.3;
    return {
      id: `bench-${i}`, title: `Task ${i}`, description: i % 5 === 0 ? "<p>Some notes &amp; more</p>" : null,
      status: done ? "done" : "planned", type: "normal", scheduledDate: at, deadlineType: null, deadlineSetAt: null,
      duration: [15, 30, 45, 60, 90][i % 5], tagId: null, createdAt: at, updatedAt: at, completedAt: done ? at : null,
      trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
      externalConfigId: null, externalSyncError: null,
    };
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Watches frame gaps and long tasks until stopped; returns the longest of either, in ms. */
async function startWatch(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as { watch: { gap: number; long: number; stop: boolean } };
    w.watch = { gap: 0, long: 0, stop: false };
    let last = performance.now();
    const frame = (now: number) => {
      w.watch.gap = Math.max(w.watch.gap, now - last);
      last = now;
      if (!w.watch.stop) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) w.watch.long = Math.max(w.watch.long, entry.duration);
    }).observe({ type: "longtask", buffered: false });
  });
  return async () =>
    page.evaluate(() => {
      const w = window as unknown as { watch: { gap: number; long: number; stop: boolean } };
      w.watch.stop = true;
      return Math.max(w.watch.gap, w.watch.long);
    });
}

/** Times a drop: the work from the drop event to the frame painted with the card in the target column. */
async function armDropTimer(page: Page, columnSelector: string, taskId: string) {
  await page.evaluate(
    ([selector, id]) => {
      const w = window as unknown as { dropTime: Promise<number> };
      w.dropTime = new Promise((resolve) => {
        // A drop that never comes reads as NaN rather than holding the run.
        setTimeout(() => resolve(Number.NaN), 10_000);
        window.addEventListener(
          "drop",
          () => resolve(window.benchKanban.workUntilPainted(performance.now(), () => document.querySelector(`${selector} [data-task-id="${id}"]`) !== null)),
          { capture: true, once: true },
        );
      });
    },
    [columnSelector, taskId] as const,
  );
}

async function dragAcross(page: Page, from: { x: number; y: number }, columns: number, columnWidth: number, release = true) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 20, from.y + 10, { steps: 3 });
  for (let i = 1; i <= columns; i++) await page.mouse.move(from.x + i * columnWidth, from.y + 40, { steps: 4 });
  if (release) await page.mouse.up();
}

async function measure(page: Page, kind: "board" | "plain") {
  const full = await page.evaluate((k) => (k === "board" ? window.benchKanban.mountBoard() : window.benchKanban.mountPlain()), kind);
  const shown = await page.locator("[data-testid=task-card]").count();
  const stripSelector = kind === "board" ? "[data-testid=kanban-strip]" : "[data-testid=plain-strip]";
  const columnSelector = kind === "board" ? "[data-testid=day-column]" : "[data-testid=plain-day]";
  // Put today (the 15th column) at the left of the view; the plain strip starts at the first column.
  const width = await page.locator(columnSelector).first().evaluate((el) => el.getBoundingClientRect().width);
  await page.locator(stripSelector).evaluate((el, w) => { el.scrollLeft = 14 * w; }, width);
  await page.waitForTimeout(300);

  // The first card of today's column (it always holds the open tasks of past days), dropped on tomorrow.
  const today = page.locator(columnSelector).nth(14);
  const card = today.getByTestId("task-card").first();
  const taskId = (await card.getAttribute("data-task-id"))!;
  const box = (await card.boundingBox())!;
  const target = `${columnSelector}:nth-child(16)`;
  await armDropTimer(page, target, taskId);
  await dragAcross(page, { x: box.x + 60, y: box.y + box.height / 2 }, 1, width);
  const drop = await page.evaluate(() => (window as unknown as { dropTime: Promise<number> }).dropTime);
  await page.waitForTimeout(300);

  // Dragging across ten columns and back to where it started.
  const another = today.getByTestId("task-card").nth(1);
  const start = (await another.boundingBox())!;
  const stop = await startWatch(page);
  await dragAcross(page, { x: start.x + 60, y: start.y + start.height / 2 }, 3, width, false);
  for (let i = 3; i >= -7; i--) await page.mouse.move(start.x + 60 + i * width, start.y + 40, { steps: 4 });
  await page.keyboard.press("Escape");
  await page.mouse.up();
  const longest = await stop();
  await page.waitForTimeout(300);

  // One week in front: the board's own extension near the left end, the plain lists' state change.
  let prepend: number;
  if (kind === "board") {
    await page.locator(stripSelector).evaluate((el, w) => { el.scrollLeft = 3 * w; }, width);
    await page.waitForTimeout(300);
    const before = await page.locator(columnSelector).count();
    // From the scroll event the board answers to, until the week is drawn.
    prepend = await page.evaluate(
      ([count, selector]) =>
        new Promise<number>((resolve) => {
          const strip = document.querySelector<HTMLElement>("[data-testid=kanban-strip]")!;
          strip.addEventListener(
            "scroll",
            () => resolve(window.benchKanban.workUntilPainted(performance.now(), () => document.querySelectorAll(selector).length > count)),
            { capture: true, once: true },
          );
          strip.scrollLeft = 100;
        }),
      [before, columnSelector] as const,
    );
  } else {
    prepend = await page.evaluate(() => window.benchKanban.prependPlain());
  }
  return { full, drop, longest, prepend, shown };
}

async function main() {
  const browser = await launchBrowser();
  const fixture = await bundle("bench/kanban-fixture.tsx");
  const css = await stylesheet();
  const rows: string[] = [];
  for (const size of SIZES) {
    const user = await verifiedUser("Bench");
    await control("seed", { userId: user.id, settings: { timezone: "Europe/Paris", hasCompletedOnboarding: true }, tasks: seedTasks(size) });
    // Every drop would be answered by the service; keep the days as seeded.
    const results: Record<"board" | "plain", Awaited<ReturnType<typeof measure>>[]> = { board: [], plain: [] };
    for (let run = 0; run < RUNS; run++) {
      for (const kind of ["plain", "board"] as const) {
        await control("seed", { userId: user.id, tasks: seedTasks(size) });
        const context = await browser.newContext({ viewport: { width: 1600, height: 900 }, timezoneId: "Europe/Paris", locale: "en-US" });
        await serveHarness(context);
        await signInContext(context, user.email, PASSWORD);
        const page = await context.newPage();
        await page.goto(new URL(HARNESS_PATH, serviceUrl()).toString());
        await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
        await page.addStyleTag({ content: css });
        await page.addScriptTag({ content: fixture });
        await page.evaluate(() => window.benchKanban.prefetch());
        results[kind].push(await measure(page, kind));
        await context.close();
      }
    }
    const b = results.board;
    const p = results.plain;
    const pick = (list: typeof b, key: "full" | "drop" | "longest" | "prepend") => median(list.map((r) => r[key]));
    const cell = (key: "full" | "drop" | "longest" | "prepend") => {
      const board = pick(b, key);
      const plain = pick(p, key);
      return `${board.toFixed(0)} / ${plain.toFixed(0)} ms (${(board / plain).toFixed(2)}×)`;
    };
    rows.push(`| ${size.toLocaleString("en-US")} (${b[0].shown}) | ${cell("full")} | ${cell("drop")} | ${cell("longest")} | ${cell("prepend")} |`);
    console.log(rows.at(-1));
  }
  console.log("\nboard / plain render, medians of", RUNS, "runs");
  console.log("| N (cards shown) | full board | drop → painted | longest frame gap while dragging | prepend of a week |");
  console.log("|---|---|---|---|---|");
  for (const row of rows) console.log(row);
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
