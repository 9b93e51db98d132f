// Build-time settings of the desktop build. next.config.mjs inlines them, so
// these reads are constants in the exported pages.
export const buildSettings = {
  /** The service's base address; empty means the local development service. */
  apiBaseUrl: process.env.API_BASE_URL ?? "",
  /** The identity provider's client id for the desktop browser sign-in. */
  googleClientIdDesktop: process.env.GOOGLE_CLIENT_ID_DESKTOP ?? "",
  /** "1" turns on the desktop session's trace lines. */
  authDebug: process.env.NEXT_PUBLIC_TAURI_AUTH_DEBUG === "1",
} as const;

export const DEV_SERVICE_URL = "http://localhost:8788";
