"use client";

import { SessionProvider, signOut, useSession } from "next-auth/react";
import { usePathname, useRouter } from "next/navigation";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { ApiClient, getApiUrl, isDesktopBuild } from "@/lib/api/client";
import { SHELL_GLOBALS } from "@/lib/api/platform";
import { getWindowLabel, invoke } from "@/lib/bridge";
import { BridgeEvents, emit, emitTokenRefreshed, listenEvent } from "@/lib/bridge/events";
import { checkForUpdates } from "@/lib/platform/updater";
import { clearQueryCache } from "@/lib/query/provider";
import { toast } from "@/lib/toast";
import { markSignOutAsked } from "@/lib/writes/signed-out";
import { authDebug, authError, authLog, head8, messageOf, scrubbed } from "./log";
import { SessionRefresher } from "./refresh";
import {
  clearStoredSession,
  DESKTOP_ONLY_MESSAGE,
  exchangeOAuthCode,
  hasPendingSignIn,
  listenOAuthCallback,
  loadStoredSession,
  postForJson,
  readStoredSession,
  refreshSession,
  saveSession,
  sessionFromTokenResponse,
  startGoogleLogin,
} from "./session";
import type { AuthResult, DesktopSession, SessionStatus, SessionUser } from "./types";

export type { AuthResult, DesktopSession, SessionStatus, SessionUser } from "./types";
export {
  clearStoredSession,
  exchangeOAuthCode,
  listenOAuthCallback,
  loadStoredSession,
  refreshSession,
  saveSession,
  startGoogleLogin,
} from "./session";
export { decodeJwtPayload } from "./jwt";
export {
  classifyAuthFailure,
  hasSleptSince,
  isExpiringSoon,
  REFRESH_WINDOW_SECONDS,
  SESSION_CHECK_INTERVAL_MS,
  SESSION_MAX_CHECK_GAP_MS,
  SLEEP_GAP_MS,
  UNAUTHORIZED_REFRESH_THROTTLE_MS,
} from "./timing";

/** What the pages see of the session; the token itself is never exposed. */
export interface TauriSessionValue {
  session: { user: SessionUser } | null;
  status: SessionStatus;
  login(): Promise<void>;
  loginWithCredentials(email: string, password: string): Promise<AuthResult>;
  signup(email: string, password: string, name: string): Promise<AuthResult>;
  logout(): Promise<void>;
}

const TauriSessionContext = createContext<TauriSessionValue | null>(null);

export function useTauriSession(): TauriSessionValue {
  const value = useContext(TauriSessionContext);
  if (!value) throw new Error("useTauriSession must be used within TauriSessionProvider");
  return value;
}

/** The session where a provider is mounted; null in a page part drawn without one (the kit's harnesses). */
export function useTauriSessionOptional(): TauriSessionValue | null {
  return useContext(TauriSessionContext);
}

function environment() {
  const scope = typeof window === "undefined" ? {} : (window as unknown as Record<string, unknown>);
  return {
    isDesktop: isDesktopBuild(),
    userAgent: typeof navigator === "undefined" ? "navigator-missing" : navigator.userAgent,
    globals: Object.fromEntries(SHELL_GLOBALS.map((name) => [name, scope[name] !== undefined])),
  };
}

const isLoginPath = (path: string | null) => path === "/login" || path === "/login/";

function failure(body: Record<string, unknown> | null, fallback: string): AuthResult {
  const error = body && typeof body.error === "string" && body.error ? body.error : fallback;
  const code = body && typeof body.code === "string" ? body.code : undefined;
  return code === undefined ? { success: false, error } : { success: false, error, code };
}

/** The session of every window: the desktop build's keychain token, or the web build's cookie session. */
export function TauriSessionProvider({ children }: { children: ReactNode }) {
  const [desktop] = useState(isDesktopBuild);
  useEffect(() => {
    authDebug("env", environment());
  }, []);
  if (desktop) return <DesktopSessionProvider>{children}</DesktopSessionProvider>;
  return (
    <SessionProvider>
      <WebSessionProvider>{children}</WebSessionProvider>
    </SessionProvider>
  );
}

