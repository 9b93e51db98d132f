// The pages' side of the bridge in Chromium, through the simulated shell that
// injects the shell's own bridge script: event delivery between windows,
// cross-window invalidation of the query caches, platform facts, deep links and
// the plugin calls' failures.
import { after, afterEach, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, Page } from "playwright-core";
import { control, launchBrowser, openContext } from "./support/browser.ts";
import { HARNESS_PATH, loadHarness, serveHarness } from "./support/harness.ts";
import { SimulatedShell, type WindowLabel } from "./support/shell.ts";

type Received = Record<string, unknown[]>;

/** In each page: listen with the pages' own listener, recording payloads per event. */
async function record(page: Page, eventNames: string[]): Promise<void> {
  await page.evaluate(async (names) => {
    const received: Record<string, unknown[]> = ((window as unknown as { received: Received }).received = {});
    for (const name of names) {
      received[name] = [];
      await window.harness.events.listenEvent(name, (payload) => received[name].push(payload));
    }
  }, eventNames);
}

const received = (page: Page) => page.evaluate(() => (window as unknown as { received: Received }).received);

/** Waits until every window has seen (or has had the chance to see) the deliveries in flight. */
const settle = (shell: SimulatedShell) =>
  Promise.all(shell.labels.map((label) => shell.page(label).evaluate(() => new Promise((r) => setTimeout(r, 20)))));

