import { buildSettings } from "@/lib/config";

// Console lines of the desktop session. "[tauri-auth]" lines are always
// written; "[tauri-auth-debug]" lines only with NEXT_PUBLIC_TAURI_AUTH_DEBUG=1.
// No line carries a whole token, authorization code, verifier or authorization
// address: where one identifies a code, state or challenge it shows its first
// 8 characters (`head8`).

const PREFIX = "[tauri-auth]";
const DEBUG_PREFIX = "[tauri-auth-debug]";

export function head8(value: string | null | undefined): string | null {
  return typeof value === "string" ? value.slice(0, 8) : null;
}

export function authLog(message: string, ...details: unknown[]): void {
  console.log(`${PREFIX} ${message}`, ...details);
}

export function authError(message: string, ...details: unknown[]): void {
  console.error(`${PREFIX} ${message}`, ...details);
}

export function isAuthDebugEnabled(): boolean {
  return buildSettings.authDebug;
}

export function authDebug(message: string, detail?: unknown): void {
  if (!isAuthDebugEnabled()) return;
  if (detail === undefined) console.log(DEBUG_PREFIX, message);
  else console.log(DEBUG_PREFIX, message, detail);
}

/** The text of a failure: an Error's message, or the plain text a rejected bridge command carries. */
export function messageOf(error: unknown, fallback = ""): string {
  if (error instanceof Error) return error.message || fallback;
  if (typeof error === "string") return error || fallback;
  if (error && typeof error === "object" && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message || fallback;
  }
  return error === undefined || error === null ? fallback : String(error);
}

/**
 * A failure as it may be logged: its text with every secret of the flow cut to
 * its first 8 characters. Errors from the shell or the network may quote what
 * they were given (an address, a token), so none is logged as it stands.
 */
export function scrubbed(error: unknown, secrets: (string | null | undefined)[]): string {
  let text = error instanceof Error ? `${error.name}: ${error.message}` : messageOf(error, String(error));
  const known = secrets.filter((s): s is string => typeof s === "string" && s.length > 8).sort((a, b) => b.length - a.length);
  for (const secret of known) text = text.split(secret).join(`${secret.slice(0, 8)}…`);
  return text;
}