function useStatusTrace(status: SessionStatus, session: TauriSessionValue["session"]) {
  useEffect(() => {
    authDebug("status changed", { status, session });
  }, [status, session]);
}

function WebSessionProvider({ children }: { children: ReactNode }) {
  const { data, status } = useSession();
  const router = useRouter();
  const user = data?.user as (Partial<SessionUser> & { id?: unknown }) | undefined;
  const id = typeof user?.id === "string" ? user.id : "";
  const email = typeof user?.email === "string" ? user.email : null;
  const name = user?.name ?? null;
  const image = user?.image ?? null;
  const session = useMemo<TauriSessionValue["session"]>(
    () => (email === null ? null : { user: { id, email, name, image } }),
    [id, email, name, image],
  );
  useStatusTrace(status, session);

  const value = useMemo<TauriSessionValue>(() => ({
    session,
    status,
    login: async () => {
      authDebug("login click", { isDesktop: false });
      router.push("/login");
    },
    loginWithCredentials: async () => ({ success: false, error: DESKTOP_ONLY_MESSAGE }),
    signup: async () => ({ success: false, error: DESKTOP_ONLY_MESSAGE }),
    logout: async () => {
      markSignOutAsked();
      clearQueryCache();
      await signOut({ callbackUrl: "/login" });
    },
  }), [session, status, router]);

  return <TauriSessionContext.Provider value={value}>{children}</TauriSessionContext.Provider>;
}

