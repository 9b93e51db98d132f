// The session in Chromium: the desktop build's keychain session across the
// three windows of the simulated shell (e-mail and browser sign-in, start-up
// check, refresh, sign-out) and the web build's cookie session, against the
// real dev-service. Every console line of the desktop runs is kept and
// scanned for the whole tokens, codes, verifiers and addresses they handled.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import type { Browser, BrowserContext, ConsoleMessage, Page } from "playwright-core";
import { control, launchBrowser, openContext, serviceUrl } from "./support/browser.ts";
import { bundle, type BundleOptions } from "./support/bundle.ts";
import { HARNESS_PATH, serveHarness } from "./support/harness.ts";
import { type Caller, DEFAULT_DESKTOP_SERVICE, SimulatedShell, type WindowLabel } from "./support/shell.ts";

const CLIENT_ID = "quorvel-e2e.apps.googleusercontent.com";
const DESKTOP_ENV: BundleOptions["env"] = { GOOGLE_CLIENT_ID_DESKTOP: ` ${CLIENT_ID} `, NEXT_PUBLIC_TAURI_AUTH_DEBUG: "1" };
const PASSWORD = "Session-pass-1!";

type Snapshot = { status: string; session: { user: { id: string; email: string; name: string | null; image: string | null } } | null };
type StoredItem = { token: string; expires_at: number | null } | null;

/** Everything the pages logged, and every secret they handled, across the desktop runs. */
const logged: string[] = [];
const secrets = new Set<string>();

let unique = 0;
const uniqueEmail = (tag: string) => `${tag}-${Date.now().toString(36)}-${++unique}@session.test`;

async function json<T>(res: Response): Promise<T> {
  if (!res.ok) throw new Error(`${res.url}: ${res.status} ${await res.text()}`);
  return (await res.json()) as T;
}

const servicePost = (path: string, body: unknown) =>
  fetch(`${serviceUrl()}${path}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body) });

/** A confirmed account of its own for each test, so that parallel spec files never share one. */
async function verifiedUser(name: string): Promise<{ email: string; id: string }> {
  const email = uniqueEmail("user");
  const { user } = await json<{ user: { id: string } }>(await servicePost("/api/auth/tauri/signup", { email, password: PASSWORD, name }));
  const codes = await json<Record<string, { code: string } | null>>(
    await fetch(`${serviceUrl()}/__test/auth-codes?email=${encodeURIComponent(email)}`));
  await json(await servicePost("/api/auth/verify-email", { email, code: codes["verify-email"]!.code }));
  return { email, id: user.id };
}

async function mintToken(userId: string, lifetimeSeconds: number): Promise<{ token: string; expiresAt: number }> {
  const minted = await control<{ token: string; expiresAt: number }>("token", { userId, lifetimeSeconds });
  secrets.add(minted.token);
  return minted;
}

function claims(token: string): Record<string, unknown> {
  return JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString("utf8"));
}

async function record(message: ConsoleMessage): Promise<string> {
  const parts = [message.text()];
  for (const arg of message.args()) {
    try {
      parts.push(JSON.stringify(await arg.jsonValue()));
    } catch {
      // not serialisable: the text above has its preview
    }
  }
  return parts.join(" ");
}

/** Waits in the test for a condition that the test itself observes. */
async function eventually(condition: () => boolean, what: string) {
  for (let i = 0; i < 300 && !condition(); i++) await new Promise((r) => setTimeout(r, 50));
  if (!condition()) throw new Error(`timed out waiting for ${what}`);
}

async function until(page: Page, predicate: string, what: string) {
  try {
    await page.waitForFunction(predicate, undefined, { timeout: 15_000 });
  } catch {
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(await snapshot(page))}`);
  }
}

const snapshot = (page: Page): Promise<Snapshot> => page.evaluate(() => window.sessionHarness.snapshot());
const statusIs = (page: Page, status: string) =>
  until(page, `window.sessionHarness && window.sessionHarness.state.current && window.sessionHarness.snapshot().status === ${JSON.stringify(status)}`, status);
const toasts = (page: Page): Promise<string[]> => page.evaluate(() => window.sessionHarness.state.toasts);
const pause = (page: Page, ms: number) => page.evaluate((t) => new Promise((r) => setTimeout(r, t)), ms);

interface Desktop {
  shell: SimulatedShell;
  keychain: { item: StoredItem };
  page(label: WindowLabel): Page;
  opened: string[];
  lines: string[];
  close(): Promise<void>;
}

interface DesktopOptions {
  item?: StoredItem;
  labels?: readonly WindowLabel[];
  env?: BundleOptions["env"];
  path?: string;
  routes?: (context: BrowserContext) => Promise<unknown>;
  /** Answers the windows' keychain reads in place of the plain read of `keychain.item`. */
  readKeychain?: (caller: Caller, keychain: { item: StoredItem }) => unknown;
}

