"use client";

import { MutationCache, QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";

import { BridgeEvents, listenEvent } from "@/lib/bridge/events";
import type { UnlistenFn } from "@/lib/bridge";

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

/** The page's query client, created on first use. */
export function getQueryClient(): QueryClient {
  // During the static export's prerender every render gets its own client.
  if (typeof window === "undefined") return createQueryClient();
  pageClient ??= createQueryClient();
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
