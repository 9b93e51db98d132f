/**
 * Accounts for the browser tests, made through the dev-service's own routes so
 * that parallel spec files never share one: confirmed e-mail accounts,
 * Google-only accounts (through the service's stand-in for Google's consent
 * screen), and the codes the service would have e-mailed.
 */
import { createHash, randomBytes } from "node:crypto";
import type { BrowserContext, Page } from "playwright-core";
import { serviceUrl } from "./browser.ts";

export const PASSWORD = "Frame-pass-1!";

let unique = 0;
export const uniqueEmail = (tag: string) => `${tag}-${Date.now().toString(36)}-${++unique}@frame.test`;

export async function servicePost<T = Record<string, unknown>>(path: string, body: unknown): Promise<{ status: number; body: T }> {
  const res = await fetch(`${serviceUrl()}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  return { status: res.status, body: (await res.json()) as T };
}

export type Purpose = "verify-email" | "reset-password";

/** The code waiting for an address, or null. */
export async function pendingCode(email: string, purpose: Purpose): Promise<string | null> {
  const res = await fetch(`${serviceUrl()}/__test/auth-codes?email=${encodeURIComponent(email)}`);
  if (!res.ok) throw new Error(`auth-codes: ${res.status} ${await res.text()}`);
  const codes = (await res.json()) as Record<Purpose, { code: string } | null>;
  return codes[purpose]?.code ?? null;
}

export async function expireCodes(email: string): Promise<void> {
  await servicePost("/__test/auth-codes/expire", { email });
}

/** A confirmed account with PASSWORD. */
export async function verifiedUser(name = "Frame Tester"): Promise<{ email: string; id: string }> {
  const email = uniqueEmail("user");
  const signup = await servicePost<{ user: { id: string } }>("/api/auth/signup", { email, password: PASSWORD, name });
  if (signup.status !== 201) throw new Error(`signup: ${JSON.stringify(signup.body)}`);
  const code = await pendingCode(email, "verify-email");
  const verified = await servicePost("/api/auth/verify-email", { email, code });
  if (verified.status !== 200) throw new Error(`verify: ${JSON.stringify(verified.body)}`);
  return { email, id: signup.body.user.id };
}

/** An account that only signs in with Google: made by a desktop browser sign-in through the consent stand-in. */
export async function googleOnlyUser(): Promise<string> {
  const email = uniqueEmail("google");
  const { body: stateBody } = await servicePost<{ state: string }>("/api/auth/tauri/state", {});
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const redirectUri = "http://127.0.0.1:50999/callback";
  const authorizationUrl = new URL("https://accounts.google.com/o/oauth2/v2/auth");
  for (const [key, value] of Object.entries({
    client_id: "e2e", redirect_uri: redirectUri, response_type: "code", state: stateBody.state,
    code_challenge: challenge, code_challenge_method: "S256",
  })) authorizationUrl.searchParams.set(key, value);
  const { body: consent } = await servicePost<{ code: string }>("/__test/oauth/authorize", {
    authorizationUrl: authorizationUrl.toString(), email,
  });
  const exchange = await servicePost("/api/auth/tauri/token", {
    code: consent.code, redirect_uri: redirectUri, code_verifier: verifier, state: stateBody.state,
  });
  if (exchange.status !== 200) throw new Error(`google sign-in: ${JSON.stringify(exchange.body)}`);
  return email;
}

/** Signs in on the web build's login page; resolves once the page has left for the dashboard. */
export async function signInOnLoginPage(page: Page, email: string, password: string): Promise<void> {
  await page.goto(`${serviceUrl()}/login/`);
  await page.getByPlaceholder("Email").fill(email);
  await page.getByPlaceholder("Mot de passe", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Se connecter" }).click();
  await page.waitForURL(/\/backlog\/$/);
}

/**
 * Signs a browser context in to the web build's cookie session through the
 * service's own sign-in form post, without loading a page (the context's
 * request client shares its cookies).
 */
export async function signInContext(context: BrowserContext, email: string, password: string): Promise<void> {
  const csrf = await context.request.get(`${serviceUrl()}/api/auth/csrf`);
  const { csrfToken } = (await csrf.json()) as { csrfToken: string };
  const answer = await context.request.post(`${serviceUrl()}/api/auth/callback/credentials`, {
    form: { csrfToken, email, password, json: "true" },
  });
  if (!answer.ok()) throw new Error(`sign-in: ${answer.status()} ${await answer.text()}`);
}

/** Fills the six boxes by pasting into the first one, as a user pasting from an e-mail does. */
export async function pasteCode(page: Page, text: string): Promise<void> {
  const first = page.getByLabel("Digit 1");
  await first.focus();
  await page.evaluate((value) => {
    const data = new DataTransfer();
    data.setData("text/plain", value);
    document.activeElement?.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

/** The texts of the toasts on screen. */
export async function toastTexts(page: Page): Promise<string[]> {
  return page.locator("[data-sonner-toast]").allInnerTexts();
}

/** A fresh confirmed account signed in on the web build's login page: its id and the session cookie its requests carry. */
export async function signedInWebUser(page: Page, name: string): Promise<{ id: string; sessionCookie: string }> {
  const user = await verifiedUser(name);
  await signInOnLoginPage(page, user.email, PASSWORD);
  const cookie = (await page.context().cookies()).find((c) => c.name === "quorvel.session-token");
  if (!cookie) throw new Error("signed in without a session cookie");
  return { id: user.id, sessionCookie: `quorvel.session-token=${cookie.value}` };
}

/** Closes every toast through its own close button, so the next one counts alone. */
export async function clearToasts(page: Page): Promise<void> {
  await page.evaluate(() =>
    document.querySelectorAll<HTMLButtonElement>("[data-sonner-toast] [data-close-button]").forEach((b) => b.click()));
  await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0);
}