/** The three windows of the shell, each running the session provider; the test plays the keychain. */
async function openDesktop(browser: Browser, options: DesktopOptions = {}): Promise<Desktop> {
  const keychain = { item: options.item ?? null };
  const lines: string[] = [];
  const opened: string[] = [];
  const shell = await SimulatedShell.open(browser, {
    labels: options.labels,
    path: HARNESS_PATH,
    setup: async (context) => {
      await serveHarness(context);
      // The consent page is never reached: the test plays Google through the dev-service.
      await context.route("https://accounts.google.com/**", (route) => route.abort("blockedbyclient"));
      await options.routes?.(context);
    },
  });
  shell.handle("get_auth_token", (_args, caller) => (options.readKeychain ? options.readKeychain(caller, keychain) : keychain.item));
  shell.handle("set_auth_token", (args) => {
    secrets.add(String(args.token));
    keychain.item = { token: String(args.token), expires_at: typeof args.expiresAt === "number" ? args.expiresAt : null };
    return null;
  });
  shell.handle("clear_auth_token", () => {
    keychain.item = null;
    return null;
  });
  let port = 50_000;
  shell.handle("start_oauth_listener", () => `http://127.0.0.1:${++port}/callback`);
  shell.handle("plugin:shell|open", (args) => {
    opened.push(String(args.path));
    secrets.add(String(args.path));
    return null;
  });
  shell.handle("plugin:updater|check", () => null);
  shell.handle("hide_focus_bar", () => null);

  const script = await bundle("e2e/fixtures/session-harness.tsx", { env: options.env ?? DESKTOP_ENV });
  for (const label of shell.labels) {
    const page = shell.page(label);
    page.on("console", (message) => void record(message).then((line) => {
      lines.push(line);
      logged.push(line);
    }));
    // next-auth reads process.env, which Next's own bundles provide.
    await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
    await page.addScriptTag({ content: script });
  }
  for (const label of shell.labels) await shell.page(label).evaluate((p) => window.sessionHarness.mount(p), options.path ?? "/login");
  return { shell, keychain, page: (label) => shell.page(label), opened, lines, close: () => shell.close() };
}

/** Requests the dev-service saw whose body or bearer header holds the text. */
async function requestsWith(text: string, path: string) {
  const log = await control<{ path: string; body: string; headers: Record<string, string>; status: number }[]>("requests");
  return log.filter((entry) => entry.path === path && (entry.body.includes(text) || (entry.headers.authorization ?? "").includes(text)));
}

