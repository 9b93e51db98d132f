"use client";

import * as React from "react";
import { WifiOff } from "lucide-react";

import { isKnownOffline } from "@/lib/api/client";
import { cn } from "@/lib/utils";
import { waitForOnline } from "@/lib/writes/outcome";

import { LoadFailure } from "./load-failure";

// Heavy pieces (the editor, the timeline, the chart) are fetched the first time they are shown.
// A fetch that fails is tried again, never remembered as failed for the page's life (which is
// what React.lazy and next/dynamic do with a rejected import): without network it waits for
// the network and tries again; with network a few tries, then a failure with a way to retry.

/** Tries made while the browser says it is online, before the piece shows its failure. */
export const ONLINE_TRIES = 3;
/** The wait before the next try online, times the tries made so far. */
export const RETRY_STEP_MS = 1_000;

export interface RetryDeps {
  offline(): boolean;
  waitOnline(): Promise<void>;
  sleep(ms: number): Promise<void>;
  /** Told each time a try failed without network (the piece then says it waits for it). */
  onOffline?(): void;
}

const DEFAULT_DEPS: RetryDeps = {
  offline: isKnownOffline,
  waitOnline: waitForOnline,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

/** Runs `load` until it answers: offline failures wait for the network, online ones are tried ONLINE_TRIES times. */
export async function loadWithRetry<T>(load: () => Promise<T>, deps: RetryDeps = DEFAULT_DEPS): Promise<T> {
  let onlineFailures = 0;
  for (;;) {
    try {
      return await load();
    } catch (error) {
      if (deps.offline()) {
        console.warn("Code not loaded without network, trying again once it is back:", error);
        deps.onOffline?.();
        await deps.waitOnline();
        continue;
      }
      onlineFailures += 1;
      if (onlineFailures >= ONLINE_TRIES) throw error;
      console.warn("Code not loaded, trying again:", error);
      await deps.sleep(RETRY_STEP_MS * onlineFailures);
    }
  }
}

type LoadState<P> =
  | { status: "idle" | "loading"; offline: boolean }
  | { status: "ready"; component: React.ComponentType<P> }
  | { status: "failed" };

export interface OnDemandOptions {
  /** Shown while the code is on its way; `offline` while it waits for the network. */
  loading: (state: { offline: boolean }) => React.ReactNode;
  /** The failure's words ("Couldn't load the timeline."). */
  failure: string;
  failureClassName?: string;
}

export type OnDemandComponent<P> = React.FC<P> & {
  /** Fetches the code ahead of its first use; the same fetch the piece itself waits on. */
  preload(): Promise<void>;
};

const IDLE = { status: "idle", offline: false } as const;

/** A component whose code is fetched on first render (or on `preload`), tried again as above. */
export function onDemand<P extends object>(load: () => Promise<React.ComponentType<P>>, options: OnDemandOptions): OnDemandComponent<P> {
  let state: LoadState<P> = IDLE;
  let running: Promise<void> | null = null;
  const listeners = new Set<() => void>();
  const set = (next: LoadState<P>) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };
  const subscribe = (listener: () => void) => {
    listeners.add(listener);
    return () => listeners.delete(listener);
  };

  const start = (): Promise<void> => {
    if (state.status === "ready") return Promise.resolve();
    if (running) return running;
    set({ status: "loading", offline: false });
    running = loadWithRetry(load, {
      ...DEFAULT_DEPS,
      onOffline: () => set({ status: "loading", offline: true }),
      waitOnline: async () => {
        await DEFAULT_DEPS.waitOnline();
        set({ status: "loading", offline: false });
      },
    }).then(
      (component) => set({ status: "ready", component }),
      (error: unknown) => {
        console.error(`${options.failure}`, error);
        set({ status: "failed" });
      },
    ).finally(() => {
      running = null;
    });
    return running;
  };

  function OnDemandPiece(props: P) {
    // The prerender and the hydration draw the loading state; the page then draws what it has.
    const current = React.useSyncExternalStore(subscribe, () => state, () => IDLE as LoadState<P>);
    React.useEffect(() => {
      if (current.status === "idle") void start();
      if (current.status !== "failed") return;
      // The network coming back is a try of its own.
      const retry = () => void start();
      window.addEventListener("online", retry);
      return () => window.removeEventListener("online", retry);
    }, [current.status]);

    if (current.status === "ready") return <current.component {...props} />;
    if (current.status === "failed") {
      return <LoadFailure message={options.failure} onRetry={() => void start()} className={options.failureClassName} />;
    }
    return <>{options.loading({ offline: current.status === "loading" && current.offline })}</>;
  }

  return Object.assign(OnDemandPiece, { preload: start });
}

/** Said in place of a piece that waits for the network to fetch its code. */
export function OfflineNote({ what, className }: { what: string; className?: string }) {
  return (
    <div role="status" className={cn("flex items-center gap-2 text-sm text-muted-foreground", className)}>
      <WifiOff className="h-4 w-4 shrink-0" aria-hidden />
      You are offline: {what} loads when the connection is back.
    </div>
  );
}
