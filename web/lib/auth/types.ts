/** The signed-in user as every window sees it. */
export interface SessionUser {
  id: string;
  email: string;
  name: string | null;
  image: string | null;
}

/** A desktop window's session: the user, the bearer token and its expiry (seconds since the epoch). */
export interface DesktopSession {
  user: SessionUser;
  token: string;
  expiresAt: number;
}

/** The service's answer to a desktop sign-in. */
export interface TokenResponse {
  user: SessionUser;
  token: string;
  expires_at: number;
}

export type AuthFailureKind = "unauthorized" | "transient";

export type RefreshOutcome =
  | { ok: true; session: DesktopSession }
  | { ok: false; kind: AuthFailureKind; status: number | null };

export type SessionStatus = "loading" | "authenticated" | "unauthenticated";

export type AuthResult = { success: true } | { success: false; error: string; code?: string };
