import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { startService, type Service } from "../server.ts";
import { DEMO_EMAIL, DEMO_PASSWORD } from "../store.ts";

const post = (service: Service, path: string, body?: unknown, headers: Record<string, string> = {}) =>
  fetch(`${service.url}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...headers },
    body: body === undefined ? undefined : JSON.stringify(body),
  });

function claimsOf(token: string): Record<string, unknown> {
  return JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString("utf8"));
}

const settingsStatus = async (service: Service, token: string) =>
  (await fetch(`${service.url}/api/user/settings`, { headers: { Authorization: `Bearer ${token}` } })).status;

const verifierPair = () => {
  const verifier = randomBytes(32).toString("base64url");
  return { verifier, challenge: createHash("sha256").update(verifier).digest("base64url") };
};

function authorizationUrl(params: Record<string, string>): string {
  const url = new URL("https://accounts.google.com/o/oauth2/v2/auth");
  for (const [k, v] of Object.entries({ client_id: "desktop-client", response_type: "code", scope: "openid email profile",
    access_type: "offline", prompt: "consent", code_challenge_method: "S256", ...params })) url.searchParams.set(k, v);
  return url.toString();
}

describe("desktop sign-in endpoints", () => {
  let service: Service;
  before(async () => { service = await startService({ port: 0, testMode: true, tokenLifetimeSeconds: 3600 }); });
  after(() => service.close());

  /** Runs the consent stand-in for a fresh state; answers what the exchange needs. */
  async function authorize(identity: { email: string; name?: string; picture?: string }, overrides: Record<string, string> = {}) {
    const { state } = (await (await post(service, "/api/auth/tauri/state")).json()) as { state: string };
    const { verifier, challenge } = verifierPair();
    const redirect_uri = "http://127.0.0.1:41234/callback";
    const res = await post(service, "/__test/oauth/authorize", {
      authorizationUrl: authorizationUrl({ redirect_uri, state, code_challenge: challenge, ...overrides }), ...identity,
    });
    assert.equal(res.status, 200, await res.clone().text());
    const { code, callbackUrl } = (await res.json()) as { code: string; callbackUrl: string };
    return { state, verifier, code, redirect_uri, callbackUrl };
  }

  it("signs in with e-mail and password and refuses what it must", async () => {
    const ok = await post(service, "/api/auth/tauri/credentials", { email: ` ${DEMO_EMAIL.toUpperCase()} `, password: DEMO_PASSWORD });
    assert.equal(ok.status, 200);
    const body = (await ok.json()) as { user: Record<string, unknown>; token: string; expires_at: number };
    assert.deepEqual(body.user, { id: "user-demo", email: DEMO_EMAIL, name: "Demo User", image: null });
    const claims = claimsOf(body.token);
    assert.deepEqual([claims.sub, claims.email, claims.name, claims.picture, claims.exp],
      ["user-demo", DEMO_EMAIL, "Demo User", null, body.expires_at]);
    assert.ok(Math.abs(body.expires_at - (Date.now() / 1000 + 3600)) < 5, "the configured lifetime");
    assert.equal(await settingsStatus(service, body.token), 200);

    await post(service, "/api/auth/tauri/signup", { email: "pending@example.com", password: "Pending-pass-1", name: "Pending" });
    const google = await authorize({ email: "google-only@example.com" });
    await post(service, "/api/auth/tauri/token", { code: google.code, redirect_uri: google.redirect_uri,
      code_verifier: google.verifier, state: google.state });

    const cases: [string, unknown, number, string][] = [
      ["wrong password", { email: DEMO_EMAIL, password: "Demo-password-2" }, 401, "INVALID_CREDENTIALS"],
      ["unknown account", { email: "nobody@example.com", password: DEMO_PASSWORD }, 401, "INVALID_CREDENTIALS"],
      ["no password", { email: DEMO_EMAIL }, 400, "MISSING_FIELDS"],
      ["not an object", ["x"], 400, "MISSING_FIELDS"],
      ["e-mail not verified", { email: "pending@example.com", password: "Pending-pass-1" }, 403, "EMAIL_NOT_VERIFIED"],
      ["Google account", { email: "google-only@example.com", password: "Whatever-1!" }, 401, "USE_GOOGLE"],
    ];
    for (const [name, input, status, code] of cases) {
      const res = await post(service, "/api/auth/tauri/credentials", input);
      assert.equal(res.status, status, name);
      const error = (await res.json()) as { error: string; code: string };
      assert.equal(error.code, code, name);
      assert.ok(error.error.length > 0, name);
    }
  });

  it("creates unverified accounts with a hashed password and refuses bad sign-ups", async () => {
    const res = await post(service, "/api/auth/tauri/signup", { email: "zoe@example.com", password: "Ünïcode-Pass-1", name: "Zoë Ångström" });
    assert.equal(res.status, 201);
    const data = (await (await fetch(`${service.url}/__test/data`)).json()) as { users: { email: string; name: string; passwordHash: string; emailVerified: boolean }[] };
    const user = data.users.find((u) => u.email === "zoe@example.com");
    assert.ok(user);
    assert.equal(user.name, "Zoë Ångström");
    assert.equal(user.emailVerified, false);
    assert.ok(!user.passwordHash.includes("Ünïcode-Pass-1") && user.passwordHash.includes(":"), "stored as a salted hash");

    const cases: [string, unknown, number, string][] = [
      ["same address, other case", { email: "ZOE@example.com", password: "Another-pass-1", name: "Z" }, 409, "EMAIL_EXISTS"],
      ["no special character", { email: "a@example.com", password: "Abcdefg1", name: "A" }, 400, "WEAK_PASSWORD"],
      ["too short", { email: "a@example.com", password: "Ab1!", name: "A" }, 400, "WEAK_PASSWORD"],
      ["not an e-mail", { email: "nope", password: "Abcdefg1!", name: "A" }, 400, "INVALID_EMAIL"],
      ["blank name", { email: "a@example.com", password: "Abcdefg1!", name: "   " }, 400, "MISSING_NAME"],
    ];
    for (const [name, input, status, code] of cases) {
      const refused = await post(service, "/api/auth/tauri/signup", input);
      assert.equal(refused.status, status, name);
      assert.equal(((await refused.json()) as { code: string }).code, code, name);
    }
  });

  it("exchanges a code once, for the verifier of its challenge and a state it issued", async () => {
    const flow = await authorize({ email: "chloé@example.com", name: "Chloé Œuvre", picture: "https://example.com/c.png" });
    assert.equal(new URL(flow.callbackUrl).searchParams.get("state"), flow.state);
    const exchange = (body: Record<string, string>) => post(service, "/api/auth/tauri/token", body);
    const good = { code: flow.code, redirect_uri: flow.redirect_uri, code_verifier: flow.verifier, state: flow.state };

    const res = await exchange(good);
    assert.equal(res.status, 200);
    const body = (await res.json()) as { user: { name: string; image: string }; token: string; expires_at: number };
    assert.equal(body.user.name, "Chloé Œuvre");
    assert.deepEqual([claimsOf(body.token).name, claimsOf(body.token).picture], ["Chloé Œuvre", "https://example.com/c.png"]);
    assert.equal(await settingsStatus(service, body.token), 200);
    assert.equal((await exchange(good)).status, 400, "a code is good once");

    const otherState = ((await (await post(service, "/api/auth/tauri/state")).json()) as { state: string }).state;
    const cases: [string, (f: Awaited<ReturnType<typeof authorize>>) => Record<string, string>, RegExp][] = [
      ["another verifier", (f) => ({ code: f.code, redirect_uri: f.redirect_uri, code_verifier: verifierPair().verifier, state: f.state }), /PKCE/],
      ["a verifier too short", (f) => ({ code: f.code, redirect_uri: f.redirect_uri, code_verifier: "x".repeat(42), state: f.state }), /PKCE/],
      ["another issued state", (f) => ({ code: f.code, redirect_uri: f.redirect_uri, code_verifier: f.verifier, state: otherState }), /state/],
      ["another redirect", (f) => ({ code: f.code, redirect_uri: "http://127.0.0.1:1/callback", code_verifier: f.verifier, state: f.state }), /redirect_uri/],
      ["an unknown code", (f) => ({ code: "made-up", redirect_uri: f.redirect_uri, code_verifier: f.verifier, state: f.state }), /code/],
      ["no verifier", (f) => ({ code: f.code, redirect_uri: f.redirect_uri, code_verifier: "", state: f.state }), /required/],
    ];
    for (const [name, make, error] of cases) {
      const refused = await exchange(make(await authorize({ email: "case@example.com" })));
      assert.equal(refused.status, 400, name);
      assert.match(((await refused.json()) as { error: string }).error, error, name);
    }

    // A state the service never issued, carried through the consent screen, is refused too.
    const forged = await authorize({ email: "case@example.com" }, { state: "forged-state" });
    const refused = await exchange({ code: forged.code, redirect_uri: forged.redirect_uri, code_verifier: forged.verifier, state: "forged-state" });
    assert.equal(refused.status, 400);
    // And a state is good for one exchange.
    const once = await authorize({ email: "case@example.com" });
    await exchange({ code: "made-up", redirect_uri: once.redirect_uri, code_verifier: once.verifier, state: once.state });
    assert.equal((await exchange({ code: once.code, redirect_uri: once.redirect_uri, code_verifier: once.verifier, state: once.state })).status, 400);
  });

  it("the consent stand-in insists on PKCE and a loopback redirect", async () => {
    const { challenge } = verifierPair();
    const cases: [string, Record<string, string>][] = [
      ["plain method", { code_challenge_method: "plain", code_challenge: challenge, state: "s", redirect_uri: "http://127.0.0.1:5/callback" }],
      ["no challenge", { code_challenge: "", state: "s", redirect_uri: "http://127.0.0.1:5/callback" }],
      ["remote redirect", { code_challenge: challenge, state: "s", redirect_uri: "https://evil.example/callback" }],
      ["no state", { code_challenge: challenge, state: "", redirect_uri: "http://127.0.0.1:5/callback" }],
    ];
    for (const [name, params] of cases) {
      const res = await post(service, "/__test/oauth/authorize", { authorizationUrl: authorizationUrl(params), email: "a@example.com" });
      assert.equal(res.status, 400, name);
    }
  });

  it("refreshes a valid token and refuses anything else with 401", async () => {
    const signIn = (await (await post(service, "/api/auth/tauri/credentials", { email: DEMO_EMAIL, password: DEMO_PASSWORD })).json()) as { token: string };
    const res = await post(service, "/api/auth/tauri/refresh", undefined, { Authorization: `Bearer ${signIn.token}` });
    assert.equal(res.status, 200);
    const fresh = (await res.json()) as { token: string; expires_at: number };
    assert.equal(typeof fresh.token, "string");
    assert.equal(claimsOf(fresh.token).exp, fresh.expires_at);
    assert.equal(await settingsStatus(service, fresh.token), 200);

    const expired = ((await (await post(service, "/__test/token", { lifetimeSeconds: -5 })).json()) as { token: string }).token;
    const foreign = await startService({ port: 0, testMode: true });
    const foreignToken = ((await (await post(foreign, "/__test/token", {})).json()) as { token: string }).token;
    await foreign.close();
    // The signature's first character changed: every bit of it counts (the last ones of a signature may not).
    const dot = signIn.token.lastIndexOf(".") + 1;
    const tampered = `${signIn.token.slice(0, dot)}${signIn.token[dot] === "A" ? "B" : "A"}${signIn.token.slice(dot + 1)}`;
    const cases: [string, Record<string, string>][] = [
      ["no header", {}],
      ["expired", { Authorization: `Bearer ${expired}` }],
      ["tampered", { Authorization: `Bearer ${tampered}` }],
      ["signed by another start (no built-in key)", { Authorization: `Bearer ${foreignToken}` }],
    ];
    for (const [name, headers] of cases) {
      assert.equal((await post(service, "/api/auth/tauri/refresh", undefined, headers)).status, 401, name);
    }
  });

  it("issues tokens that expire after the configured lifetime", async () => {
    const short = await startService({ port: 0, testMode: true, tokenLifetimeSeconds: 1 });
    try {
      const body = (await (await post(short, "/api/auth/tauri/credentials", { email: DEMO_EMAIL, password: DEMO_PASSWORD })).json()) as { token: string; expires_at: number };
      assert.ok(body.expires_at <= Math.floor(Date.now() / 1000) + 1);
      await new Promise((r) => setTimeout(r, 2100));
      assert.equal(await settingsStatus(short, body.token), 401);
      assert.equal((await post(short, "/api/auth/tauri/refresh", undefined, { Authorization: `Bearer ${body.token}` })).status, 401);
    } finally {
      await short.close();
    }
  });

  it("accepts tokens across restarts that share JWT_SECRET", async () => {
    const secret = randomBytes(16).toString("hex");
    const first = await startService({ port: 0, jwtSecret: secret });
    const { token } = (await (await post(first, "/api/auth/tauri/credentials", { email: DEMO_EMAIL, password: DEMO_PASSWORD })).json()) as { token: string };
    await first.close();
    const second = await startService({ port: 0, jwtSecret: secret });
    try {
      assert.equal(await settingsStatus(second, token), 200);
    } finally {
      await second.close();
    }
  });
});

describe("web build cookie session", () => {
  let service: Service;
  before(async () => { service = await startService({ port: 0, testMode: true }); });
  after(() => service.close());

  /** A tiny cookie jar: what a browser on the service's origin would send back. */
  function browser() {
    const jar = new Map<string, string>();
    const remember = (res: Response) => {
      for (const line of res.headers.getSetCookie()) {
        const [pair] = line.split(";");
        const eq = pair.indexOf("=");
        const value = pair.slice(eq + 1);
        if (/Max-Age=0/.test(line)) jar.delete(pair.slice(0, eq));
        else jar.set(pair.slice(0, eq), value);
      }
      return res;
    };
    const cookie = () => [...jar].map(([k, v]) => `${k}=${v}`).join("; ");
    return {
      jar,
      get: async (path: string) => remember(await fetch(`${service.url}${path}`, { headers: { cookie: cookie() } })),
      form: async (path: string, fields: Record<string, string>) => remember(await fetch(`${service.url}${path}`, {
        method: "POST",
        headers: { cookie: cookie(), "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams(fields).toString(),
      })),
    };
  }

  it("signs in with the CSRF token, reads the session, and signs out", async () => {
    const b = browser();
    assert.deepEqual(await (await b.get("/api/auth/session")).json(), {}, "no session yet");
    const providers = (await (await b.get("/api/auth/providers")).json()) as Record<string, { type: string }>;
    assert.equal(providers.credentials.type, "credentials");
    const { csrfToken } = (await (await b.get("/api/auth/csrf")).json()) as { csrfToken: string };
    assert.equal(((await (await b.get("/api/auth/csrf")).json()) as { csrfToken: string }).csrfToken, csrfToken, "stable per browser");

    const res = await b.form("/api/auth/callback/credentials", {
      email: DEMO_EMAIL, password: DEMO_PASSWORD, csrfToken, callbackUrl: "/backlog", json: "true",
    });
    assert.equal(res.status, 200);
    assert.equal(((await res.json()) as { url: string }).url, `${service.url}/backlog`);
    const session = (await (await b.get("/api/auth/session")).json()) as { user: unknown; expires: string };
    assert.deepEqual(session.user, { id: "user-demo", email: DEMO_EMAIL, name: "Demo User", image: null });
    assert.ok(Date.parse(session.expires) > Date.now());
    assert.equal((await b.get("/api/tasks")).status, 200, "the cookie signs data requests in");

    const cookieBefore = b.jar.get("quorvel.session-token");
    const out = await b.form("/api/auth/signout", { csrfToken, callbackUrl: "/login", json: "true" });
    assert.equal(((await out.json()) as { url: string }).url, `${service.url}/login`);
    assert.deepEqual(await (await b.get("/api/auth/session")).json(), {});
    const replay = await fetch(`${service.url}/api/tasks`, { headers: { cookie: `quorvel.session-token=${cookieBefore}` } });
    assert.equal(replay.status, 401, "the old session id is dead on the server too");
  });

  it("answers next-auth's error codes and refuses posts without the CSRF token", async () => {
    const b = browser();
    const { csrfToken } = (await (await b.get("/api/auth/csrf")).json()) as { csrfToken: string };
    await post(service, "/api/auth/tauri/signup", { email: "web-pending@example.com", password: "Pending-pass-1", name: "P" });
    const cases: [string, Record<string, string>, number, string][] = [
      ["wrong password", { email: DEMO_EMAIL, password: "nope", csrfToken }, 401, "CredentialsSignin"],
      ["unverified", { email: "web-pending@example.com", password: "Pending-pass-1", csrfToken }, 401, "EMAIL_NOT_VERIFIED"],
      ["no CSRF token", { email: DEMO_EMAIL, password: DEMO_PASSWORD }, 403, "MissingCSRF"],
      ["another CSRF token", { email: DEMO_EMAIL, password: DEMO_PASSWORD, csrfToken: "0".repeat(64) }, 403, "MissingCSRF"],
    ];
    for (const [name, fields, status, error] of cases) {
      const res = await b.form("/api/auth/callback/credentials", { ...fields, json: "true" });
      assert.equal(res.status, status, name);
      assert.equal(new URL(((await res.json()) as { url: string }).url).searchParams.get("error"), error, name);
      assert.deepEqual(await (await b.get("/api/auth/session")).json(), {}, name);
    }
  });

  it("sends the browser back only to its own origin", async () => {
    const b = browser();
    const { csrfToken } = (await (await b.get("/api/auth/csrf")).json()) as { csrfToken: string };
    for (const [callbackUrl, expected] of [
      ["https://evil.example/phish", "/"], ["//evil.example/x", "/"], [`${service.url}/kanban`, "/kanban"], ["", "/"],
    ]) {
      const res = await b.form("/api/auth/callback/credentials", { email: DEMO_EMAIL, password: DEMO_PASSWORD, csrfToken, callbackUrl, json: "true" });
      assert.equal(((await res.json()) as { url: string }).url, `${service.url}${expected}`, callbackUrl);
    }
  });
});
