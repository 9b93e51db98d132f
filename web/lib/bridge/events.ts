import { emit as bridgeEmit, listen as bridgeListen, type UnlistenFn } from "./index";
import { isDesktopBuild } from "@/lib/api/platform";

/** Names of the events exchanged between the shell and the pages, and between pages. */
export const BridgeEvents = {
  OPEN_QUICK_ADD: "open-quick-add",
  OAUTH_CODE_RECEIVED: "oauth-code-received",
  OAUTH_ERROR: "oauth-error",
  INVALIDATE_QUERIES: "invalidate-queries",
  NAVIGATE_TO: "navigate-to",
  CREATE_TASK: "create-task",
  TASK_CREATED: "task-created",
  FOCUS_STATE: "focus-state",
  FOCUS_STATE_REQUEST: "focus-state-request",
  FOCUS_BAR_ACTION: "focus-bar-action",
  FOCUS_BAR_HOVER: "focus-bar-hover",
  AUTH_TOKEN_REFRESHED: "auth-token-refreshed",
} as const;

export type BridgeEventName = (typeof BridgeEvents)[keyof typeof BridgeEvents];

export interface InvalidateQueriesPayload {
  queryKeys: string[];
}

/**
 * Sends an event to every window (this one included). Never rejects: a failure is
 * logged and the caller carries on. Does nothing in the web build.
 */
export async function emit(event: string, payload?: unknown): Promise<void> {
  if (!isDesktopBuild()) return;
  try {
    await bridgeEmit(event, payload);
  } catch (error) {
    console.error(`[tauri-events] Failed to emit ${event}:`, error);
  }
}

/** Who sent an event: the emitting window's label as the shell stamped it, null for the shell itself. */
export interface EventOrigin {
  sender: string | null;
}

/**
 * Calls the handler with the payload and the origin of every arrival of the event. Resolves
 * to the function that stops listening; a no-op in the web build or when listening failed.
 */
export async function listenEvent<T = unknown>(
  event: string,
  handler: (payload: T, origin: EventOrigin) => void,
): Promise<UnlistenFn> {
  if (!isDesktopBuild()) return () => {};
  try {
    return await bridgeListen<T>(event, (arrival) =>
      handler(arrival.payload, { sender: typeof arrival.sender === "string" ? arrival.sender : null }),
    );
  } catch (error) {
    console.error(`[tauri-events] Failed to listen to ${event}:`, error);
    return () => {};
  }
}

/** Tells the other windows (the main one acts on it) that these collections changed. */
export function invalidateOtherWindows(queryKeys: string[]): Promise<void> {
  const payload: InvalidateQueriesPayload = { queryKeys };
  return emit(BridgeEvents.INVALIDATE_QUERIES, payload);
}

/** Tells every window to read the session token again. */
export function emitTokenRefreshed(): Promise<void> {
  return emit(BridgeEvents.AUTH_TOKEN_REFRESHED);
}