describe("desktop build: the session across the shell's windows", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("signs up, refuses the unconfirmed address, then signs in by e-mail; every window follows, and sign-out clears them all", async () => {
    const desktop = await openDesktop(browser);
    try {
      const main = desktop.page("main");
      for (const label of desktop.shell.labels) await statusIs(desktop.page(label), "unauthenticated");
      // Every window's session started, and only main asked the updater, once, at mount: the hidden
      // windows neither start an update nor take the one update of the process from main.
      assert.deepEqual(desktop.shell.callsOf("plugin:updater|check").map((c) => c.label), ["main"]);

      const email = uniqueEmail("signup");
      const name = "Zoë Ångström-Łukasz";
      assert.deepEqual(await main.evaluate(([e, p, n]) => window.sessionHarness.signup(e, p, n), [email, PASSWORD, name]), { success: true });
      const again = await main.evaluate(([e, p, n]) => window.sessionHarness.signup(e, p, n), [email.toUpperCase(), PASSWORD, name]);
      assert.equal(again.success, false);
      assert.equal((again as { code?: string }).code, "EMAIL_EXISTS");
      assert.equal((await snapshot(main)).status, "unauthenticated", "sign-up leaves the status alone");

      const refused = await main.evaluate(([e, p]) => window.sessionHarness.loginWithCredentials(e, p), [email, PASSWORD]);
      assert.equal(refused.success, false);
      assert.equal((refused as { code?: string }).code, "EMAIL_NOT_VERIFIED");
      const wrong = await main.evaluate(([e]) => window.sessionHarness.loginWithCredentials(e, "Wrong-pass-1!"), [email]);
      assert.deepEqual(wrong, { success: false, error: "Invalid email or password", code: "INVALID_CREDENTIALS" });
      assert.equal(desktop.shell.callsOf("set_auth_token").length, 0);

      const codes = await json<Record<string, { code: string } | null>>(
        await fetch(`${serviceUrl()}/__test/auth-codes?email=${encodeURIComponent(email)}`));
      await json(await servicePost("/api/auth/verify-email", { email, code: codes["verify-email"]!.code }));

      assert.deepEqual(await main.evaluate(([e, p]) => window.sessionHarness.loginWithCredentials(e, p), [email, PASSWORD]), { success: true });
      const stores = desktop.shell.callsOf("set_auth_token");
      assert.equal(stores.length, 1);
      assert.equal(stores[0].label, "main");
      const token = String(stores[0].args.token);
      assert.equal(stores[0].args.expiresAt, claims(token).exp);
      assert.equal(await main.evaluate(() => window.sessionHarness.heldToken()), token);
      await until(main, `window.sessionHarness.state.toasts.includes("Connexion réussie !")`, "the toast");
      assert.ok((await main.evaluate(() => window.sessionHarness.state.navigations)).includes("push /"));

      // The other windows read the new token at once, not at the next restart.
      for (const label of ["quick-add", "focus-bar"] as const) {
        const page = desktop.page(label);
        await statusIs(page, "authenticated");
        assert.equal((await snapshot(page)).session?.user.name, name);
        assert.equal(await page.evaluate(() => window.sessionHarness.heldToken()), token);
      }
      assert.equal(await desktop.page("quick-add").evaluate(() => window.sessionHarness.apiGet("/api/tags")), 200);
      assert.deepEqual(desktop.shell.callsOf("set_auth_token").map((c) => c.label), ["main"], "only main stores tokens");

      await main.evaluate(() => window.sessionHarness.logout());
      assert.equal(desktop.keychain.item, null);
      assert.ok(desktop.shell.callsOf("hide_focus_bar").length === 1);
      const focusStates = desktop.shell.calls.filter((c) => c.cmd === "plugin:event|emit" && c.args.event === "focus-state");
      assert.deepEqual(focusStates.map((c) => c.args.payload), [null]);
      await until(main, `window.sessionHarness.state.toasts.includes("Logged out successfully")`, "the toast");
      for (const label of desktop.shell.labels) {
        const page = desktop.page(label);
        await statusIs(page, "unauthenticated");
        assert.equal(await page.evaluate(() => window.sessionHarness.heldToken()), null, `${label} drops the token`);
      }
      assert.equal(await desktop.page("quick-add").evaluate(() => window.sessionHarness.apiGet("/api/tags")), 401);
    } finally {
      await desktop.close();
    }
  });

  it("signs in through the browser: state, PKCE and the loopback redirect, once per code, UTF-8 names kept after a restart", async () => {
    // The first exchange waits until the test lets it through; every exchange the page sends is counted.
    const exchanges: string[] = [];
    let letExchangeThrough!: () => void;
    const exchangeHeld = new Promise<void>((resolve) => (letExchangeThrough = resolve));
    const desktop = await openDesktop(browser, {
      routes: (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/auth/tauri/token`, async (route) => {
        exchanges.push(route.request().postData() ?? "");
        await exchangeHeld;
        return route.fallback();
      }),
    });
    try {
      const main = desktop.page("main");
      await statusIs(main, "unauthenticated");
      await main.evaluate(() => window.sessionHarness.login());
      assert.equal(desktop.shell.callsOf("start_oauth_listener").length, 1);
      assert.equal(desktop.opened.length, 1);
      await until(main, `window.sessionHarness.state.toasts.includes("Opening browser for login...")`, "the toast");

      const address = new URL(desktop.opened[0]);
      assert.equal(`${address.origin}${address.pathname}`, "https://accounts.google.com/o/oauth2/v2/auth");
      assert.deepEqual([...address.searchParams.keys()], ["client_id", "redirect_uri", "response_type", "scope", "access_type",
        "prompt", "state", "code_challenge", "code_challenge_method"]);
      assert.equal(address.searchParams.get("client_id"), CLIENT_ID, "the client id is trimmed");
      assert.equal(address.searchParams.get("redirect_uri"), "http://127.0.0.1:50001/callback");
      const state = address.searchParams.get("state")!;
      const challenge = address.searchParams.get("code_challenge")!;
      secrets.add(state);
      secrets.add(challenge);
      assert.match(challenge, /^[A-Za-z0-9_-]{43}$/);
      assert.ok(desktop.lines.some((line) => line.startsWith("[tauri-auth] oauth start") && line.includes(state.slice(0, 8))
        && line.includes(challenge.slice(0, 8)) && line.includes("43")), "the start line shows 8-character heads");

      const email = uniqueEmail("google");
      const name = "Chloé Ñúñez 渡辺";
      const { code } = await control<{ code: string }>("oauth/authorize", { authorizationUrl: address.toString(), email, name });
      secrets.add(code);
      await desktop.shell.emit("oauth-code-received", { code, state });
      await eventually(() => exchanges.length === 1, "the exchange");
      // Another code while the first exchange runs is not exchanged.
      const { code: second } = await control<{ code: string }>("oauth/authorize", { authorizationUrl: address.toString(), email, name });
      secrets.add(second);
      await desktop.shell.emit("oauth-code-received", { code: second, state });
      await pause(main, 200);
      letExchangeThrough();
      await statusIs(main, "authenticated");
      assert.equal(exchanges.length, 1, "one exchange");
      assert.ok(exchanges[0].includes(code));
      await until(main, `window.sessionHarness.state.toasts.includes("Successfully logged in!")`, "the toast");
      assert.equal((await snapshot(main)).session?.user.name, name);
      const [exchange] = await requestsWith(code, "/api/auth/tauri/token");
      const sent = JSON.parse(exchange.body) as Record<string, string>;
      secrets.add(sent.code_verifier);
      assert.deepEqual(Object.keys(sent), ["code", "redirect_uri", "code_verifier", "state"]);
      assert.equal(sent.redirect_uri, "http://127.0.0.1:50001/callback");
      assert.match(sent.code_verifier, /^[A-Za-z0-9_-]{43}$/);
      for (const label of ["quick-add", "focus-bar"] as const) await statusIs(desktop.page(label), "authenticated");

      // The receiver may deliver twice; the same code is never exchanged again.
      await desktop.shell.emit("oauth-code-received", { code, state });
      await pause(main, 200);
      assert.equal((await requestsWith(code, "/api/auth/tauri/token")).length, 1);
      assert.ok(desktop.lines.some((line) => line.includes("duplicate oauth code ignored") && line.includes(code.slice(0, 8))));

      // A restart reads the keychain again; the name comes out of the token as UTF-8.
      for (const label of desktop.shell.labels) {
        const page = desktop.page(label);
        await page.reload();
        await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
        await page.addScriptTag({ content: await bundle("e2e/fixtures/session-harness.tsx", { env: DESKTOP_ENV }) });
        await page.evaluate(() => window.sessionHarness.mount("/kanban"));
        await statusIs(page, "authenticated");
        const held = (await snapshot(page)).session?.user;
        assert.deepEqual([held?.email, held?.name, held?.image], [email, name, null], label);
      }
    } finally {
      await desktop.close();
    }
  });

  it("refuses a redirect whose state is not the one it obtained, and shows the shell's sign-in errors", async () => {
    const desktop = await openDesktop(browser, { labels: ["main", "quick-add"] });
    try {
      const main = desktop.page("main");
      await statusIs(main, "unauthenticated");
      await main.evaluate(() => window.sessionHarness.login());
      const address = new URL(desktop.opened[0]);
      const state = address.searchParams.get("state")!;
      secrets.add(state);
      const email = uniqueEmail("mismatch");
      const { code } = await control<{ code: string }>("oauth/authorize", { authorizationUrl: address.toString(), email });
      secrets.add(code);

      // In quick-add nothing listens for the sign-in events.
      await desktop.shell.emitTo("quick-add", "oauth-code-received", { code, state });
      await pause(main, 200);
      assert.equal((await requestsWith(code, "/api/auth/tauri/token")).length, 0);

      // Even a state the service did issue is refused when it is not this sign-in's.
      const other = (await json<{ state: string }>(await servicePost("/api/auth/tauri/state", {}))).state;
      await desktop.shell.emit("oauth-code-received", { code, state: other });
      await until(main, `window.sessionHarness.state.toasts.some((t) => t.startsWith("Failed to log in: OAuth state mismatch"))`, "the refusal");
      assert.equal((await snapshot(main)).status, "unauthenticated");
      assert.equal((await requestsWith(code, "/api/auth/tauri/token")).length, 0, "nothing is sent to the service");
      assert.ok(desktop.lines.some((line) => line.startsWith("[tauri-auth] OAuth exchange error:")));

      // A redirect that carries no state goes on with the one this sign-in obtained; the service judges it.
      await main.evaluate(() => window.sessionHarness.login());
      const second = new URL(desktop.opened[1]);
      const secondState = second.searchParams.get("state")!;
      secrets.add(secondState);
      const { code: secondCode } = await control<{ code: string }>("oauth/authorize", { authorizationUrl: second.toString(), email });
      secrets.add(secondCode);
      await desktop.shell.emit("oauth-code-received", { code: secondCode, state: null });
      await statusIs(main, "authenticated");
      const [exchange] = await requestsWith(secondCode, "/api/auth/tauri/token");
      assert.equal(JSON.parse(exchange.body).state, secondState);
      assert.equal(exchange.status, 200);
      await main.evaluate(() => window.sessionHarness.logout());
      await statusIs(main, "unauthenticated");

      await desktop.shell.emit("oauth-error", "access_denied");
      await until(main, `window.sessionHarness.state.toasts.includes("Authentication error: access_denied")`, "the error toast");
      assert.ok(desktop.lines.some((line) => line.startsWith("[tauri-auth] OAuth error:") && line.includes("access_denied")));
      assert.equal(desktop.keychain.item, null);
    } finally {
      await desktop.close();
    }
  });

  it("opens the address in a web-view window when the browser cannot be opened, and says what is missing without a client id", async () => {
    const desktop = await openDesktop(browser, { labels: ["main"] });
    try {
      const main = desktop.page("main");
      await statusIs(main, "unauthenticated");
      desktop.shell.handle("plugin:shell|open", (args) => {
        secrets.add(String(args.path));
        throw new Error(`no browser for ${String(args.path)}`);
      });
      const popup = desktop.shell.context.waitForEvent("request", (request) => request.url().startsWith("https://accounts.google.com/"));
      await main.evaluate(() => window.sessionHarness.login());
      const request = await popup;
      assert.match(request.url(), /^https:\/\/accounts\.google\.com\/o\/oauth2\/v2\/auth\?client_id=/);
      assert.ok(request.isNavigationRequest(), "a window navigates there");
      assert.ok(main.url().endsWith(HARNESS_PATH), "and it is not the main window");
      await until(main, `window.sessionHarness.state.toasts.includes("Opening browser for login...")`, "the toast");
      const failure = desktop.lines.find((line) => line.startsWith("[tauri-auth] Failed to open OAuth URL:"));
      assert.ok(failure, "the failure is logged");
      assert.ok(!failure.includes("client_id="), "without the address it quoted");
    } finally {
      await desktop.close();
    }

    const unconfigured = await openDesktop(browser, { labels: ["main"], env: { GOOGLE_CLIENT_ID_DESKTOP: "   " } });
    try {
      const main = unconfigured.page("main");
      await statusIs(main, "unauthenticated");
      await main.evaluate(() => window.sessionHarness.login());
      await until(main, `window.sessionHarness.state.toasts.includes("Failed to start login: Missing GOOGLE_CLIENT_ID_DESKTOP configuration - see README.md")`, "the toast");
      assert.equal(unconfigured.shell.callsOf("start_oauth_listener").length, 0);
    } finally {
      await unconfigured.close();
    }
  });

  it("checks the stored token at start: only a 401 discards it, an expired one is cleared unasked", async () => {
    const user = await verifiedUser("Start Up");
    const good = await mintToken(user.id, 30 * 86400);
    const expired = await mintToken(user.id, -60);
    const foreign = `${good.token.split(".").slice(0, 2).join(".")}.${"A".repeat(43)}`;
    secrets.add(foreign);
    const cases: { name: string; item: StoredItem; status: string; cleared: boolean; routes?: DesktopOptions["routes"]; checked: boolean }[] = [
      { name: "valid, expiry only in the token", item: { token: good.token, expires_at: null }, status: "authenticated", cleared: false, checked: true },
      { name: "refused by the service", item: { token: foreign, expires_at: good.expiresAt }, status: "unauthenticated", cleared: true, checked: true },
      { name: "expired", item: { token: expired.token, expires_at: expired.expiresAt }, status: "unauthenticated", cleared: true, checked: false },
      { name: "no expiry anywhere", item: { token: `h.${Buffer.from('{"sub":"u","email":"a@b.c"}').toString("base64url")}.s`, expires_at: 0 },
        status: "unauthenticated", cleared: false, checked: false },
      {
        name: "service answers 500", item: { token: good.token, expires_at: good.expiresAt }, status: "authenticated", cleared: false, checked: true,
        routes: (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/user/settings`, (route) => route.fulfill({ status: 500, body: "down" })),
      },
      {
        name: "service unreachable", item: { token: good.token, expires_at: good.expiresAt }, status: "authenticated", cleared: false, checked: true,
        routes: (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/user/settings`, (route) => route.abort("connectionrefused")),
      },
    ];
    for (const c of cases) {
      const checks: string[] = [];
      const desktop = await openDesktop(browser, {
        labels: ["main"], item: c.item, path: "/kanban",
        routes: async (context) => {
          await c.routes?.(context);
          // Registered last, so it sees the check first and hands it on.
          await context.route(`${DEFAULT_DESKTOP_SERVICE}/api/user/settings`, (route) => {
            checks.push(route.request().headers().authorization ?? "");
            return route.fallback();
          });
        },
      });
      try {
        const main = desktop.page("main");
        await statusIs(main, c.status);
        assert.equal(desktop.shell.callsOf("clear_auth_token").length > 0, c.cleared, c.name);
        assert.equal(checks.length > 0, c.checked, c.name);
        for (const header of checks) assert.equal(header, `Bearer ${c.item!.token}`, c.name);
      } finally {
        await desktop.close();
      }
    }
  });

  it("refreshes a token that expires within 6 days; the other windows take it over; 403 signs out, 500 keeps the session", async () => {
    const user = await verifiedUser("Refresh Me");
    const soon = await mintToken(user.id, 86400);
    const desktop = await openDesktop(browser, { item: { token: soon.token, expires_at: soon.expiresAt }, path: "/kanban" });
    try {
      const main = desktop.page("main");
      await until(main, `window.sessionHarness.heldToken() !== ${JSON.stringify(soon.token)} && window.sessionHarness.heldToken() !== null`, "the refreshed token");
      const fresh = desktop.keychain.item!;
      assert.ok(fresh.expires_at! > soon.expiresAt + 6 * 86400);
      for (const label of ["quick-add", "focus-bar"] as const) {
        await until(desktop.page(label), `window.sessionHarness.heldToken() === ${JSON.stringify(fresh.token)}`, `${label} picks up the token`);
        assert.equal((await snapshot(desktop.page(label))).status, "authenticated");
      }
      const refreshes = await requestsWith(soon.token, "/api/auth/tauri/refresh");
      assert.equal(refreshes.length, 1, "one refresh, from main alone");
      // Console lines reach the test after the page has moved on: wait for the line rather than read it once.
      await eventually(() => desktop.lines.some((line) => line.includes("picked up refreshed token") && line.includes("focus-bar")),
        "the focus bar's pick-up line");
      assert.equal(desktop.shell.callsOf("start_oauth_listener").length, 0);
    } finally {
      await desktop.close();
    }

    for (const [status, outcome] of [[403, "unauthenticated"], [500, "authenticated"]] as const) {
      const stale = await mintToken(user.id, 3600);
      const answered: number[] = [];
      const run = await openDesktop(browser, {
        item: { token: stale.token, expires_at: stale.expiresAt }, labels: ["main", "quick-add"], path: "/kanban",
        routes: (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/auth/tauri/refresh`, (route) => {
          answered.push(status);
          return route.fulfill({ status, contentType: "application/json", body: JSON.stringify({ error: "no" }) });
        }),
      });
      try {
        const main = run.page("main");
        await eventually(() => answered.length > 0, "the refresh");
        await pause(main, 300);
        assert.deepEqual(answered, [status]);
        await statusIs(main, outcome);
        await statusIs(run.page("quick-add"), outcome);
        assert.equal(run.keychain.item === null, outcome === "unauthenticated", `${status} and the keychain`);
        assert.equal(run.shell.callsOf("set_auth_token").length, 0);
      } finally {
        await run.close();
      }
    }
  });

  it("a window still starting when main refreshes or signs out follows main, not the token it read before", async () => {
    const user = await verifiedUser("Late Reader");
    for (const [status, outcome] of [[200, "authenticated"], [403, "unauthenticated"]] as const) {
      const stale = await mintToken(user.id, 3600);
      const first: StoredItem = { token: stale.token, expires_at: stale.expiresAt };
      let quickAddReads = 0;
      let pickedUp!: () => void;
      const afterPickUp = new Promise<void>((resolve) => { pickedUp = resolve; });
      const run = await openDesktop(browser, {
        item: first, labels: ["main", "quick-add"], path: "/kanban",
        // Quick add's start-up read was made before main stored its change and answers only after
        // the read that main's announcement started: the order in which the lost session was seen.
        readKeychain: async (caller, keychain) => {
          if (caller.label !== "quick-add") return keychain.item;
          quickAddReads += 1;
          if (quickAddReads === 1) {
            await afterPickUp;
            return first;
          }
          setTimeout(pickedUp, 300);
          return keychain.item;
        },
        routes: status === 403
          ? (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/auth/tauri/refresh`, (route) =>
            route.fulfill({ status, contentType: "application/json", body: JSON.stringify({ error: "no" }) }))
          : undefined,
      });
      try {
        await statusIs(run.page("main"), outcome);
        await eventually(() => quickAddReads === 2, "quick add's second read");
        // Quick add's start-up now goes on with the token it read first; what it ends holding is main's, and it
        // keeps it once that start-up is over.
        const quickAdd = run.page("quick-add");
        const expected = outcome === "authenticated" ? run.keychain.item!.token : null;
        assert.notEqual(expected, stale.token);
        const holds = `window.sessionHarness.snapshot().status === ${JSON.stringify(outcome)} && window.sessionHarness.heldToken() === ${JSON.stringify(expected)}`;
        await until(quickAdd, holds, `${status}: quick add follows main`);
        await pause(quickAdd, 1_000);
        assert.equal(await quickAdd.evaluate(holds), true, `${status}: quick add still follows main: ${JSON.stringify(await snapshot(quickAdd))}`);
      } finally {
        await run.close();
      }
    }
  });

  it("a 401 answer in main refreshes at once, whatever the expiry, and not again within 30 s; other windows never refresh", async () => {
    const user = await verifiedUser("Four Oh One");
    const lasting = await mintToken(user.id, 30 * 86400);
    let refreshes = 0;
    const desktop = await openDesktop(browser, {
      item: { token: lasting.token, expires_at: lasting.expiresAt }, labels: ["main", "quick-add"], path: "/kanban",
      routes: async (context) => {
        await context.route(`${DEFAULT_DESKTOP_SERVICE}/api/tasks`, (route) => route.fulfill({ status: 401, body: "Unauthorized" }));
        await context.route(`${DEFAULT_DESKTOP_SERVICE}/api/auth/tauri/refresh`, (route) => {
          refreshes += 1;
          return route.fallback();
        });
      },
    });
    try {
      const main = desktop.page("main");
      const quickAdd = desktop.page("quick-add");
      await statusIs(main, "authenticated");
      await statusIs(quickAdd, "authenticated");
      await pause(main, 200);
      assert.equal(refreshes, 0, "a lasting token is not refreshed at start");

      assert.equal(await quickAdd.evaluate(() => window.sessionHarness.apiGet("/api/tasks")), 401);
      await pause(main, 300);
      assert.equal(refreshes, 0, "quick-add has no 401 handler");

      assert.equal(await main.evaluate(() => window.sessionHarness.apiGet("/api/tasks")), 401);
      await until(main, `window.sessionHarness.heldToken() !== ${JSON.stringify(lasting.token)}`, "the refreshed token");
      assert.equal(await main.evaluate(() => window.sessionHarness.apiGet("/api/tasks")), 401);
      await pause(main, 300);
      assert.equal(refreshes, 1);
      assert.ok(desktop.lines.some((line) => line.includes("api 401 received, attempting refresh")));
      await until(quickAdd, `window.sessionHarness.heldToken() === ${JSON.stringify(desktop.keychain.item!.token)}`, "quick-add follows");
    } finally {
      await desktop.close();
    }
  });

  it("ignores a sign-in code that no sign-in of this page asked for, signed in or not", async () => {
    const user = await verifiedUser("Stray Code");
    const lasting = await mintToken(user.id, 30 * 86400);
    const desktop = await openDesktop(browser, { item: { token: lasting.token, expires_at: lasting.expiresAt }, labels: ["main"], path: "/kanban" });
    try {
      const main = desktop.page("main");
      await statusIs(main, "authenticated");
      const strays = ["stray-code-while-signed-in", "stray-code-while-signed-out"];
      const ignored = () => desktop.lines.filter((line) => line.startsWith("[tauri-auth] sign-in callback ignored"));

      await desktop.shell.emit("oauth-code-received", { code: strays[0], state: "some-state-value" });
      await eventually(() => ignored().length === 1, "the console line");
      assert.equal((await snapshot(main)).status, "authenticated");
      assert.equal(await main.evaluate(() => window.sessionHarness.heldToken()), lasting.token);
      assert.deepEqual(desktop.keychain.item, { token: lasting.token, expires_at: lasting.expiresAt });

      await main.evaluate(() => window.sessionHarness.logout());
      await statusIs(main, "unauthenticated");
      await desktop.shell.emit("oauth-code-received", { code: strays[1], state: "some-state-value" });
      await eventually(() => ignored().length === 2, "the second console line");
      assert.equal((await snapshot(main)).status, "unauthenticated");

      assert.ok(ignored()[0].includes(strays[0].slice(0, 8)) && !ignored()[0].includes(strays[0]), "the line shows 8 characters of the code");
      assert.deepEqual((await toasts(main)).filter((t) => t.startsWith("Failed to log in")), []);
      for (const stray of strays) assert.equal((await requestsWith(stray, "/api/auth/tauri/token")).length, 0);
      assert.equal(desktop.shell.callsOf("set_auth_token").length, 0);
    } finally {
      await desktop.close();
    }
  });

  it("a sign-out while a refresh is in flight: the refresh's answer changes nothing", async () => {
    const user = await verifiedUser("Overtaken");
    const soon = await mintToken(user.id, 3600);
    let letRefreshThrough!: () => void;
    const refreshHeld = new Promise<void>((resolve) => (letRefreshThrough = resolve));
    let refreshes = 0;
    let answered = false;
    const desktop = await openDesktop(browser, {
      item: { token: soon.token, expires_at: soon.expiresAt }, labels: ["main", "quick-add"], path: "/kanban",
      routes: (context) => context.route(`${DEFAULT_DESKTOP_SERVICE}/api/auth/tauri/refresh`, async (route) => {
        refreshes += 1;
        await refreshHeld;
        await route.fallback();
        answered = true;
      }),
    });
    try {
      const main = desktop.page("main");
      await eventually(() => refreshes === 1, "the refresh at start");
      await main.evaluate(() => window.sessionHarness.logout());
      await statusIs(main, "unauthenticated");
      letRefreshThrough();
      await eventually(() => answered, "the refresh's answer");
      await pause(main, 300);
      assert.equal(desktop.shell.callsOf("set_auth_token").length, 0, "the refreshed token is not stored");
      assert.equal(desktop.keychain.item, null);
      for (const label of desktop.shell.labels) {
        assert.equal((await snapshot(desktop.page(label))).status, "unauthenticated", label);
        assert.equal(await desktop.page(label).evaluate(() => window.sessionHarness.heldToken()), null, label);
      }
    } finally {
      await desktop.close();
    }
  });

  it("a keychain that cannot be read when the token changes keeps every window's session; one without a token drops it", async () => {
    const user = await verifiedUser("Locked Keychain");
    const lasting = await mintToken(user.id, 30 * 86400);
    const desktop = await openDesktop(browser, { item: { token: lasting.token, expires_at: lasting.expiresAt }, labels: ["main", "quick-add"], path: "/kanban" });
    try {
      for (const label of desktop.shell.labels) await statusIs(desktop.page(label), "authenticated");
      desktop.shell.handle("get_auth_token", () => {
        throw new Error("Failed to read token: the collection is locked");
      });
      await desktop.shell.emit("auth-token-refreshed");
      await eventually(
        () => desktop.lines.filter((line) => line.startsWith("[tauri-auth] Keychain access error:")).length === desktop.shell.labels.length,
        "each window's keychain error",
      );
      await pause(desktop.page("main"), 200);
      for (const label of desktop.shell.labels) {
        const page = desktop.page(label);
        assert.equal((await snapshot(page)).status, "authenticated", label);
        assert.equal(await page.evaluate(() => window.sessionHarness.heldToken()), lasting.token, label);
      }
      assert.equal(desktop.shell.callsOf("clear_auth_token").length, 0);

      // The keychain answers again, now without a token: every window signs out.
      desktop.shell.handle("get_auth_token", () => null);
      await desktop.shell.emit("auth-token-refreshed");
      for (const label of desktop.shell.labels) await statusIs(desktop.page(label), "unauthenticated");
    } finally {
      await desktop.close();
    }
  });

  it("logs no whole token, code, verifier, state, challenge, password or authorization address", () => {
    assert.ok(logged.length > 20, `the flows above logged (${logged.length} lines)`);
    assert.ok(logged.some((line) => line.startsWith("[tauri-auth-debug]")), "debug lines were on");
    secrets.add(PASSWORD);
    const leaks: string[] = [];
    for (const secret of secrets) {
      if (secret.length <= 8) continue;
      for (const line of logged) if (line.includes(secret)) leaks.push(`${secret.slice(0, 12)}… in ${line.slice(0, 120)}`);
    }
    assert.deepEqual(leaks, []);
  });
});

describe("web build: the same hook on the cookie session", () => {
  let browser: Browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  it("reports the cookie session, signs in with credentials and out to /login, and never touches the shell", async () => {
    const user = await verifiedUser("Wéb Ûser");
    const context = await openContext(browser);
    try {
      await serveHarness(context);
      const page = await context.newPage();
      const errors: string[] = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.goto(`${serviceUrl()}${HARNESS_PATH}`);
      await page.addScriptTag({ content: "window.process = window.process || { env: {} };" });
      await page.addScriptTag({ content: await bundle("e2e/fixtures/session-harness.tsx", { env: DESKTOP_ENV }) });
      await page.evaluate(() => window.sessionHarness.mount("/login"));
      await statusIs(page, "unauthenticated");

      assert.deepEqual(await page.evaluate(([e, p]) => window.sessionHarness.loginWithCredentials(e, p), [user.email, PASSWORD]),
        { success: false, error: "This sign-in is only available in the desktop app" });
      const refused = await page.evaluate(([e]) => window.sessionHarness.webSignIn(e, "Wrong-pass-1!"), [user.email]);
      assert.equal(refused?.error, "CredentialsSignin");
      assert.equal((await snapshot(page)).status, "unauthenticated");

      const signedIn = await page.evaluate(([e, p]) => window.sessionHarness.webSignIn(e, p), [user.email, PASSWORD]);
      assert.equal(signedIn?.ok, true);
      await statusIs(page, "authenticated");
      assert.deepEqual((await snapshot(page)).session, { user: { id: user.id, email: user.email, name: "Wéb Ûser", image: null } });
      assert.equal(await page.evaluate(() => window.sessionHarness.apiGet("/api/tags")), 200, "the cookie signs requests in");
      assert.equal(await page.evaluate(() => window.sessionHarness.heldToken()), null, "no bearer token in the web build");

      await Promise.all([page.waitForURL(/\/login\/?$/), page.evaluate(() => window.sessionHarness.logout())]);
      const session = await (await page.request.get(`${serviceUrl()}/api/auth/session`)).json();
      assert.deepEqual(session, {});
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
