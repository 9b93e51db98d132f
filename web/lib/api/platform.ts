import { buildSettings, DEV_SERVICE_URL } from "@/lib/config";

// The shell's page-side bridge defines these globals before any page script runs.
export const SHELL_GLOBALS = ["__TAURI_INTERNALS__", "__TAURI__", "__TAURI_IPC__", "__TAURI_METADATA__"] as const;

// The shell's user agent carries this mark (compared in lower case).
const SHELL_USER_AGENT_MARK = "tauri";

/** True when the page runs inside the desktop shell. Evaluated on every call, never cached. */
export function isDesktopBuild(): boolean {
  if (typeof window === "undefined") return false;
  const scope = window as unknown as Record<string, unknown>;
  if (SHELL_GLOBALS.some((name) => scope[name] !== undefined && scope[name] !== null)) return true;
  const userAgent = typeof navigator !== "undefined" ? navigator.userAgent : "";
  return (userAgent ?? "").toLowerCase().includes(SHELL_USER_AGENT_MARK);
}

export function isWebBuild(): boolean {
  return !isDesktopBuild();
}

/** The service's base address: only the desktop build talks to an absolute address. */
export function serviceBaseUrl(): string {
  if (!isDesktopBuild()) return "";
  const configured = buildSettings.apiBaseUrl.trim();
  return configured === "" ? DEV_SERVICE_URL : configured;
}

/** The base address followed by the path ("/" put in front when missing). */
export function getApiUrl(path: string): string {
  const withSlash = path.startsWith("/") ? path : `/${path}`;
  return `${serviceBaseUrl()}${withSlash}`;
}
