// `make bench-ui`: the real list pages in Chromium against a dev-service started for the run, for
// accounts seeded through the control API with 200, 2,000 and 10,000 tasks (realistic titles, tags,
// days and horizons; the automatic roll-over runs as it does for a user). For each page and size it
// measures, in one run side by side:
//   - first content: from the splash's removal to the first task card of the page's list;
//   - the longest long task while loading (navigation until a second after the first content),
//     during 3 s of wheel scrolling over the list, and during a drag of a card;
//   - drop → paint: from the drop event to the frame painted with the card on its new day (or gone
//     from its list, where the day holds it out of view), in ms and in frames (pages whose list has
//     no day to drop on cancel the drag instead);
//   - the JS heap after a garbage collection;
//   - the task-list reads (GET /api/tasks) of the load: how many, bytes on the wire and bytes
//     decoded; and how many more the drop's write brought (its confirmation reads the list again).
// Every figure is printed with its ratio to the 200-task page, beside the goal it is held to.
// BENCH_SIZES, BENCH_PAGES and BENCH_RUNS (medians of that many runs) narrow it down.
import type { Browser, CDPSession, Page } from "playwright-core";
import { PASSWORD, signInContext, verifiedUser } from "../e2e/support/accounts.ts";
import { control, launchBrowser, serviceUrl } from "../e2e/support/browser.ts";
import { seedAccount } from "./seed.ts";

const SIZES = (process.env.BENCH_SIZES ?? "200,2000,10000").split(",").map(Number);
const RUNS = Number(process.env.BENCH_RUNS ?? 1);
const SCROLL_MS = 3_000;

interface PageCase {
  name: string;
  path: string;
  /** The side panel open beside the page. */
  panel: "backlog" | null;
  /** The list measured: its first card is the page's first content, its scroller is scrolled. */
  list: string;
  /** Where a dragged card is dropped (a day), or null: the drag is cancelled with Escape. */
  dropOn: string | null;
  /** Where the dragged card is taken from, when not anywhere in the list. */
  dragFrom?: string;
}

const TODAY_COLUMN = "[data-testid=kanban] [data-testid=day-column][data-today=true]";
const ALL_PAGES: PageCase[] = [
  {
    name: "/kanban", path: "/kanban/", panel: null, list: "[data-testid=kanban]", dropOn: `${TODAY_COLUMN} + [data-testid=day-column]`,
    dragFrom: TODAY_COLUMN,
  },
  { name: "/backlog", path: "/backlog/", panel: null, list: "[data-testid=backlog-list]", dropOn: null },
  { name: "rail backlog panel (on /kanban)", path: "/kanban/", panel: "backlog", list: "[data-testid=backlog-panel]", dropOn: TODAY_COLUMN },
  { name: "/daily-planning", path: "/daily-planning/", panel: null, list: "[data-testid=daily-planning]", dropOn: null },
  { name: "/daily-wrapup", path: "/daily-wrapup/", panel: null, list: "[data-testid=daily-wrapup]", dropOn: null },
];
const PAGES = ALL_PAGES.filter((c) => !process.env.BENCH_PAGES || process.env.BENCH_PAGES.split(",").some((p) => c.name.includes(p)));

// ---- In-page watch ------------------------------------------------------------------------

/**
 * Installed before the page's own scripts: long tasks, and, frame by frame, the last frame that
 * still showed the splash and the first that shows a card of the list. Between the two lie the
 * page's first render, its layout and its paint.
 */
