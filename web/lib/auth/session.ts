import { ApiClient, getApiUrl, isDesktopBuild } from "@/lib/api/client";
import { invoke, openUrl, type UnlistenFn } from "@/lib/bridge";
import { BridgeEvents, listenEvent } from "@/lib/bridge/events";
import { buildSettings } from "@/lib/config";
import { buildAuthorizationUrl } from "./google";
import { decodeJwtPayload, userFromClaims } from "./jwt";
import { authError, authLog, head8, scrubbed } from "./log";
import { codeChallengeS256, createCodeVerifier } from "./pkce";
import { classifyAuthFailure } from "./timing";
import type { DesktopSession, RefreshOutcome, SessionUser, TokenResponse } from "./types";

// The desktop session's operations: the token in the keychain (through the
// shell), the browser sign-in with PKCE and a loopback redirect, the code
// exchange and the refresh. The provider in tauri-session.tsx drives them.

export const DESKTOP_ONLY_MESSAGE = "This sign-in is only available in the desktop app";
const SETUP_NOTES = "README.md";

interface StoredToken {
  token?: unknown;
  expires_at?: unknown;
}

/** The sign-in in progress, in this page's memory only. */
const pendingSignIn: { redirectUri: string | null; verifier: string | null; state: string | null } = {
  redirectUri: null,
  verifier: null,
  state: null,
};

/** Whether this page started a browser sign-in that a callback may complete: it holds the verifier and the state. */
export function hasPendingSignIn(): boolean {
  return pendingSignIn.verifier !== null && pendingSignIn.state !== null;
}

/** For tests: forgets the sign-in in progress. */
export function resetPendingSignIn(): void {
  pendingSignIn.redirectUri = null;
  pendingSignIn.verifier = null;
  pendingSignIn.state = null;
}

const nowSeconds = () => Math.floor(Date.now() / 1000);

/** What the keychain answered: the usable session (or none), or that it could not be read at all. */
export type StoredSessionRead = { readable: true; session: DesktopSession | null } | { readable: false };

/** The session the keychain holds, if it is there, readable and not expired. */
export async function loadStoredSession(): Promise<DesktopSession | null> {
  const read = await readStoredSession();
  return read.readable ? read.session : null;
}

/** As `loadStoredSession`, telling a keychain that could not be read (logged here) from one without a session. */
export async function readStoredSession(): Promise<StoredSessionRead> {
  if (!isDesktopBuild()) return { readable: true, session: null };
  let stored: StoredToken | null;
  try {
    stored = await invoke<StoredToken | null>("get_auth_token");
  } catch (error) {
    authError("Keychain access error:", error);
    return { readable: false };
  }
  return { readable: true, session: await usableSession(stored) };
}

async function usableSession(stored: StoredToken | null): Promise<DesktopSession | null> {
  if (!stored || typeof stored.token !== "string" || stored.token === "") return null;
  const token = stored.token;
  const payload = decodeJwtPayload(token);

  let expiresAt: number | null = null;
  if (stored.expires_at !== undefined && stored.expires_at !== null && stored.expires_at !== 0) {
    const value = Number(stored.expires_at);
    if (Number.isFinite(value)) expiresAt = value;
  }
  if (expiresAt === null) {
    const exp = payload ? Number(payload.exp) : NaN;
    if (payload?.exp === undefined || payload.exp === null || !Number.isFinite(exp)) return null;
    expiresAt = exp;
  }
  if (nowSeconds() > expiresAt) {
    try {
      await clearStoredSession();
    } catch (error) {
      authError("Failed to clear expired token:", scrubbed(error, [token]));
    }
    return null;
  }
  const user = payload ? userFromClaims(payload) : null;
  if (!user) return null;
  // The REST client gets the token from the window that takes this session (a read can be
  // overtaken by a newer one before it is taken).
  return { user, token, expiresAt };
}

/** Stores the session in the keychain, then hands the token to the REST client. */
export async function saveSession(session: DesktopSession): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("set_auth_token", { token: session.token, expiresAt: session.expiresAt });
  ApiClient.setAuthToken(session.token);
}

export async function clearStoredSession(): Promise<void> {
  if (!isDesktopBuild()) return;
  await invoke("clear_auth_token");
  ApiClient.clearAuthToken();
}

