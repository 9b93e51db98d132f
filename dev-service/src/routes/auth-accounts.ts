import type { Context } from "../server.ts";
import type { Request } from "../http.ts";
import { signJwt } from "../jwt.ts";
import type { User } from "../records.ts";
import { hashPassword, newId, verifyPassword } from "../store.ts";

// Accounts as both sign-in paths see them: lookup by e-mail, password checks,
// sign-up, and the bearer tokens the desktop build holds.

export const normalizeEmail = (email: string) => email.trim().toLowerCase();

export function findUserByEmail(context: Context, email: string): User | undefined {
  const wanted = normalizeEmail(email);
  return context.data.users.find((u) => normalizeEmail(u.email) === wanted);
}

export function presentUser(user: User) {
  return { id: user.id, email: user.email, name: user.name, image: user.image };
}

/** A signed bearer token for the user, with the configured lifetime. */
export function issueToken(context: Context, user: User): { token: string; expires_at: number } {
  const now = Math.floor(Date.now() / 1000);
  const exp = now + context.options.tokenLifetimeSeconds;
  const token = signJwt(
    { sub: user.id, email: user.email, name: user.name, picture: user.image, exp, iat: now },
    context.options.jwtSecret,
  );
  return { token, expires_at: exp };
}

export const tokenResponse = (context: Context, user: User) => ({ user: presentUser(user), ...issueToken(context, user) });

const SPECIAL = "!@#$%^&*()_+-=[]{}|;:,.<>?";

/** The password rules the sign-up form shows; the service holds the same line. */
export function passwordProblems(password: string): string[] {
  const problems: string[] = [];
  if (password.length < 8) problems.push("at least 8 characters");
  if (!/[A-Z]/.test(password)) problems.push("a capital letter");
  if (!/[a-z]/.test(password)) problems.push("a small letter");
  if (!/[0-9]/.test(password)) problems.push("a digit");
  if (![...password].some((c) => SPECIAL.includes(c))) problems.push("a special character");
  return problems;
}

export const isEmail = (value: unknown): value is string =>
  typeof value === "string" && /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(value.trim());

export function fields(req: Request): Record<string, unknown> {
  const body = req.body;
  return body && typeof body === "object" && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
}

export type CredentialsCheck = { ok: true; user: User } | { ok: false; status: number; error: string; code: string };

/** E-mail and password sign-in, shared by the desktop endpoint and the web build's cookie session. */
export function checkCredentials(context: Context, email: unknown, password: unknown): CredentialsCheck {
  if (typeof email !== "string" || typeof password !== "string" || !email.trim() || !password) {
    return { ok: false, status: 400, error: "Email and password are required", code: "MISSING_FIELDS" };
  }
  const user = findUserByEmail(context, email);
  if (user && !user.passwordHash) {
    return { ok: false, status: 401, error: "This account signs in with Google", code: "USE_GOOGLE" };
  }
  if (!user || !verifyPassword(password, user.passwordHash)) {
    return { ok: false, status: 401, error: "Invalid email or password", code: "INVALID_CREDENTIALS" };
  }
  if (!user.emailVerified) {
    return { ok: false, status: 403, error: "Please verify your email address first", code: "EMAIL_NOT_VERIFIED" };
  }
  return { ok: true, user };
}

export type SignupResult = { ok: true; user: User } | { ok: false; status: number; error: string; code: string };

/** Creates an account that still has to confirm its e-mail address. */
export function createAccount(context: Context, email: unknown, password: unknown, name: unknown): SignupResult {
  if (!isEmail(email)) return { ok: false, status: 400, error: "A valid email address is required", code: "INVALID_EMAIL" };
  if (typeof name !== "string" || !name.trim()) return { ok: false, status: 400, error: "A name is required", code: "MISSING_NAME" };
  if (typeof password !== "string") return { ok: false, status: 400, error: "A password is required", code: "WEAK_PASSWORD" };
  const problems = passwordProblems(password);
  if (problems.length) {
    return { ok: false, status: 400, error: `The password needs ${problems.join(", ")}`, code: "WEAK_PASSWORD" };
  }
  const existing = findUserByEmail(context, email);
  if (existing) {
    return existing.passwordHash
      ? { ok: false, status: 409, error: "An account with this email already exists", code: "EMAIL_EXISTS" }
      : { ok: false, status: 409, error: "This email belongs to a Google account", code: "USE_GOOGLE" };
  }
  const user: User = {
    id: newId("user"), email: email.trim(), name: name.trim(), image: null,
    passwordHash: hashPassword(password), emailVerified: false,
  };
  context.data.users.push(user);
  return { ok: true, user };
}