function installWatch(list: string) {
  const w = window as unknown as { bench: { long: { start: number; duration: number }[]; splashGone: number; first: number } };
  w.bench = { long: [], splashGone: Number.NaN, first: Number.NaN };
  new PerformanceObserver((entries) => {
    for (const entry of entries.getEntries()) w.bench.long.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
  let splashSeen = false;
  let lastSplashFrame = Number.NaN;
  const frame = (time: number) => {
    if (document.querySelector("[data-testid=splash-screen]")) {
      splashSeen = true;
      lastSplashFrame = time;
    } else if (splashSeen && document.querySelector(`${list} [data-testid=task-card]`)) {
      w.bench.splashGone = lastSplashFrame;
      w.bench.first = time;
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

const longestBetween = (page: Page, from: number, to: number) =>
  page.evaluate(
    ([a, b]) => {
      const w = window as unknown as { bench: { long: { start: number; duration: number }[] } };
      return Math.max(0, ...w.bench.long.filter((t) => t.start + t.duration >= a && t.start <= b).map((t) => t.duration));
    },
    [from, to] as const,
  );
const now = (page: Page) => page.evaluate(() => performance.now());

/** The element that scrolls the list (the board's strip, a page's or a panel's body). */
async function scrollerBox(page: Page, list: string) {
  return page.evaluate((selector) => {
    const card = document.querySelector(`${selector} [data-testid=task-card]`);
    for (let node = card?.parentElement ?? null; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (/(auto|scroll)/.test(style.overflowY) && node.scrollHeight > node.clientHeight) {
        const box = node.getBoundingClientRect();
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
      }
    }
    return null;
  }, list);
}

interface TaskReads { count: number; wire: number; decoded: number }

/** Counts the task-list reads of a page through the browser's network events. */
async function watchTaskReads(session: CDPSession): Promise<TaskReads> {
  const reads: TaskReads = { count: 0, wire: 0, decoded: 0 };
  const ids = new Set<string>();
  await session.send("Network.enable");
  session.on("Network.requestWillBeSent", (event) => {
    const url = new URL(event.request.url);
    if (event.request.method === "GET" && url.pathname === "/api/tasks") ids.add(event.requestId);
  });
  session.on("Network.dataReceived", (event) => {
    if (ids.has(event.requestId)) reads.decoded += event.dataLength;
  });
  session.on("Network.loadingFinished", (event) => {
    if (!ids.has(event.requestId)) return;
    reads.count += 1;
    reads.wire += event.encodedDataLength;
  });
  return reads;
}

interface Figures {
  first: number; load: number; scroll: number; drag: number; dropMs: number; dropFrames: number; heap: number;
  reads: number; wire: number; decoded: number; readsAfterDrop: number; cards: number;
}

async function measure(browser: Browser, user: { email: string; id: string }, size: number, c: PageCase): Promise<Figures> {
  await control("seed", seedAccount(user.id, size));
  const context = await browser.newContext({ viewport: { width: 1600, height: 900 }, timezoneId: "Europe/Paris", locale: "en-US" });
  await signInContext(context, user.email, PASSWORD);
  await context.addInitScript((panel) => {
    localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: panel }));
  }, c.panel);
  // tsx names the functions it compiles through a helper of its own; the page has none.
  await context.addInitScript({ content: "window.__name = (fn) => fn;" });
  await context.addInitScript(installWatch, c.list);
  const page = await context.newPage();
  page.on("crash", () => console.error("page crashed"));
  page.on("pageerror", (e) => console.error("page error", String(e)));
  const session = await context.newCDPSession(page);
  const reads = await watchTaskReads(session);
  await page.goto(`${serviceUrl()}${c.path}`);
  await page.waitForFunction(() => !Number.isNaN((window as unknown as { bench: { first: number } }).bench.first), null, { timeout: 300_000 });
  await page.waitForTimeout(1_000);
  const { first, splashGone } = await page.evaluate(() => (window as unknown as { bench: { first: number; splashGone: number } }).bench);
  const load = await longestBetween(page, 0, first + 1_000);
  // The load's reads; those that come later follow the scroll, the drag and the drop.
  const loadReads = { ...reads };
  const cards = await page.locator("[data-testid=task-card]").count();

  // Three seconds of wheel scrolling over the list, down and back up.
  const box = await scrollerBox(page, c.list);
  let scroll = Number.NaN;
  if (box) {
    await page.mouse.move(box.x, box.y);
    const from = await now(page);
    const horizontal = c.name === "/kanban";
    for (let elapsed = 0, step = 0; elapsed < SCROLL_MS; elapsed += 50, step++) {
      const delta = (step % 30 < 15 ? 1 : -1) * 240;
      await page.mouse.wheel(horizontal ? delta : 0, horizontal ? 0 : delta);
      await page.waitForTimeout(50);
    }
    scroll = await longestBetween(page, from, await now(page));
    await page.evaluate(() => {
      for (const el of document.querySelectorAll<HTMLElement>("*")) if (el.scrollTop > 0 && getComputedStyle(el).overflowY !== "visible") el.scrollTop = 0;
    });
    if (c.name.includes("kanban") || c.path === "/kanban/") await page.getByRole("button", { name: "Today", exact: true }).click();
    await page.waitForTimeout(800);
  }

  // A drag of the list's first card across the page, dropped on a day or cancelled.
  const card = page.locator(`${c.dragFrom ?? c.list} [data-testid=task-card][data-status]:not([data-status=done])`).first();
  const start = await card.boundingBox();
  let drag = Number.NaN;
  let dropMs = Number.NaN;
  let dropFrames = Number.NaN;
  if (start) {
    const taskId = (await card.getAttribute("data-task-id"))!;
    const target = c.dropOn ? await page.locator(c.dropOn).first().boundingBox() : null;
    if (c.dropOn) {
      await page.evaluate(
        ([selector, from, id]) => {
          const w = window as unknown as { dropped: Promise<[number, number]> };
          w.dropped = new Promise((resolve) => {
            setTimeout(() => resolve([Number.NaN, Number.NaN]), 10_000);
            window.addEventListener(
              "drop",
              () => {
                const at = performance.now();
                let frames = 0;
                const frame = (time: number) => {
                  frames++;
                  // On its new day; or, where that day's list holds it out of view, gone from where it was taken.
                  if (document.querySelector(`${selector} [data-task-id="${id}"]`) || !document.querySelector(`${from} [data-task-id="${id}"]`)) {
                    // The frame after the one that laid the card out is the one that shows it.
                    requestAnimationFrame((painted) => resolve([painted - at, frames + 1]));
                  } else if (frames < 600) requestAnimationFrame(frame);
                  void time;
                };
                requestAnimationFrame(frame);
              },
              { capture: true, once: true },
            );
          });
        },
        [c.dropOn, c.dragFrom ?? c.list, taskId] as const,
      );
    }
    const x = start.x + 60;
    const y = start.y + start.height / 2;
    const from = await now(page);
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + 20, y + 10, { steps: 3 });
    const to = target ? { x: target.x + target.width / 2, y: target.y + Math.min(200, target.height / 2) } : { x: x + 400, y: y + 300 };
    for (let i = 1; i <= 20; i++) await page.mouse.move(x + ((to.x - x) * i) / 20, y + ((to.y - y) * i) / 20, { steps: 2 });
    drag = await longestBetween(page, from, await now(page));
    if (!target) await page.keyboard.press("Escape");
    await page.mouse.up();
    if (c.dropOn) [dropMs, dropFrames] = await page.evaluate(() => (window as unknown as { dropped: Promise<[number, number]> }).dropped);
    await page.waitForTimeout(500);
  }

  await session.send("HeapProfiler.collectGarbage");
  const heap = ((await session.send("Runtime.getHeapUsage")) as { usedSize: number }).usedSize;
  await context.close();
  return {
    first: first - splashGone, load, scroll, drag, dropMs, dropFrames, heap,
    reads: loadReads.count, wire: loadReads.wire, decoded: loadReads.decoded, readsAfterDrop: reads.count - loadReads.count, cards,
  };
}

// ---- Report -------------------------------------------------------------------------------

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const ms = (v: number) => (Number.isNaN(v) ? "—" : `${v.toFixed(0)} ms`);
const mib = (v: number) => `${(v / 1_048_576).toFixed(1)} MiB`;
const kib = (v: number) => `${(v / 1024).toFixed(0)} KiB`;

interface Row { label: string; value: (f: Figures) => number; show: (v: number, f: Figures) => string; goal: (f: Figures, base: Figures) => string }

const ROWS: Row[] = [
  { label: "first content after the splash", value: (f) => f.first, show: ms, goal: (f, b) => `≤ 1.5× (${(f.first / b.first).toFixed(2)}×)` },
  { label: "longest long task, load", value: (f) => f.load, show: ms, goal: (f) => `≤ 100 ms ${f.load <= 100 ? "ok" : "over"}` },
  { label: "longest long task, 3 s scroll", value: (f) => f.scroll, show: ms, goal: (f) => `≤ 100 ms ${Number.isNaN(f.scroll) ? "" : f.scroll <= 100 ? "ok" : "over"}` },
  { label: "longest long task, drag", value: (f) => f.drag, show: ms, goal: (f) => `≤ 100 ms ${f.drag <= 100 ? "ok" : "over"}` },
  {
    label: "drop → painted", value: (f) => f.dropMs, show: (v, f) => (Number.isNaN(v) ? "— (no day)" : `${v.toFixed(0)} ms, ${f.dropFrames} frames`),
    goal: (f) => (Number.isNaN(f.dropFrames) ? "" : `≤ 2 frames ${f.dropFrames <= 2 ? "ok" : "over"}`),
  },
  {
    label: "JS heap", value: (f) => f.heap, show: mib,
    goal: (f, b) => { const limit = 2 * b.heap + f.decoded; return `≤ 2× heap@200 + list (${mib(limit)}) ${f.heap <= limit ? "ok" : "over"}`; },
  },
  { label: "task-list reads, load", value: (f) => f.reads, show: (v) => String(v), goal: (f) => `1 ${f.reads === 1 ? "ok" : "over"}` },
  {
    label: "task-list bytes (wire / decoded)", value: (f) => f.wire, show: (v, f) => `${kib(v)} / ${kib(f.decoded)}`,
    goal: (f) => `compressed ${f.wire < f.decoded * 0.5 ? "ok" : "no"}`,
  },
  { label: "task-list reads after the drag and drop", value: (f) => f.readsAfterDrop, show: (v) => String(v), goal: () => "" },
  { label: "cards mounted", value: (f) => f.cards, show: (v) => String(v), goal: () => "" },
];

function medianFigures(runs: Figures[]): Figures {
  const keys = Object.keys(runs[0]!) as (keyof Figures)[];
  return Object.fromEntries(keys.map((k) => [k, median(runs.map((r) => r[k]))])) as unknown as Figures;
}

function printPage(name: string, bySize: Map<number, Figures>) {
  const base = SIZES[0]!;
  const b = bySize.get(base)!;
  const last = bySize.get(SIZES.at(-1)!)!;
  console.log(`\n${name}`);
  console.log(`| figure | ${SIZES.map((s) => `${s.toLocaleString("en-US")} tasks`).join(" | ")} | goal at ${SIZES.at(-1)!.toLocaleString("en-US")} |`);
  console.log(`|---|${SIZES.map(() => "---").join("|")}|---|`);
  for (const row of ROWS) {
    const cells = SIZES.map((size) => {
      const f = bySize.get(size)!;
      const v = row.value(f);
      const ratio = size === base || Number.isNaN(v) || row.value(b) === 0 ? "" : ` (${(v / row.value(b)).toFixed(2)}×)`;
      return `${row.show(v, f)}${ratio}`;
    });
    console.log(`| ${row.label} | ${cells.join(" | ")} | ${row.goal(last, b)} |`);
  }
}

async function main() {
  // The splash as a user sees it: the figures are counted after it, as they always were.
  const browser = await launchBrowser({ splash: "real" });
  console.log(`List pages in Chromium, medians of ${RUNS} run(s); ratios to the ${SIZES[0]!.toLocaleString("en-US")}-task page.`);
  // Each page's table as soon as it is measured: a long run still shows what it has.
  for (const c of PAGES) {
    const bySize = new Map<number, Figures>();
    for (const size of SIZES) {
      const user = await verifiedUser("Bench");
      const runs: Figures[] = [];
      for (let run = 0; run < RUNS; run++) runs.push(await measure(browser, user, size, c));
      bySize.set(size, medianFigures(runs));
    }
    printPage(c.name, bySize);
  }
  await browser.close();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