function DesktopSessionProvider({ children }: { children: ReactNode }) {
  const router = useRouter();
  const pathname = usePathname();
  const [status, setStatus] = useState<SessionStatus>("loading");
  const [session, setSession] = useState<DesktopSession | null>(null);
  const [windowLabel, setWindowLabel] = useState<string | null>(null);

  const sessionRef = useRef<DesktopSession | null>(null);
  const windowLabelRef = useRef<string | null>(null);
  const oauthHandled = useRef(false);
  const lastCode = useRef<string | null>(null);

  // The session this window works with: the REST client sends its token.
  const hold = useCallback((next: DesktopSession | null) => {
    sessionRef.current = next;
    if (next) ApiClient.setAuthToken(next.token);
    else ApiClient.clearAuthToken();
    setSession(next);
  }, []);

  const refresherRef = useRef<SessionRefresher | null>(null);

  // Sign-out in this window. The generation goes up first, so a refresh still
  // in flight changes nothing when it lands. Every window then reads the
  // keychain again and follows.
  const signOutLocally = useCallback(async () => {
    refresherRef.current?.bumpGeneration();
    clearQueryCache();
    await clearStoredSession();
    hold(null);
    setStatus("unauthenticated");
    void emitTokenRefreshed();
  }, [hold]);

  refresherRef.current ??= new SessionRefresher({
    now: () => Date.now(),
    current: () => sessionRef.current,
    refreshSession,
    onRefreshed: async (next) => {
      await saveSession(next);
      hold(next);
      void emitTokenRefreshed();
    },
    onRejected: () => signOutLocally(),
    setUnauthorizedHandler: (handler) => ApiClient.setUnauthorizedHandler(handler),
  });
  const refresher = refresherRef.current;

  // Each keychain read that a change announced by "main" started, counted; `applied` is the count
  // of the last one whose answer this window took, `starting` whether the start-up has yet to
  // settle. A start-up still reading or checking when such an answer is taken gives way to it:
  // what it read is older than what "main" has stored since.
  const keychainReads = useRef({ started: 0, applied: 0, starting: true });

  // Start-up: the stored token, checked once with the service.
  useEffect(() => {
    const label = getWindowLabel();
    windowLabelRef.current = label;
    setWindowLabel(label);
    void checkForUpdates();
    let cancelled = false;
    const appliedAtStart = keychainReads.current.applied;
    const overtaken = () => cancelled || keychainReads.current.applied !== appliedAtStart;
    (async () => {
      await startUp();
      if (!cancelled) keychainReads.current.starting = false;
    })();
    async function startUp() {
      const stored = await loadStoredSession();
      authDebug("load session from storage", stored ? { user: stored.user, expiresAt: stored.expiresAt } : null);
      if (overtaken()) return;
      if (!stored) {
        setStatus("unauthenticated");
        return;
      }
      try {
        const answer = await fetch(getApiUrl("/api/user/settings"), {
          headers: { Authorization: `Bearer ${stored.token}` },
          credentials: "omit",
        });
        if (answer.status === 401) {
          authDebug("stored token rejected by server (401), clearing session");
          if (overtaken()) return;
          await clearStoredSession();
          if (!overtaken()) setStatus("unauthenticated");
          return;
        }
      } catch {
        // No answer, or the keychain could not be cleared: the stored session stands.
      }
      if (overtaken()) return;
      hold(stored);
      setStatus("authenticated");
    }
    return () => {
      cancelled = true;
    };
  }, [hold]);

  // Every window follows what "main" stores: a refresh, a sign-in, a sign-out.
  // Only a keychain that answers without a session signs the window out; one
  // that cannot be read (already logged) leaves the window as it is.
  useEffect(() => {
    let active = true;
    let stop: (() => void) | null = null;
    void listenEvent(BridgeEvents.AUTH_TOKEN_REFRESHED, async () => {
      const reads = keychainReads.current;
      const mine = ++reads.started;
      const read = await readStoredSession();
      // Only the newest read counts: an older one answering late would bring back what "main" replaced.
      if (!active || !read.readable || mine !== reads.started) return;
      reads.applied = mine;
      const starting = reads.starting;
      reads.starting = false;
      const next = read.session;
      if (next) {
        hold(next);
        setStatus("authenticated");
        authDebug("picked up refreshed token", { windowLabel: windowLabelRef.current });
      } else {
        ApiClient.clearAuthToken();
        // A window still starting has no session yet but is not signed out either: this read settles it.
        if (sessionRef.current || starting) {
          clearQueryCache();
          hold(null);
          setStatus("unauthenticated");
        }
      }
    }).then((fn) => {
      if (active) stop = fn;
      else fn();
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [hold]);

  // The browser sign-in's callback, in "main" only.
  const onCode = useCallback(async (code: string, state: string | null) => {
    if (code === lastCode.current) {
      authDebug("duplicate oauth code ignored", { code: head8(code) });
      return;
    }
    if (oauthHandled.current) return;
    // A code that no sign-in of this page asked for (a stray request to a
    // receiver still waiting, a sign-in started before a reload) is not ours:
    // the session stays as it is.
    if (!hasPendingSignIn()) {
      authLog("sign-in callback ignored: no browser sign-in in progress", { code: head8(code) });
      return;
    }
    oauthHandled.current = true;
    lastCode.current = code;
    setStatus("loading");
    authDebug("oauth callback received", { code: head8(code) });
    let next: DesktopSession | null = null;
    try {
      next = await exchangeOAuthCode(code, undefined, state ?? undefined);
      await saveSession(next);
      authDebug("token exchange success", { user: next.user, expiresAt: next.expiresAt });
      hold(next);
      setStatus("authenticated");
      toast.success("Successfully logged in!");
      router.push("/");
      void emitTokenRefreshed();
    } catch (error) {
      authError("OAuth exchange error:", scrubbed(error, [code, state, next?.token]));
      toast.error(`Failed to log in: ${messageOf(error)}`);
      setStatus("unauthenticated");
    }
  }, [hold, router]);

  const onError = useCallback((text: string) => {
    authError("OAuth error:", text);
    toast.error(`Authentication error: ${text}`);
    setStatus("unauthenticated");
  }, []);

  const callbacks = useRef({ onCode, onError });
  callbacks.current = { onCode, onError };

  useEffect(() => {
    if (!windowLabel) return;
    if (windowLabel !== "main") {
      authDebug("skipping oauth listener (not main window)", { windowLabel });
      return;
    }
    return listenOAuthCallback(
      (code, state) => void callbacks.current.onCode(code, state),
      (text) => callbacks.current.onError(text),
    );
  }, [windowLabel]);

  // The expiry watch and the 401 handler, while "main" holds a session.
  useEffect(() => {
    if (windowLabel !== "main" || status !== "authenticated" || !session) return;
    return refresher.watch();
  }, [refresher, windowLabel, status, session]);

  useEffect(() => {
    if (status !== "unauthenticated") return;
    oauthHandled.current = false;
    authDebug("status unauthenticated, reset oauthHandled");
  }, [status]);

  useEffect(() => {
    if (status !== "authenticated" || !isLoginPath(pathname)) return;
    authDebug("redirecting to / after auth", { pathname });
    router.replace("/");
  }, [status, pathname, router]);

  const login = useCallback(async () => {
    authDebug("login click", { isDesktop: true });
    try {
      await startGoogleLogin();
      oauthHandled.current = false;
      toast.info("Opening browser for login...");
    } catch (error) {
      authError("Failed to start OAuth flow:", scrubbed(error, []));
      toast.error(`Failed to start login: ${messageOf(error)}`);
    }
  }, []);

  const loginWithCredentials = useCallback(async (email: string, password: string): Promise<AuthResult> => {
    if (!isDesktopBuild()) return { success: false, error: DESKTOP_ONLY_MESSAGE };
    setStatus("loading");
    let token: string | undefined;
    try {
      const answer = await postForJson("/api/auth/tauri/credentials", { email, password });
      if (!answer.ok) {
        setStatus("unauthenticated");
        return failure(answer.body, "Login failed");
      }
      const next = sessionFromTokenResponse(answer.body);
      token = next.token;
      await saveSession(next);
      hold(next);
      setStatus("authenticated");
      toast.success("Connexion réussie !");
      router.push("/");
      void emitTokenRefreshed();
      return { success: true };
    } catch (error) {
      authError("Credentials login error:", scrubbed(error, [token, password]));
      setStatus("unauthenticated");
      return { success: false, error: messageOf(error, "Login failed") };
    }
  }, [hold, router]);

  const signup = useCallback(async (email: string, password: string, name: string): Promise<AuthResult> => {
    if (!isDesktopBuild()) return { success: false, error: DESKTOP_ONLY_MESSAGE };
    try {
      const answer = await postForJson("/api/auth/tauri/signup", { email, password, name });
      return answer.ok ? { success: true } : failure(answer.body, "Signup failed");
    } catch (error) {
      authError("Signup error:", scrubbed(error, [password]));
      return { success: false, error: messageOf(error, "Signup failed") };
    }
  }, []);

  const logout = useCallback(async () => {
    try {
      await emit(BridgeEvents.FOCUS_STATE, null);
    } catch {
      // the focus bar may be gone; sign-out goes on
    }
    try {
      await invoke("hide_focus_bar");
    } catch {
      // likewise
    }
    await signOutLocally();
    toast.success("Logged out successfully");
  }, [signOutLocally]);

  const exposed = useMemo<TauriSessionValue["session"]>(() => (session ? { user: session.user } : null), [session]);
  useStatusTrace(status, exposed);

  const value = useMemo<TauriSessionValue>(
    () => ({ session: exposed, status, login, loginWithCredentials, signup, logout }),
    [exposed, status, login, loginWithCredentials, signup, logout],
  );
  return <TauriSessionContext.Provider value={value}>{children}</TauriSessionContext.Provider>;
}
