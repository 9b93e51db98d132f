// The web build's session can end underneath the page (its cookie expired or was removed):
// the first write the service refuses as unauthorized says so here, and the dashboard takes
// the page to the sign-in at once.
import { ApiError, isWebBuild } from "@/lib/api/client";

const listeners = new Set<() => void>();
let signOutAsked = false;

/** Whether a write's error means the web session has ended. */
export function isSignedOutError(error: unknown): boolean {
  return isWebBuild() && error instanceof ApiError && error.status === 401;
}

export function reportSignedOut(): void {
  for (const listener of [...listeners]) listener();
}

export function onSignedOut(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The user signs out on purpose: what is left unsaved is not kept for the next sign-in. */
export function markSignOutAsked(): void {
  signOutAsked = true;
}

/** Whether the session's end was asked for by the user (it then keeps no drafts). */
export function wasSignOutAsked(): boolean {
  return signOutAsked;
}
