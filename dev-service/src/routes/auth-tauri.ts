import { createHash, randomBytes } from "node:crypto";
import type { Context } from "../server.ts";
import { errorReply, json, type Reply, type Request, type Router } from "../http.ts";
import { verifyJwt } from "../jwt.ts";
import type { User } from "../records.ts";
import { newId } from "../store.ts";
import { signUp } from "./account.ts";
import { checkCredentials, fields, findUserByEmail, isEmail, issueToken, tokenResponse } from "./auth-accounts.ts";

// The desktop build's sign-in: e-mail and password, Google in the default
// browser (PKCE, loopback redirect), and the refresh of its bearer tokens.
// The service also plays Google here: a test-only route under /__test/ stands
// in for the consent screen and hands out authorization codes.

const STATE_LIFETIME_MS = 10 * 60 * 1000;
const CODE_LIFETIME_MS = 5 * 60 * 1000;

interface Authorization {
  redirectUri: string;
  state: string;
  challenge: string;
  email: string;
  name: string;
  picture: string | null;
  expiresAt: number;
}

interface PendingSignIns {
  /** States this service issued and has not seen used yet, with their expiry. */
  states: Map<string, number>;
  /** Authorization codes of the consent stand-in, usable once. */
  codes: Map<string, Authorization>;
}

const pending = new WeakMap<Context, PendingSignIns>();

function pendingOf(context: Context): PendingSignIns {
  let entry = pending.get(context);
  if (!entry) {
    entry = { states: new Map(), codes: new Map() };
    pending.set(context, entry);
  }
  return entry;
}

const randomToken = () => randomBytes(32).toString("base64url");

/** RFC 7636: base64url(SHA-256(verifier)) without padding. */
export function s256(verifier: string): string {
  return createHash("sha256").update(verifier, "ascii").digest("base64url");
}

const VERIFIER_PATTERN = /^[A-Za-z0-9\-._~]{43,128}$/;

function bearerUser(context: Context, req: Request): User | null {
  const header = req.headers.authorization;
  if (typeof header !== "string" || !header.startsWith("Bearer ")) return null;
  const result = verifyJwt(header.slice(7), context.options.jwtSecret);
  if (!result.ok) return null;
  return context.data.users.find((u) => u.id === result.claims.sub) ?? null;
}

function takeState(context: Context, state: string): boolean {
  const states = pendingOf(context).states;
  const expiresAt = states.get(state);
  states.delete(state);
  return expiresAt !== undefined && expiresAt > Date.now();
}

function exchange(context: Context, req: Request): Reply {
  const { code, redirect_uri: redirectUri, code_verifier: verifier, state } = fields(req);
  if (typeof code !== "string" || typeof redirectUri !== "string" || typeof verifier !== "string" || typeof state !== "string"
    || !code || !redirectUri || !verifier || !state) {
    return errorReply(400, "code, redirect_uri, code_verifier and state are required");
  }
  const codes = pendingOf(context).codes;
  const authorization = codes.get(code);
  // A code and a state are good for one exchange, whatever its outcome.
  codes.delete(code);
  const stateIssued = takeState(context, state);
  if (!authorization || authorization.expiresAt <= Date.now()) return errorReply(400, "Invalid or expired authorization code");
  if (!stateIssued || authorization.state !== state) return errorReply(400, "Invalid OAuth state");
  if (authorization.redirectUri !== redirectUri) return errorReply(400, "redirect_uri does not match the authorization request");
  if (!VERIFIER_PATTERN.test(verifier) || s256(verifier) !== authorization.challenge) {
    return errorReply(400, "PKCE verification failed");
  }
  let user = findUserByEmail(context, authorization.email);
  if (!user) {
    user = {
      id: newId("user"), email: authorization.email, name: authorization.name, image: authorization.picture,
      passwordHash: null, emailVerified: true,
    };
    context.data.users.push(user);
  }
  return json(tokenResponse(context, user));
}

export function registerTauriAuthRoutes(router: Router, context: Context) {
  router.post("/api/auth/tauri/state", () => {
    const states = pendingOf(context).states;
    const now = Date.now();
    for (const [value, expiresAt] of states) if (expiresAt <= now) states.delete(value);
    const state = randomToken();
    states.set(state, now + STATE_LIFETIME_MS);
    return json({ state });
  });

  router.post("/api/auth/tauri/token", (req) => exchange(context, req));

  router.post("/api/auth/tauri/refresh", (req) => {
    const user = bearerUser(context, req);
    if (!user) return errorReply(401, "Invalid or expired token");
    return json(issueToken(context, user));
  });

  router.post("/api/auth/tauri/credentials", (req) => {
    const { email, password } = fields(req);
    const result = checkCredentials(context, email, password);
    if (!result.ok) return errorReply(result.status, result.error, result.code);
    return json(tokenResponse(context, result.user));
  });

  router.post("/api/auth/tauri/signup", (req) => signUp(context, fields(req)));
}

/**
 * POST /__test/oauth/authorize {authorizationUrl, email, name?, picture?}: the consent
 * screen's stand-in. It reads the authorization address the page built, as Google would,
 * and answers the code and the address the browser would be sent back to.
 */
export function registerAuthControlRoutes(router: Router, context: Context) {
  router.post("/__test/oauth/authorize", (req) => {
    const { authorizationUrl, email, name, picture } = fields(req);
    if (typeof authorizationUrl !== "string") return errorReply(400, "authorizationUrl is required");
    if (!isEmail(email)) return errorReply(400, "email is required");
    let params: URLSearchParams;
    try {
      params = new URL(authorizationUrl).searchParams;
    } catch {
      return errorReply(400, "authorizationUrl does not parse");
    }
    const redirectUri = params.get("redirect_uri") ?? "";
    const state = params.get("state") ?? "";
    const challenge = params.get("code_challenge") ?? "";
    if (params.get("response_type") !== "code") return errorReply(400, "response_type must be code");
    if (params.get("code_challenge_method") !== "S256" || !challenge) return errorReply(400, "an S256 code_challenge is required");
    if (!/^http:\/\/127\.0\.0\.1:\d+\//.test(redirectUri)) return errorReply(400, "redirect_uri must be a loopback address");
    if (!state) return errorReply(400, "state is required");
    const code = randomToken();
    pendingOf(context).codes.set(code, {
      redirectUri, state, challenge, email: email.trim(),
      name: typeof name === "string" && name.trim() ? name.trim() : email.trim(),
      picture: typeof picture === "string" ? picture : null,
      expiresAt: Date.now() + CODE_LIFETIME_MS,
    });
    const callback = new URL(redirectUri);
    callback.searchParams.set("code", code);
    callback.searchParams.set("state", state);
    return json({ code, state, callbackUrl: callback.toString() });
  });
}
