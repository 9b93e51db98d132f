// The application frame in Chromium against the real dev-service: the splash,
// the frame's regions and resizable panels, the theme, the sign-out watch, and
// in the simulated desktop shell the window roles, drag regions, the shell's
// events and the global shortcuts.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { PASSWORD, signInOnLoginPage, toastTexts, verifiedUser } from "./support/accounts.ts";
import { control, launchBrowser, openContext, screenshot, serviceUrl } from "./support/browser.ts";
import { openDesktop } from "./support/desktop.ts";

const url = (path: string) => `${serviceUrl()}${path}`;
const SPLASH_AND_FADE_MS = 3000;

async function panelWidth(page: Page, testId: string): Promise<number> {
  const box = await page.getByTestId(testId).boundingBox();
  assert.ok(box, `${testId} is drawn`);
  return box.width;
}

/** Opens the daily tasks side panel for the account: the calendar view on, the panel stored as the active one. */
async function showSidePanel(context: BrowserContext, userId: string): Promise<void> {
  await control("seed", { userId, settings: { calendarViewEnabled: true, hasCompletedOnboarding: true } });
  await context.addInitScript(() =>
    localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: "daily-tasks" })),
  );
}

describe("web build: the dashboard frame", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser({ splash: "real" }); });
  after(async () => { await browser.close(); });

  it("holds the page behind the splash, then draws the frame; the panel layout survives a reload", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const { email, id } = await verifiedUser();
    await showSidePanel(context, id);
    await signInOnLoginPage(page, email, PASSWORD);

    const started = Date.now();
    await page.goto(url("/kanban/"));
    await page.getByTestId("splash-screen").waitFor();
    assert.equal(await page.getByTestId("dashboard-frame").count(), 0, "nothing of the frame under the splash");
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    assert.ok(Date.now() - started >= SPLASH_AND_FADE_MS - 100, `the frame came after ${Date.now() - started} ms`);
    assert.equal(await page.getByTestId("splash-screen").count(), 0);
    await page.getByTestId("kanban").waitFor();
    // The web build leaves 8 px at the top for dragging (the desktop build 24 px).
    assert.equal((await page.getByTestId("top-drag-strip").boundingBox())?.height, 8);

    const before = await panelWidth(page, "right-panel-host");
    const handle = (await page.getByTestId("right-panel-handle").boundingBox())!;
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(handle.x + handle.width / 2 - 100, handle.y + handle.height / 2, { steps: 8 });
    await page.mouse.up();
    const resized = await panelWidth(page, "right-panel-host");
    assert.ok(Math.abs(before + 100 - resized) <= 4, `right panel went from ${before} to ${resized}`);
    const stored = await page.evaluate(() => localStorage.getItem("quorvel-dashboard-layout"));
    const layout = JSON.parse(stored ?? "null");
    assert.deepEqual(Object.keys(layout).sort(), ["main-content", "right-sidebar"]);
    assert.ok(Math.abs(layout["main-content"] + layout["right-sidebar"] - 100) < 0.5);
    await screenshot(page, "frame-web");

    await page.reload();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    assert.ok(Math.abs((await panelWidth(page, "right-panel-host")) - resized) <= 2, "the stored layout is used again");

    // A stored layout that does not parse is ignored.
    await page.evaluate(() => localStorage.setItem("quorvel-dashboard-layout", "{broken"));
    await page.reload();
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    assert.ok(Math.abs((await panelWidth(page, "right-panel-host")) - before) <= 2);
    await context.close();
  });

  it("opens the right panel at 350 px and gives the page the rest, never less than 40 % of the group", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    const { email, id } = await verifiedUser();
    await showSidePanel(context, id);
    await signInOnLoginPage(page, email, PASSWORD);
    const widths = async () => ({
      group: (await page.locator("[data-group]").boundingBox())!.width,
      main: await panelWidth(page, "page-box"),
      right: await panelWidth(page, "right-panel-host"),
    });
    const near = (actual: number, expected: number, what: string) =>
      assert.ok(Math.abs(actual - expected) <= 2, `${what}: ${actual} px, expected ${expected}`);

    for (const width of [1280, 1600]) {
      await page.setViewportSize({ width, height: 800 });
      await page.evaluate((key) => localStorage.removeItem(key), "quorvel-dashboard-layout");
      await page.goto(url("/kanban/"));
      await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      const measured = await widths();
      near(measured.right, 350, `right panel at ${width}`);
      near(measured.main, measured.group - 350 - 6, `page at ${width}`);
    }

    // Where the group is narrow, the page's 40 % stops the handle before the right panel's 500 px.
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.evaluate((key) => localStorage.removeItem(key), "quorvel-dashboard-layout");
    await page.goto(url("/kanban/"));
    await page.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
    const handle = (await page.getByTestId("right-panel-handle").boundingBox())!;
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(handle.x - 300, handle.y + handle.height / 2, { steps: 8 });
    await page.mouse.up();
    const narrow = await widths();
    // The library's percentages are of the group's width less the 6 px handle.
    near(narrow.main, (narrow.group - 6) * 0.4, "page at its minimum");
    assert.ok(narrow.right < 500, `right panel ${narrow.right} px`);
    await context.close();
  });

  it("keeps the theme under quorvel-theme and applies it before the page's scripts run", async () => {
    const cases: [string, "light" | "dark", string | null, string][] = [
      ["no stored theme follows a light system", "light", null, "light"],
      ["no stored theme follows a dark system", "dark", null, "dark"],
      ["a stored dark theme", "light", "dark", "dark"],
      ["a stored light theme over a dark system", "dark", "light", "light"],
      ["a stored system theme", "dark", "system", "dark"],
    ];
    for (const [name, system, stored, expected] of cases) {
      const context = await browser.newContext({ colorScheme: system });
      if (stored) await context.addInitScript((value) => localStorage.setItem("quorvel-theme", value), stored);
      const page = await context.newPage();
      // Scripts of the page are not run: only the markup's inline theme script can set the class.
      await page.route("**/_next/static/**/*.js", (route) => route.abort());
      await page.goto(url("/login/"));
      const classes = await page.evaluate(() => document.documentElement.className);
      assert.ok(classes.split(/\s+/).includes(expected), `${name}: <html class="${classes}">`);
      await context.close();
    }
  });

  it("sends a signed-out visitor to /login with one Déconnecté toast", async () => {
    const context = await openContext(browser);
    const page = await context.newPage();
    await page.goto(url("/daily-planning/"));
    await page.waitForURL(url("/login/"));
    await page.getByText("Pour des raisons de sécurité vous avez été déconnecté").waitFor();
    await page.waitForTimeout(500);
    const texts = await toastTexts(page);
    assert.equal(texts.filter((t) => t.includes("Déconnecté")).length, 1, texts.join(" | "));
    await context.close();
  });
});

