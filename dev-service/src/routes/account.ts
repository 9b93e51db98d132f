import { randomInt, timingSafeEqual } from "node:crypto";
import type { Context } from "../server.ts";
import { errorReply, json, type Reply, type Router } from "../http.ts";
import type { User } from "../records.ts";
import type { Data } from "../store.ts";
import { hashPassword } from "../store.ts";
import { createAccount, fields, findUserByEmail, isEmail, normalizeEmail, passwordProblems, presentUser } from "./auth-accounts.ts";

// E-mail confirmation and password reset by six-digit codes. The real service
// e-mails each code; this one keeps them in an outbox that the tests read
// through the control API. A code is random, good for one success, expires,
// and dies after a few wrong guesses so that six digits cannot be walked.

export type CodePurpose = "verify-email" | "reset-password";

interface PendingCode {
  code: string;
  expiresAt: number;
  attemptsLeft: number;
}

/** Wrong guesses a code survives; the next one ends it. */
export const CODE_ATTEMPTS = 5;

// Keyed by the data object, so that the control API's reset, which replaces
// the data, also empties the outbox.
const outboxes = new WeakMap<Data, Map<string, PendingCode>>();

function outbox(context: Context): Map<string, PendingCode> {
  let box = outboxes.get(context.data);
  if (!box) {
    box = new Map();
    outboxes.set(context.data, box);
  }
  return box;
}

const slot = (purpose: CodePurpose, email: string) => `${purpose}:${normalizeEmail(email)}`;

/** Makes a fresh code for the address, replacing any earlier one of the same purpose ("sends" it). */
export function sendCode(context: Context, purpose: CodePurpose, user: User): void {
  const code = String(randomInt(0, 1_000_000)).padStart(6, "0");
  outbox(context).set(slot(purpose, user.email), {
    code,
    expiresAt: Date.now() + context.options.codeLifetimeSeconds * 1000,
    attemptsLeft: CODE_ATTEMPTS,
  });
}

type CodeCheck = "ok" | "expired" | "invalid";

function checkCode(context: Context, purpose: CodePurpose, email: string, code: string, consume: boolean): CodeCheck {
  const box = outbox(context);
  const key = slot(purpose, email);
  const pending = box.get(key);
  if (!pending) return "invalid";
  if (pending.expiresAt <= Date.now()) {
    box.delete(key);
    return "expired";
  }
  const matches = code.length === pending.code.length && timingSafeEqual(Buffer.from(code), Buffer.from(pending.code));
  if (!matches) {
    pending.attemptsLeft -= 1;
    if (pending.attemptsLeft <= 0) box.delete(key);
    return "invalid";
  }
  if (consume) box.delete(key);
  return "ok";
}

function codeFailure(result: Exclude<CodeCheck, "ok">): Reply {
  return result === "expired"
    ? errorReply(400, "Code expiré", "CODE_EXPIRED")
    : errorReply(400, "Code invalide", "INVALID_CODE");
}

const ok = () => json({ success: true });

function emailAndCode(body: Record<string, unknown>): { email: string; code: string } | null {
  const { email, code } = body;
  if (!isEmail(email) || typeof code !== "string" || !/^\d{6}$/.test(code)) return null;
  return { email, code };
}

/** Sign-up as both builds' forms send it: the account, then the code that confirms its address. */
export function signUp(context: Context, body: Record<string, unknown>): Reply {
  const result = createAccount(context, body.email, body.password, body.name);
  if (!result.ok) return errorReply(result.status, result.error, result.code);
  sendCode(context, "verify-email", result.user);
  return json({ success: true, user: presentUser(result.user) }, 201);
}

export function registerAccountRoutes(router: Router, context: Context) {
  router.post("/api/auth/signup", (req) => signUp(context, fields(req)));

  router.post("/api/auth/verify-email", (req) => {
    const input = emailAndCode(fields(req));
    if (!input) return errorReply(400, "Code invalide", "INVALID_CODE");
    const user = findUserByEmail(context, input.email);
    const result = user ? checkCode(context, "verify-email", input.email, input.code, true) : "invalid";
    if (result !== "ok") return codeFailure(result);
    user!.emailVerified = true;
    return ok();
  });

  // These two answer alike whether or not the address has an account, so they
  // cannot be used to find out who is a user.
  router.post("/api/auth/resend-verification", (req) => {
    const { email } = fields(req);
    if (!isEmail(email)) return errorReply(400, "Email invalide");
    const user = findUserByEmail(context, email);
    if (user && !user.emailVerified) sendCode(context, "verify-email", user);
    return ok();
  });

  router.post("/api/auth/forgot-password", (req) => {
    const { email } = fields(req);
    if (!isEmail(email)) return errorReply(400, "Email invalide");
    const user = findUserByEmail(context, email);
    // An account that only signs in with Google has no password to reset.
    if (user?.passwordHash) sendCode(context, "reset-password", user);
    return ok();
  });

  router.post("/api/auth/verify-reset-code", (req) => {
    const input = emailAndCode(fields(req));
    if (!input) return errorReply(400, "Code invalide", "INVALID_CODE");
    const result = checkCode(context, "reset-password", input.email, input.code, false);
    return result === "ok" ? ok() : codeFailure(result);
  });

  router.post("/api/auth/reset-password", (req) => {
    const body = fields(req);
    const input = emailAndCode(body);
    if (!input) return errorReply(400, "Code invalide", "INVALID_CODE");
    const { password } = body;
    if (typeof password !== "string") return errorReply(400, "Mot de passe requis", "WEAK_PASSWORD");
    const problems = passwordProblems(password);
    // A weak password leaves the code usable for a second try.
    if (problems.length) return errorReply(400, `The password needs ${problems.join(", ")}`, "WEAK_PASSWORD");
    const user = findUserByEmail(context, input.email);
    const result = user ? checkCode(context, "reset-password", input.email, input.code, true) : "invalid";
    if (result !== "ok") return codeFailure(result);
    user!.passwordHash = hashPassword(password);
    // The code reached the address, which proves it.
    user!.emailVerified = true;
    return ok();
  });
}

/**
 * The outbox for tests:
 *   GET  /__test/auth-codes?email=    the codes waiting for an address, by purpose
 *   POST /__test/auth-codes/expire    {email, purpose?}: makes them expired now
 */
export function registerAccountControlRoutes(router: Router, context: Context) {
  router.get("/__test/auth-codes", (req) => {
    const email = req.query.get("email");
    if (!email) return errorReply(400, "email is required");
    const box = outbox(context);
    const entry = (purpose: CodePurpose) => {
      const pending = box.get(slot(purpose, email));
      return pending ? { code: pending.code, expiresAt: new Date(pending.expiresAt).toISOString() } : null;
    };
    return json({ "verify-email": entry("verify-email"), "reset-password": entry("reset-password") });
  });

  router.post("/__test/auth-codes/expire", (req) => {
    const { email, purpose } = fields(req);
    if (typeof email !== "string") return errorReply(400, "email is required");
    const purposes: CodePurpose[] = purpose === undefined ? ["verify-email", "reset-password"] : [purpose as CodePurpose];
    for (const p of purposes) {
      const pending = outbox(context).get(slot(p, email));
      if (pending) pending.expiresAt = Date.now() - 1;
    }
    return json({ ok: true });
  });
}
