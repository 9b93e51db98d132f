import { randomBytes } from "node:crypto";
import type { Context } from "../server.ts";
import { errorReply, escapeHtml, html, json, redirect, type Request, type Router } from "../http.ts";
import type { CalendarConnectionRecord, User } from "../records.ts";
import { newId } from "../store.ts";
import { signedIn } from "./auth-guard.ts";

// Connecting a Google account's calendars. The page asks for the consent
// page's address (the desktop build opens it in the default browser, the web
// build navigates here and is sent on); the service plays Google's consent
// screen itself. Allowing adds one connection per calendar of the account
// (an expired one is authorised again) and sends the browser back to the
// page's route with onboarding=true; denying sends it back with
// error=access_denied. The route back is always a path on this origin.

const STATE_LIFETIME_MS = 10 * 60 * 1000;

interface PendingConsent {
  userId: string;
  callbackUrl: string;
  expiresAt: number;
}

const pending = new WeakMap<Context, Map<string, PendingConsent>>();

function pendingOf(context: Context): Map<string, PendingConsent> {
  let entry = pending.get(context);
  if (!entry) {
    entry = new Map();
    pending.set(context, entry);
  }
  return entry;
}

/**
 * True for a path on this origin: one leading "/", not "//" (another host), no backslash (browsers read
 * it as "/"), no white space or control characters.
 */
export function isRelativeCallback(value: unknown): value is string {
  return typeof value === "string" && /^\/(?!\/)[\x21-\x7e]*$/.test(value) && !value.includes("\\");
}

/** The callback route with one query parameter set, still relative. */
export function callbackWith(callbackUrl: string, name: string, value: string): string {
  const url = new URL(callbackUrl, "http://callback.invalid");
  url.searchParams.set(name, value);
  return `${url.pathname}${url.search}${url.hash}`;
}

/** The calendars of the stand-in Google account. */
function accountCalendars(user: User): Pick<CalendarConnectionRecord, "name" | "calendarId">[] {
  return [
    { name: user.email, calendarId: user.email },
    { name: "Work", calendarId: "work@group.calendar.google.com" },
    { name: "Family", calendarId: "family@group.calendar.google.com" },
  ];
}

/** Adds the account's calendars as connections; ones already there are authorised again. */
function connectAccount(context: Context, user: User): void {
  const own = context.data.calendarConnections.filter((c) => c.userId === user.id && c.provider === "google");
  accountCalendars(user).forEach((calendar, index) => {
    const existing = own.find((c) => c.calendarId === calendar.calendarId);
    if (existing) {
      existing.needsReauth = false;
      return;
    }
    context.data.calendarConnections.push({
      id: newId("connection"), userId: user.id, provider: "google", ...calendar,
      // The account's own calendar starts imported; the setup dialog chooses the rest.
      isActive: index === 0, isExportTarget: false, needsReauth: false,
    });
  });
}

const isNavigation = (req: Request) =>
  req.headers["sec-fetch-mode"] === "navigate" || String(req.headers.accept ?? "").includes("text/html");

function consentPage(user: User, state: string): string {
  const calendars = accountCalendars(user).map((c) => `<li>${escapeHtml(c.name)}</li>`).join("");
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Google Calendar</title>
<style>body{font-family:sans-serif;max-width:28rem;margin:4rem auto;padding:0 1rem;color:#1f1f1f}
button{font-size:1rem;padding:.5rem 1.25rem;margin-right:.5rem;border-radius:.375rem;border:1px solid #ccc;background:#fff}
button[value=allow]{background:#1a73e8;color:#fff;border-color:#1a73e8}</style></head><body>
<h1>Quorvel wants to access your Google Calendar</h1>
<p>Signed in as <strong>${escapeHtml(user.email)}</strong>. Quorvel will see these calendars and edit their events:</p>
<ul>${calendars}</ul>
<form method="post" action="/api/auth/google-calendar/consent">
<input type="hidden" name="state" value="${escapeHtml(state)}">
<button type="submit" name="decision" value="deny">Deny</button>
<button type="submit" name="decision" value="allow">Allow</button>
</form><p><small>Stand-in for Google's consent screen (dev-service).</small></p></body></html>`;
}

const expiredPage = () => html(
  "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Google Calendar</title></head><body>" +
  "<p>This request has expired or was already answered. Go back to Quorvel and connect your calendar again.</p></body></html>",
  400,
);

export function registerGoogleCalendarAuthRoutes(router: Router, context: Context) {
  router.get("/api/auth/google-calendar", signedIn(context, (req, userId) => {
    const callbackUrl = req.query.get("callbackUrl");
    if (!isRelativeCallback(callbackUrl)) return errorReply(400, "callbackUrl must be a path on this site");
    const states = pendingOf(context);
    const now = Date.now();
    for (const [value, entry] of states) if (entry.expiresAt <= now) states.delete(value);
    const state = randomBytes(32).toString("base64url");
    states.set(state, { userId, callbackUrl, expiresAt: now + STATE_LIFETIME_MS });
    const authUrl = `http://${req.headers.host ?? "localhost"}/api/auth/google-calendar/consent?state=${state}`;
    return isNavigation(req) ? redirect(authUrl) : json({ authUrl });
  }));

  // Google's consent screen. The state names the user: the browser that shows it may hold no session.
  router.get("/api/auth/google-calendar/consent", (req) => {
    const state = req.query.get("state") ?? "";
    const entry = pendingOf(context).get(state);
    const user = entry && entry.expiresAt > Date.now() ? context.data.users.find((u) => u.id === entry.userId) : undefined;
    return user ? html(consentPage(user, state)) : expiredPage();
  });

  router.post("/api/auth/google-calendar/consent", (req) => {
    const body = (req.body ?? {}) as Record<string, unknown>;
    const state = typeof body.state === "string" ? body.state : "";
    const states = pendingOf(context);
    const entry = states.get(state);
    // A state is good for one answer.
    states.delete(state);
    const user = entry && entry.expiresAt > Date.now() ? context.data.users.find((u) => u.id === entry.userId) : undefined;
    if (!entry || !user) return expiredPage();
    if (body.decision !== "allow") return redirect(callbackWith(entry.callbackUrl, "error", "access_denied"));
    connectAccount(context, user);
    return redirect(callbackWith(entry.callbackUrl, "onboarding", "true"));
  });
}