describe("desktop build: the frame in the shell's windows", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser({ splash: "real" }); });
  after(async () => { await browser.close(); });

  it("gives each window its role: the dashboard in main, only their own views in the two panels", async () => {
    const desktop = await openDesktop(browser, { labels: ["main", "quick-add", "focus-bar"] });
    try {
      const main = desktop.page("main");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      await main.getByTestId("kanban").waitFor();
      assert.equal((await main.getByTestId("top-drag-strip").boundingBox())?.height, 24);
      await screenshot(main, "frame-desktop");

      for (const label of ["quick-add", "focus-bar"] as const) {
        const page = desktop.page(label);
        await page.getByTestId("window-view").waitFor();
        assert.equal(await page.getByTestId("window-view").getAttribute("data-window"), label);
        // Neither the route's page nor anything of the dashboard, not even its splash.
        for (const part of ["route-region", "kanban", "sidebar", "splash-screen", "dashboard-frame"]) {
          assert.equal(await page.getByTestId(part).count(), 0, `${label} draws no ${part}`);
        }
      }
      // Only the dashboard registers the global shortcuts.
      assert.deepEqual(new Set(desktop.shell.callsOf("plugin:global-shortcut|register").map((c) => c.label)), new Set(["main"]));
    } finally {
      await desktop.shell.close();
    }
  });

  it("keeps the splash while the session loads and fades it as soon as the session has a user", async () => {
    let release!: () => void;
    const desktop = await openDesktop(browser, { keychainGate: new Promise<void>((resolve) => (release = resolve)) });
    try {
      const main = desktop.page("main");
      await main.getByTestId("splash-screen").waitFor();
      await main.waitForTimeout(SPLASH_AND_FADE_MS + 300);
      assert.equal(await main.getByTestId("splash-screen").getAttribute("data-state"), "shown", "still there past 2.5 s");
      const released = Date.now();
      release();
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      const elapsed = Date.now() - released;
      assert.ok(elapsed < 3000, `the frame came ${elapsed} ms after the session was ready`);
    } finally {
      release();
      await desktop.shell.close();
    }
  });

  it("starts a window drag only from marked elements, and a double click toggles the zoom", async () => {
    const desktop = await openDesktop(browser);
    try {
      const main = desktop.page("main");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      const drags = () => desktop.shell.callsOf("plugin:window|start_dragging").length;
      const zooms = () => desktop.shell.callsOf("plugin:window|internal_toggle_maximize").length;
      const pressAt = async (x: number, y: number, button: "left" | "right" = "left") => {
        await main.mouse.move(x, y);
        await main.mouse.down({ button });
        await main.mouse.up({ button });
        await main.waitForTimeout(150);
      };

      const content = (await main.getByTestId("content-area").boundingBox())!;
      const box = (await main.getByTestId("page-box").boundingBox())!;
      // The column's own space under its links drags; the links and the lists do not.
      const sidebar = (await main.getByTestId("sidebar").boundingBox())!;
      const navBottom = await main.getByRole("navigation", { name: "Main" }).evaluate((nav) => nav.getBoundingClientRect().bottom);
      const link = (await main.getByRole("link", { name: "Kanban" }).boundingBox())!;
      const cases: [string, number, number, "left" | "right", number][] = [
        ["the content area's bottom margin", box.x + box.width / 2, content.y + content.height - 3, "left", 1],
        ["the sidebar column", sidebar.x + sidebar.width / 2, navBottom + 20, "left", 1],
        ["a sidebar link", link.x + link.width / 2, link.y + link.height / 2, "left", 0],
        ["inside the page's box", box.x + box.width / 2, box.y + box.height / 2, "left", 0],
        ["the secondary button on the margin", box.x + box.width / 2, content.y + content.height - 3, "right", 0],
      ];
      for (const [name, x, y, button, expected] of cases) {
        const before = drags();
        await pressAt(x, y, button);
        assert.equal(drags() - before, expected, name);
        assert.equal(desktop.shell.callsOf("plugin:window|start_dragging").at(-1)?.args.label, "main");
      }

      const strip = (await main.getByTestId("top-drag-strip").boundingBox())!;
      const [dragsBefore, zoomsBefore] = [drags(), zooms()];
      await main.mouse.dblclick(strip.x + strip.width / 2, strip.y + strip.height / 2);
      await main.waitForTimeout(150);
      assert.equal(zooms() - zoomsBefore, 1, "a double click toggles the zoom once");
      assert.equal(drags() - dragsBefore, 1, "its first press started a drag");
    } finally {
      await desktop.shell.close();
    }
  });

  it("follows navigate-to without mounting the dashboard again", async () => {
    const desktop = await openDesktop(browser);
    try {
      const main = desktop.page("main");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      await desktop.shell.emit("navigate-to", "/settings");
      await main.waitForURL(url("/settings/"));
      await main.getByRole("heading", { name: "Settings", exact: true }).waitFor();
      assert.equal(await main.getByTestId("splash-screen").count(), 0, "the frame stayed");
      await main.goBack();
      await main.getByTestId("kanban").waitFor();
      // A path that would lead to another host is not followed.
      for (const path of ["//evil.example/kanban", "/\\evil.example", "https://evil.example/"]) await desktop.shell.emit("navigate-to", path);
      await main.waitForTimeout(300);
      assert.equal(main.url(), url("/kanban/"));
    } finally {
      await desktop.shell.close();
    }
  });

  it("main's dashboard refetches on another window's invalidate-queries and follows opened deep links; the panels do neither", async () => {
    const desktop = await openDesktop(browser, { labels: ["main", "quick-add"] });
    try {
      const main = desktop.page("main");
      const quickAdd = desktop.page("quick-add");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      await quickAdd.getByTestId("window-view").waitFor();
      const settingsReads = (page: Page) => {
        const seen: string[] = [];
        page.on("request", (request) => {
          if (request.method() === "GET" && new URL(request.url()).pathname === "/api/user/settings") seen.push(request.url());
        });
        return seen;
      };
      const [mainReads, quickAddReads] = [settingsReads(main), settingsReads(quickAdd)];

      // A write in the quick-add panel, announced the way the pages announce it, through the shell.
      const refetched = main.waitForRequest((request) => new URL(request.url()).pathname === "/api/user/settings", { timeout: 5_000 });
      await quickAdd.evaluate(() =>
        (window as unknown as { __TAURI__: { event: { emit(e: string, p: unknown): Promise<void> } } }).__TAURI__.event.emit(
          "invalidate-queries", { queryKeys: ["user-settings"] }),
      );
      await refetched;
      assert.equal(mainReads.length, 1, "main read its settings again");
      assert.deepEqual(quickAddReads, [], "nothing listens in the quick-add panel");

      // The system opens an address of the program's scheme.
      await desktop.shell.emit("deep-link://new-url", ["quorvel://settings?x=1#a"]);
      await main.waitForURL((address) => address.pathname === "/settings/" && address.search === "?x=1" && address.hash === "#a");
      await main.getByRole("heading", { name: "Settings", exact: true }).waitFor();
      assert.equal(new URL(quickAdd.url()).pathname, "/calendar/", "the panel stays where it is");
    } finally {
      await desktop.shell.close();
    }
  });

  it("registers the stored shortcut overrides system-wide and toggles the quick-add panel on a press", async () => {
    const desktop = await openDesktop(browser, {
      setup: async (context) => {
        await context.addInitScript(() =>
          localStorage.setItem("quorvel-keyboard-shortcuts", JSON.stringify({ "quick-add-task": { key: "j", cmdOrCtrl: true, alt: true } })),
        );
      },
    });
    try {
      const main = desktop.page("main");
      await main.getByTestId("dashboard-frame").waitFor({ timeout: 10_000 });
      const registrations = desktop.shell.callsOf("plugin:global-shortcut|register");
      assert.deepEqual(registrations.map((call) => call.args.shortcuts), [["CommandOrControl+Alt+J"], ["CommandOrControl+Shift+K"]]);

      const press = async (index: number, state: "Pressed" | "Released") => {
        const { shortcuts, handler } = registrations[index].args as { shortcuts: string[]; handler: string };
        await desktop.shell.emitTo("main", handler, { shortcut: shortcuts[0], id: index, state });
        await main.waitForTimeout(150);
      };
      await press(0, "Released");
      assert.equal(desktop.shell.callsOf("toggle_quick_add_window").length, 0, "a release does nothing");
      await press(0, "Pressed");
      await press(1, "Pressed");
      assert.deepEqual(desktop.shell.callsOf("toggle_quick_add_window").map((call) => call.args), [{}, { startFocus: true }]);

      // In the desktop build the page's own key handler leaves these two to the shell.
      await main.keyboard.press("Control+Alt+j");
      await main.waitForTimeout(150);
      assert.equal(desktop.shell.callsOf("toggle_quick_add_window").length, 2);
    } finally {
      await desktop.shell.close();
    }
  });
});
