"use client";

import { focusManager, MutationCache, notifyManager, QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";

import { BridgeEvents, listenEvent } from "@/lib/bridge/events";
import type { UnlistenFn } from "@/lib/bridge";
import { isWebBuild } from "@/lib/api/platform";

// The cache tells the screens of a change at the end of the task that made it, not in a task of its
// own: a card dropped on a day is drawn there in the very next frame, its write's optimistic answer
// already on screen (a timer between them lets a frame or two pass first).
notifyManager.setScheduler(queueMicrotask);

export const QUERY_DEFAULTS = {
  staleTime: 60_000,
  gcTime: 300_000,
  retry: 1,
} as const;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    mutationCache: new MutationCache({
      onError: (error, _variables, _context, mutation) => {
        // Mutations that handle their own failure report it their own way.
        if (mutation.options.onError) return;
        console.error("Mutation error:", error);
      },
    }),
    defaultOptions: {
      queries: {
        staleTime: QUERY_DEFAULTS.staleTime,
        gcTime: QUERY_DEFAULTS.gcTime,
        refetchOnWindowFocus: true,
        retry: QUERY_DEFAULTS.retry,
      },
      mutations: { retry: false },
    },
  });
}

// One client per page, kept for the page's life; emptied, never replaced, at sign-out.
let pageClient: QueryClient | null = null;

/**
 * Makes the cache's "the window regained focus" also fire when the window itself gets the focus,
 * not only when the page becomes visible: two browser windows side by side are both visible, and
 * the user coming back to one of them must see what the other wrote.
 */
export function watchWindowFocus(target: Window = window): void {
  focusManager.setEventListener((handleFocus) => {
    const listener = () => handleFocus();
    target.addEventListener("visibilitychange", listener, false);
    target.addEventListener("focus", listener, false);
    return () => {
      target.removeEventListener("visibilitychange", listener);
      target.removeEventListener("focus", listener);
    };
  });
}

/**
 * How the collections that several tabs edit refetch on focus. The web build has no event between
 * its tabs, so they are read again every time the tab comes back, fresh or not; the desktop build
 * hears the other windows' writes ("invalidate-queries") and keeps the default.
 */
export function sharedRefetchOnFocus(): true | "always" {
  return isWebBuild() ? "always" : true;
}

/** The page's query client, created on first use. */
export function getQueryClient(): QueryClient {
  // During the static export's prerender every render gets its own client.
  if (typeof window === "undefined") return createQueryClient();
  if (!pageClient) {
    if (isWebBuild()) watchWindowFocus();
    pageClient = createQueryClient();
  }
  return pageClient;
}

/** Removes every cached query and mutation of the page's client, if it has one. */
export function clearQueryCache(): void {
  if (!pageClient) return;
  pageClient.getQueryCache().clear();
  pageClient.getMutationCache().clear();
}

export function QueryProvider({ children }: { children: ReactNode }) {
  return <QueryClientProvider client={getQueryClient()}>{children}</QueryClientProvider>;
}

/**
 * Marks stale every query whose key begins with one of the texts (queries that
 * are on screen refetch). Payloads that are not a list of texts are ignored.
 */
export function invalidateQueryPrefixes(client: QueryClient, queryKeys: unknown): Promise<void> {
  if (!Array.isArray(queryKeys)) return Promise.resolve();
  const prefixes = queryKeys.filter((key): key is string => typeof key === "string");
  return Promise.all(prefixes.map((prefix) => client.invalidateQueries({ queryKey: [prefix] }))).then(() => {});
}

/**
 * Listens for other windows' writes ("invalidate-queries") and invalidates the
 * named collections in this page's cache. The main window's frame calls it while
 * mounted; the returned function stops listening.
 */
export function listenForInvalidations(client: QueryClient = getQueryClient()): Promise<UnlistenFn> {
  return listenEvent<{ queryKeys?: unknown } | null>(BridgeEvents.INVALIDATE_QUERIES, (payload) => {
    void invalidateQueryPrefixes(client, payload?.queryKeys);
  });
}
