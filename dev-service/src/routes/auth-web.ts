import { randomBytes, timingSafeEqual } from "node:crypto";
import { parseCookies, SESSION_COOKIE, type Context } from "../server.ts";
import { json, type Reply, type Request, type Router } from "../http.ts";
import { checkCredentials, presentUser } from "./auth-accounts.ts";

// The web build's cookie session, in the shapes next-auth's browser client
// reads: /api/auth/session, /csrf, /providers, /callback/credentials, /signout.
// Sign-in and sign-out are form posts that carry the CSRF token, which must
// match the token cookie (double submit).

export const CSRF_COOKIE = "quorvel.csrf-token";
const SESSION_DAYS = 30;

function cookie(name: string, value: string, maxAgeSeconds: number): string {
  return `${name}=${encodeURIComponent(value)}; Path=/; HttpOnly; SameSite=Lax; Max-Age=${maxAgeSeconds}`;
}

const originOf = (req: Request) => `http://${req.headers.host ?? "localhost"}`;

/** Where to send the browser afterwards: only ever an address on this service's own origin. */
export function safeCallbackUrl(origin: string, requested: unknown): string {
  if (typeof requested !== "string" || !requested) return `${origin}/`;
  if (requested.startsWith("/") && !requested.startsWith("//")) return `${origin}${requested}`;
  try {
    const url = new URL(requested);
    if (url.origin === origin) return url.toString();
  } catch {
    // not an address: fall through
  }
  return `${origin}/`;
}

function form(req: Request): Record<string, string> {
  const body = req.body;
  if (!body || typeof body !== "object" || Array.isArray(body)) return {};
  return Object.fromEntries(Object.entries(body).filter(([, v]) => typeof v === "string")) as Record<string, string>;
}

function csrfValid(req: Request): boolean {
  const expected = parseCookies(req.headers.cookie)[CSRF_COOKIE];
  const sent = form(req).csrfToken;
  if (!expected || !sent) return false;
  const a = Buffer.from(expected);
  const b = Buffer.from(sent);
  return a.length === b.length && timingSafeEqual(a, b);
}

const errorUrl = (req: Request, code: string) => `${originOf(req)}/api/auth/error?error=${encodeURIComponent(code)}`;

function withCookies(reply: Reply, cookies: string[]): Reply {
  return { ...reply, headers: { ...(reply.headers ?? {}), "Set-Cookie": cookies } };
}

export function registerWebAuthRoutes(router: Router, context: Context) {
  router.get("/api/auth/session", (req) => {
    const sessionId = parseCookies(req.headers.cookie)[SESSION_COOKIE];
    const userId = sessionId ? context.sessions.get(sessionId) : undefined;
    const user = userId ? context.data.users.find((u) => u.id === userId) : undefined;
    if (!user) return json({});
    const expires = new Date(Date.now() + SESSION_DAYS * 86400 * 1000).toISOString();
    return json({ user: presentUser(user), expires });
  });

  router.get("/api/auth/csrf", (req) => {
    const existing = parseCookies(req.headers.cookie)[CSRF_COOKIE];
    if (existing) return json({ csrfToken: existing });
    const csrfToken = randomBytes(32).toString("hex");
    return withCookies(json({ csrfToken }), [cookie(CSRF_COOKIE, csrfToken, SESSION_DAYS * 86400)]);
  });

  router.get("/api/auth/providers", (req) => {
    const base = `${originOf(req)}/api/auth`;
    return json({
      credentials: {
        id: "credentials", name: "Credentials", type: "credentials",
        signinUrl: `${base}/signin/credentials`, callbackUrl: `${base}/callback/credentials`,
      },
    });
  });

  router.post("/api/auth/callback/credentials", (req) => {
    if (!csrfValid(req)) return json({ url: errorUrl(req, "MissingCSRF") }, 403);
    const { email, password, callbackUrl } = form(req);
    const result = checkCredentials(context, email, password);
    if (!result.ok) {
      const code = result.code === "INVALID_CREDENTIALS" || result.code === "MISSING_FIELDS" ? "CredentialsSignin" : result.code;
      return json({ url: errorUrl(req, code) }, 401);
    }
    // A fresh session id on every sign-in: an id planted before it is never promoted.
    const previous = parseCookies(req.headers.cookie)[SESSION_COOKIE];
    if (previous) context.sessions.delete(previous);
    const sessionId = randomBytes(32).toString("hex");
    context.sessions.set(sessionId, result.user.id);
    return withCookies(json({ url: safeCallbackUrl(originOf(req), callbackUrl) }),
      [cookie(SESSION_COOKIE, sessionId, SESSION_DAYS * 86400)]);
  });

  router.post("/api/auth/signout", (req) => {
    if (!csrfValid(req)) return json({ url: errorUrl(req, "MissingCSRF") }, 403);
    const sessionId = parseCookies(req.headers.cookie)[SESSION_COOKIE];
    if (sessionId) context.sessions.delete(sessionId);
    return withCookies(json({ url: safeCallbackUrl(originOf(req), form(req).callbackUrl) }),
      [cookie(SESSION_COOKIE, "", 0)]);
  });
}