describe("desktop build: the bridge between windows", () => {
  let browser: Browser;
  let shell: SimulatedShell;
  before(async () => {
    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness });
    for (const label of shell.labels) await loadHarness(shell.page(label));
  });
  after(async () => {
    await shell.close();
    await browser.close();
  });

  it("delivers a page's event to every window, the sender included, and emitTo to its target only", async () => {
    for (const label of shell.labels) await record(shell.page(label), ["focus-state", "task-created"]);
    await shell.page("quick-add").evaluate(() => window.harness.events.emit("focus-state", { taskId: "t1" }));
    await shell.page("main").evaluate(() => window.harness.bridge.emitTo("quick-add", "task-created", { success: true }));
    await settle(shell);
    for (const label of shell.labels) {
      assert.deepEqual(await received(shell.page(label)), {
        "focus-state": [{ taskId: "t1" }],
        "task-created": label === "quick-add" ? [{ success: true }] : [],
      }, label);
    }
  });

  it("tells each listener who sent the event: the emitting window as the shell stamps it, null for the shell", async () => {
    for (const label of shell.labels) {
      await shell.page(label).evaluate(async () => {
        const origins: unknown[] = ((window as unknown as { origins: unknown[] }).origins = []);
        await window.harness.events.listenEvent("focus-bar-action", (payload, origin) => origins.push([payload, origin]));
      });
    }
    // A page cannot name another sender: the argument is not the shell's stamp.
    await shell.page("quick-add").evaluate(() =>
      window.harness.bridge.invoke("plugin:event|emit", { event: "focus-bar-action", payload: "a", sender: "focus-bar" }),
    );
    await shell.page("focus-bar").evaluate(() => window.harness.bridge.emitTo("main", "focus-bar-action", "b"));
    await shell.emit("focus-bar-action", "c");
    await settle(shell);
    for (const label of shell.labels) {
      const origins = await shell.page(label).evaluate(() => (window as unknown as { origins: unknown[] }).origins);
      assert.deepEqual(origins, [
        ["a", { sender: "quick-add" }],
        ...(label === "main" ? [["b", { sender: "focus-bar" }]] : []),
        ["c", { sender: null }],
      ], label);
    }
  });

  it("the native side's sign-in events reach main only; its other events every window", async () => {
    const names = ["oauth-code-received", "oauth-error", "navigate-to", "focus-bar-hover"];
    for (const label of shell.labels) await record(shell.page(label), names);
    await shell.emit("oauth-code-received", { code: "c", state: "s" });
    await shell.emit("oauth-error", "Invalid OAuth callback");
    await shell.emit("navigate-to", "/calendar");
    await shell.emit("focus-bar-hover", true);
    await settle(shell);
    for (const label of shell.labels) {
      const main = label === "main";
      assert.deepEqual(await received(shell.page(label)), {
        "oauth-code-received": main ? [{ code: "c", state: "s" }] : [],
        "oauth-error": main ? ["Invalid OAuth callback"] : [],
        "navigate-to": ["/calendar"],
        "focus-bar-hover": [true],
      }, label);
    }
  });

  it("an event without payload arrives as null, and a stopped listener hears nothing more", async () => {
    const main = shell.page("main");
    const heard = await main.evaluate(async () => {
      const seen: unknown[] = [];
      const stop = await window.harness.events.listenEvent("auth-token-refreshed", (p) => seen.push(p));
      await window.harness.events.emitTokenRefreshed();
      await new Promise((r) => setTimeout(r, 20));
      stop();
      await window.harness.events.emitTokenRefreshed();
      await new Promise((r) => setTimeout(r, 20));
      return seen;
    });
    assert.deepEqual(heard, [null]);
  });

  it("commands: the shell's answer, its rejection, and a missing command or plugin", async () => {
    shell.handle("get_auth_token", () => "token-1");
    shell.handle("plugin:global-shortcut|is_registered", (args) => args.shortcut === "CommandOrControl+K");
    shell.handle("set_auth_token", () => {
      throw new Error("Failed to store token: locked");
    });
    const results = await shell.page("focus-bar").evaluate(async () => {
      const { bridge } = window.harness;
      const settle = (p: Promise<unknown>) => p.then((value) => ({ value }), (error) => ({ error: String(error) }));
      return {
        answer: await settle(bridge.invoke("get_auth_token")),
        rejected: await settle(bridge.invoke("set_auth_token", { token: "x" })),
        missing: await settle(bridge.invoke("no_such_command")),
        missingPlugin: await settle(bridge.openUrl("https://example.com/")),
        registered: await settle(bridge.isGlobalShortcutRegistered("CommandOrControl+K")),
        label: bridge.getWindowLabel(),
      };
    });
    assert.deepEqual(results, {
      answer: { value: "token-1" },
      rejected: { error: "Failed to store token: locked" },
      missing: { error: "Command no_such_command not found" },
      missingPlugin: { error: "Command open not found" },
      registered: { value: true },
      label: "focus-bar",
    });
    assert.deepEqual(shell.callsOf("plugin:shell|open").map((c) => [c.label, c.args]), [["focus-bar", { path: "https://example.com/" }]]);
  });

  it("a failed send or listen is logged with [tauri-events] and the page carries on", async () => {
    const page = shell.page("quick-add");
    const logged: string[] = [];
    const onConsole = (message: { type(): string; text(): string }) => {
      if (message.type() === "error") logged.push(message.text());
    };
    page.on("console", onConsole);
    const outcome = await page.evaluate(async () => {
      const handlers = (window as unknown as { webkit: { messageHandlers: { ipc?: unknown } } }).webkit.messageHandlers;
      const ipc = handlers.ipc;
      // The shell's channel gone: the bridge itself rejects the send.
      delete handlers.ipc;
      const emitted = await window.harness.events.emit("focus-state", null).then(() => "resolved");
      handlers.ipc = ipc;

      const events = (window as unknown as { __TAURI__: { event: { listen: unknown } } }).__TAURI__.event;
      const listen = events.listen;
      events.listen = () => Promise.reject(new Error("listener table full"));
      const stop = await window.harness.events.listenEvent("focus-state", () => {});
      events.listen = listen;
      stop();
      return { emitted, stopIsFunction: typeof stop === "function" };
    });
    page.off("console", onConsole);
    assert.deepEqual(outcome, { emitted: "resolved", stopIsFunction: true });
    assert.ok(logged.some((line) => line.startsWith("[tauri-events] Failed to emit focus-state:")), logged.join("\n"));
    assert.ok(logged.some((line) => line.startsWith("[tauri-events] Failed to listen to focus-state:")), logged.join("\n"));
  });

  it("deep links: main routes each opened URL in order and skips the ones it cannot or must not use", async () => {
    const main = shell.page("main");
    await main.evaluate(async () => {
      const w = window as unknown as { routes: string[]; stopDeepLinks: () => void };
      w.routes = [];
      w.stopDeepLinks = await window.harness.platform.listenForDeepLinks((route) => w.routes.push(route));
    });
    await shell.emit("deep-link://new-url", ["::not-a-url", "quorvel://settings/tags?x=1#a", "quorvel:///\\evil.example", "quorvel:///kanban/"]);
    await settle(shell);
    await main.evaluate(() => (window as unknown as { stopDeepLinks: () => void }).stopDeepLinks());
    await shell.emit("deep-link://new-url", ["quorvel://backlog"]);
    await settle(shell);
    assert.deepEqual(await main.evaluate(() => (window as unknown as { routes: string[] }).routes), ["/settings/tags?x=1#a", "/kanban"]);
  });
});