async function readJson(response: Response): Promise<Record<string, unknown> | null> {
  try {
    const value: unknown = await response.json();
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const errorText = (body: Record<string, unknown> | null, fallback: string) =>
  body && typeof body.error === "string" && body.error ? body.error : fallback;

function postJson(path: string, body?: unknown, headers: Record<string, string> = {}): Promise<Response> {
  return fetch(getApiUrl(path), {
    method: "POST",
    headers: { "Content-Type": "application/json", ...headers },
    credentials: "include",
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

/** A sign-in request whose answer is always JSON; an answer that is not JSON throws. */
export async function postForJson(path: string, body: unknown): Promise<{ ok: boolean; body: Record<string, unknown> | null }> {
  const answer = await postJson(path, body);
  const parsed: unknown = await answer.json();
  return { ok: answer.ok, body: parsed && typeof parsed === "object" ? (parsed as Record<string, unknown>) : null };
}

function asSessionUser(value: unknown): SessionUser | null {
  if (!value || typeof value !== "object") return null;
  const { id, email, name, image } = value as Record<string, unknown>;
  if (typeof id !== "string" || typeof email !== "string") return null;
  return { id, email, name: typeof name === "string" ? name : null, image: typeof image === "string" ? image : null };
}

/** A `TokenResponse` as the session it becomes; a malformed answer is a failure, never a session. */
export function sessionFromTokenResponse(body: unknown): DesktopSession {
  const answer = (body ?? {}) as Partial<TokenResponse>;
  const user = asSessionUser(answer.user);
  if (!user || typeof answer.token !== "string" || !answer.token || typeof answer.expires_at !== "number") {
    throw new Error("The service sent an incomplete sign-in answer");
  }
  return { user, token: answer.token, expiresAt: answer.expires_at };
}

/** Opens the consent page in the default browser; the redirect comes back through the loopback listener. */
export async function startGoogleLogin(): Promise<void> {
  const clientId = buildSettings.googleClientIdDesktop.trim();
  if (!clientId) throw new Error(`Missing GOOGLE_CLIENT_ID_DESKTOP configuration - see ${SETUP_NOTES}`);
  if (!isDesktopBuild()) throw new Error("The loopback sign-in redirect is only available in the desktop app");

  const redirectUri = await invoke<string>("start_oauth_listener");
  pendingSignIn.redirectUri = redirectUri;

  const stateAnswer = await postJson("/api/auth/tauri/state");
  const stateBody = await readJson(stateAnswer);
  if (!stateAnswer.ok) throw new Error(errorText(stateBody, "Failed to create OAuth state"));
  const state = stateBody && typeof stateBody.state === "string" && stateBody.state ? stateBody.state : null;
  if (!state) throw new Error("Failed to create OAuth state");

  const verifier = createCodeVerifier();
  const challenge = await codeChallengeS256(verifier);
  pendingSignIn.verifier = verifier;
  pendingSignIn.state = state;
  authLog("oauth start", {
    redirectUri,
    state: head8(state),
    challenge: head8(challenge),
    verifierLength: verifier.length,
  });

  const url = buildAuthorizationUrl({ clientId, redirectUri, state, codeChallenge: challenge });
  try {
    await openUrl(url);
  } catch (error) {
    authError("Failed to open OAuth URL:", scrubbed(error, [url, state, challenge, verifier]));
    window.open(url, "_blank");
  }
}

/** Trades the code from the redirect for the user and a token. */
export async function exchangeOAuthCode(code: string, redirectUri?: string, state?: string): Promise<DesktopSession> {
  const redirect = redirectUri || pendingSignIn.redirectUri;
  const verifier = pendingSignIn.verifier;
  const returnedState = state || pendingSignIn.state;
  if (!redirect) throw new Error("Missing redirect URI for token exchange");
  if (!verifier) throw new Error("Missing PKCE code verifier for token exchange");
  if (!returnedState) throw new Error("Missing OAuth state for token exchange");
  // The redirect must come back with the state this page obtained; anything else
  // is a redirect this page did not ask for.
  if (pendingSignIn.state && returnedState !== pendingSignIn.state) {
    throw new Error("OAuth state mismatch: this sign-in was not started here");
  }

  authLog("exchange code", {
    code: head8(code),
    redirectUri: redirect,
    state: head8(returnedState),
    verifierLength: verifier.length,
  });
  const answer = await postJson("/api/auth/tauri/token", {
    code,
    redirect_uri: redirect,
    code_verifier: verifier,
    state: returnedState,
  });
  const body = await readJson(answer);
  if (!answer.ok) throw new Error(errorText(body, "Failed to exchange code for token"));
  const session = sessionFromTokenResponse(body);
  ApiClient.setAuthToken(session.token);
  pendingSignIn.verifier = null;
  pendingSignIn.state = null;
  return session;
}

/** What the refresh endpoint's answer means for the session. */
export function refreshOutcomeOf(status: number, bodyText: string | null, session: DesktopSession): RefreshOutcome {
  if (status < 200 || status > 299) return { ok: false, kind: classifyAuthFailure(status), status };
  let body: unknown;
  try {
    body = JSON.parse(bodyText ?? "");
  } catch {
    return { ok: false, kind: "transient", status };
  }
  const { token, expires_at: expiresAt } = (body ?? {}) as Record<string, unknown>;
  if (typeof token !== "string" || typeof expiresAt !== "number") return { ok: false, kind: "transient", status };
  return { ok: true, session: { user: session.user, token, expiresAt } };
}

export async function refreshSession(session: DesktopSession): Promise<RefreshOutcome> {
  let answer: Response;
  try {
    answer = await postJson("/api/auth/tauri/refresh", undefined, { Authorization: `Bearer ${session.token}` });
  } catch {
    return { ok: false, kind: "transient", status: null };
  }
  let text: string | null = null;
  try {
    text = await answer.text();
  } catch {
    text = null;
  }
  return refreshOutcomeOf(answer.status, text, session);
}

let callbackRegistered = false;

/** Listens for the loopback receiver's two events; one registration per page. */
export function listenOAuthCallback(
  onCode: (code: string, state: string | null) => void,
  onError: (text: string) => void,
): UnlistenFn {
  if (!isDesktopBuild() || callbackRegistered) return () => {};
  callbackRegistered = true;
  let stopped = false;
  const stops: UnlistenFn[] = [];
  const keep = (stop: UnlistenFn) => (stopped ? stop() : stops.push(stop));

  void listenEvent<{ code?: unknown; state?: unknown }>(BridgeEvents.OAUTH_CODE_RECEIVED, (payload) => {
    if (!payload || typeof payload.code !== "string") return;
    onCode(payload.code, typeof payload.state === "string" ? payload.state : null);
  })
    .then(keep)
    .then(() => listenEvent<unknown>(BridgeEvents.OAUTH_ERROR, (payload) => onError(String(payload))))
    .then(keep);

  return () => {
    if (stopped) return;
    stopped = true;
    for (const stop of stops.splice(0)) stop();
    callbackRegistered = false;
  };
}
