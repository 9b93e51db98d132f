import { ApiError } from "@/lib/api/client";
import type { ExternalItemList } from "@/lib/types";

// Which body the side panel shows for a provider's items answer: the first state that applies.

export type PanelBodyState = "loading" | "failed" | "connect" | "reconnect" | "configure" | "empty" | "filtered-out" | "list";

export interface PanelRead {
  data: ExternalItemList | undefined;
  isLoading: boolean;
  isError: boolean;
  error?: unknown;
}

/** Whether a failed request was refused because the connection's authorisation expired (409 "needs_reauth"). */
export function isNeedsReauthError(error: unknown): boolean {
  return error instanceof ApiError && error.status === 409 && error.message.includes("needs_reauth");
}

export function panelBodyState(read: PanelRead, shownCount: number, usesSourceConfigs: boolean): PanelBodyState {
  const { data } = read;
  // An answer in hand wins over a failed refetch: a working connection never turns into "Connect".
  // An expired connection refused the list itself: reconnecting is the way out, not a retry.
  if (!data) {
    if (read.isLoading || !read.isError) return "loading";
    return isNeedsReauthError(read.error) ? "reconnect" : "failed";
  }
  if (!data.connected) return "connect";
  if (data.items.length === 0) {
    if (data.needsReauth) return "reconnect";
    if (usesSourceConfigs && Object.keys(data.nextCursors ?? {}).length === 0) return "configure";
    return "empty";
  }
  return shownCount === 0 ? "filtered-out" : "list";
}

/** The tables whose next page can be asked for, with their cursors. */
export function pendingCursors(data: ExternalItemList | undefined): { configId: string; cursor: string }[] {
  return Object.entries(data?.nextCursors ?? {})
    .filter((entry): entry is [string, string] => typeof entry[1] === "string" && entry[1] !== "")
    .map(([configId, cursor]) => ({ configId, cursor }));
}