describe("desktop build: cross-window invalidation of the query caches", () => {
  let browser: Browser;
  let shell: SimulatedShell;
  before(async () => {
    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: ["main", "quick-add"] });
    const { token } = await control<{ token: string }>("token", {});
    for (const label of shell.labels) {
      const page = shell.page(label);
      await loadHarness(page);
      // Each window: its own cache with two queries read from the service; the
      // tasks query is on screen (observed), the tags query is not.
      await page.evaluate(async (token) => {
        const { api, query, reactQuery } = window.harness;
        api.ApiClient.setAuthToken(token);
        const client = query.getQueryClient();
        const fetches: Record<string, number> = { tasks: 0, tags: 0 };
        (window as unknown as { fetches: typeof fetches }).fetches = fetches;
        const queryFn = (name: string) => () => {
          fetches[name] += 1;
          return api.ApiClient.get(`/api/${name}`);
        };
        await client.fetchQuery({ queryKey: ["tags", "list"], queryFn: queryFn("tags") });
        const observer = new reactQuery.QueryObserver(client, { queryKey: ["tasks", "list"], queryFn: queryFn("tasks") });
        await new Promise<void>((resolve) => {
          const stop = observer.subscribe((result) => {
            if (result.isSuccess) resolve();
            if (result.isError) { stop(); resolve(); }
          });
        });
      }, token);
    }
  });
  after(async () => {
    await shell.close();
    await browser.close();
  });

  it("a write in quick-add invalidates main's matching queries only, and main alone listens", async () => {
    const main = shell.page("main");
    await main.evaluate(() => {
      (window as unknown as { stop: Promise<() => void> }).stop = window.harness.query.listenForInvalidations();
      return (window as unknown as { stop: Promise<() => void> }).stop.then(() => undefined);
    });
    await shell.page("quick-add").evaluate(() => window.harness.events.invalidateOtherWindows(["tasks", "focus-sessions"]));
    await settle(shell);

    const state = (page: Page) =>
      page.evaluate(() => {
        const cache = window.harness.query.getQueryClient().getQueryCache();
        const tasks = cache.find({ queryKey: ["tasks", "list"] })!.state;
        const tags = cache.find({ queryKey: ["tags", "list"] })!.state;
        return {
          tasks: { status: tasks.status, invalidated: tasks.isInvalidated },
          tags: { status: tags.status, invalidated: tags.isInvalidated },
          fetches: (window as unknown as { fetches: Record<string, number> }).fetches,
        };
      });
    // main: the observed tasks query refetched (and so is fresh again), the unobserved tags query untouched.
    // The counter moves when the refetch starts; its answer lands a moment later.
    await main.waitForFunction(() => {
      const tasks = window.harness.query.getQueryClient().getQueryCache().find({ queryKey: ["tasks", "list"] });
      return (window as unknown as { fetches: Record<string, number> }).fetches.tasks === 2 && tasks?.state.fetchStatus === "idle";
    });
    assert.deepEqual(await state(main), {
      tasks: { status: "success", invalidated: false },
      tags: { status: "success", invalidated: false },
      fetches: { tasks: 2, tags: 1 },
    });
    assert.deepEqual(await state(shell.page("quick-add")), {
      tasks: { status: "success", invalidated: false },
      tags: { status: "success", invalidated: false },
      fetches: { tasks: 1, tags: 1 },
    });

    // The same event naming the tags collection marks main's unobserved tags query stale without fetching it.
    await shell.page("quick-add").evaluate(() => window.harness.events.invalidateOtherWindows(["tags"]));
    await settle(shell);
    assert.deepEqual((await state(main)).tags, { status: "success", invalidated: true });
    assert.deepEqual((await state(main)).fetches, { tasks: 2, tags: 1 });
  });
});

describe("platform facts", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });
  let shell: SimulatedShell | null = null;
  afterEach(async () => { await shell?.close(); shell = null; });

  for (const label of ["main", "quick-add"] as WindowLabel[]) {
    it(`desktop build, window ${label}: ready before the label is known, then the label`, async () => {
      shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness, labels: [label] });
      const page = shell.page(label);
      await loadHarness(page);
      await page.evaluate(() => window.harness.mountPlatform());
      await page.waitForFunction(() => window.harness.platformHistory.at(-1)?.windowLabel !== null);
      const history = await page.evaluate(() => window.harness.platformHistory);
      const first = { isTauri: false, isWeb: true, isReady: false, isQuickAddWindow: false, windowLabel: null };
      const ready = { isTauri: true, isWeb: false, isReady: true, isQuickAddWindow: false, windowLabel: null };
      const labelled = { ...ready, windowLabel: label, isQuickAddWindow: label === "quick-add" };
      assert.deepEqual(history[0], first);
      assert.deepEqual(history.slice(1).filter((facts, i, all) => JSON.stringify(facts) !== JSON.stringify(all[i - 1])), [ready, labelled]);
      assert.equal(await page.evaluate(() => document.body.className), "platform-tauri platform-ready");
    });
  }

  it("web build: web, labelled main, body marked platform-web", async () => {
    const context = await openContext(browser);
    await serveHarness(context);
    const page = await context.newPage();
    await page.goto(new URL(HARNESS_PATH, process.env.E2E_SERVICE_URL).toString());
    await loadHarness(page);
    await page.evaluate(() => {
      document.body.classList.add("platform-tauri");
      window.harness.mountPlatform();
    });
    await page.waitForFunction(() => window.harness.platformHistory.at(-1)?.isReady);
    assert.deepEqual(await page.evaluate(() => window.harness.platformHistory.at(-1)), {
      isTauri: false, isWeb: true, isReady: true, isQuickAddWindow: false, windowLabel: "main",
    });
    assert.equal(await page.evaluate(() => document.body.className), "platform-web platform-ready");
    // Nothing reaches a shell: the calls return their neutral values.
    assert.deepEqual(await page.evaluate(async () => {
      const { bridge, events } = window.harness;
      const stop = await events.listenEvent("focus-state", () => {});
      return {
        invoke: await bridge.invoke("get_auth_token"),
        emit: await events.emit("focus-state", 1),
        stop: typeof stop,
        label: bridge.getWindowLabel(),
        update: await bridge.checkUpdate(),
      };
    }), { invoke: undefined, emit: undefined, stop: "function", label: null, update: null });
    await context.close();
  });
});
