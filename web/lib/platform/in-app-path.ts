// Paths that other windows and the shell may send the main window to.

const PROBE_ORIGIN = "http://in-app.invalid";

/**
 * Whether a requested route stays inside the app: a path that starts with one "/"
 * (never "//" nor a backslash, which browsers read as another host), without
 * control characters, that still names a path of this origin once resolved.
 */
export function isInAppPath(path: unknown): path is string {
  if (typeof path !== "string" || !path.startsWith("/")) return false;
  if (path.startsWith("//") || path.includes("\\")) return false;
  if (/[\u0000-\u001f\u007f]/.test(path)) return false;
  try {
    const resolved = new URL(path, PROBE_ORIGIN);
    return resolved.origin === PROBE_ORIGIN && !resolved.pathname.startsWith("//");
  } catch {
    return false;
  }
}
