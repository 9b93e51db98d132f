// How one write is sent until its outcome is known. A write whose answer never came (a
// time-out, a connection that ended after the request went out) is not a failure: the
// service may have done it. It is checked by reading the service's data again, and ends
// as done (kept) or not done. A write made while the page has no network waits for the
// network, said as offline, and is sent once it is back. Retries of one create carry the
// same Idempotency-Key, so the service never makes a second record.
import { failureKind, isKnownOffline, type RequestOptions } from "@/lib/api/client";

/** What a check answers when the service's data does not hold the write. */
export const NOT_KEPT: unique symbol = Symbol("not kept");
export type Verdict<T> = T | typeof NOT_KEPT;

/** The write had no answer and the service's data shows it was not done. */
export class NotKeptError extends Error {
  readonly cause: unknown;
  constructor(cause: unknown) {
    super(`Not done by the service: ${cause instanceof Error ? cause.message : String(cause)}`);
    this.name = "NotKeptError";
    this.cause = cause;
  }
}

/** The write had no answer and its outcome could not be read either (the service cannot be reached). */
export class NotConfirmedError extends Error {
  readonly cause: unknown;
  constructor(cause: unknown) {
    super(`Not confirmed: ${cause instanceof Error ? cause.message : String(cause)}`);
    this.name = "NotConfirmedError";
    this.cause = cause;
  }
}

/** What a write's screen is told while its outcome is not known yet. */
export type WriteNotice = "offline" | "sending" | "checking";

export interface WriteRun<T> {
  send(options: RequestOptions): Promise<T>;
  /** Reads the service's data again: the write's result when the data holds it, else NOT_KEPT. */
  confirm?: () => Promise<Verdict<T>>;
  /** The Idempotency-Key of the write's intent, when it is a create. */
  idempotencyKey?: string;
  notify(notice: WriteNotice): void;
  /** Resolves once the page has its network again. */
  waitOnline?: () => Promise<void>;
}

export interface WriteResult<T> {
  data: T;
  /** True when the outcome was known only after a wait or a check (the screen said so). */
  late: boolean;
}

/** How many times a write that failed for want of network is tried again. */
export const OFFLINE_ROUNDS = 5;

/** Resolves when the browser says it is online again (at once when it already is). */
export function waitForOnline(): Promise<void> {
  if (!isKnownOffline() || typeof window === "undefined") return Promise.resolve();
  return new Promise((resolve) => {
    const done = () => {
      window.removeEventListener("online", done);
      clearInterval(poll);
      resolve();
    };
    window.addEventListener("online", done);
    // The event is the way; the poll only covers a browser that misses it.
    const poll = setInterval(() => !isKnownOffline() && done(), 2_000);
  });
}

export async function runWrite<T>(run: WriteRun<T>): Promise<WriteResult<T>> {
  const waitOnline = run.waitOnline ?? waitForOnline;
  const options: RequestOptions = run.idempotencyKey ? { idempotencyKey: run.idempotencyKey } : {};
  let late = false;
  // After a send that failed offline, the request may have gone out before the network did.
  let checkFirst = false;
  for (let round = 0; ; round += 1) {
    if (isKnownOffline()) {
      late = true;
      run.notify("offline");
      await waitOnline();
      run.notify("sending");
    }
    if (checkFirst && run.confirm) {
      let verdict: Verdict<T> | null = null;
      try {
        verdict = await run.confirm();
      } catch {
        // Unreadable yet: sending again is safe (a create carries its key), so send.
      }
      if (verdict !== null && verdict !== NOT_KEPT) return { data: verdict, late: true };
    }
    try {
      return { data: await run.send(options), late };
    } catch (error) {
      const kind = failureKind(error);
      if (kind === "offline" && round < OFFLINE_ROUNDS) {
        checkFirst = true;
        continue;
      }
      if (kind !== "not-confirmed" && kind !== "offline") throw error;
      run.notify("checking");
      if (!run.confirm) throw new NotConfirmedError(error);
      let verdict: Verdict<T>;
      try {
        verdict = await run.confirm();
      } catch {
        throw new NotConfirmedError(error);
      }
      if (verdict === NOT_KEPT) throw new NotKeptError(error);
      return { data: verdict, late: true };
    }
  }
}

/** Stable text of a value: object keys in order, so equal variables give equal texts. */
export function stableText(value: unknown): string {
  return JSON.stringify(value, (_key, inner: unknown) => {
    if (inner === null || typeof inner !== "object" || Array.isArray(inner)) return inner;
    return Object.fromEntries(Object.entries(inner as Record<string, unknown>).sort(([a], [b]) => a.localeCompare(b)));
  });
}

/**
 * The Idempotency-Keys of the page's create intents. An intent is a kind of create and its
 * variables: while it has not succeeded, every try of it gets the same key; once the
 * service has confirmed it, the next create with the same variables is a new intent.
 */
export class IntentKeys {
  private readonly keys = new Map<string, string>();

  constructor(private readonly fresh: () => string = randomKey) {}

  key(scope: string, variables: unknown): string {
    const intent = `${scope}\u0000${stableText(variables)}`;
    let key = this.keys.get(intent);
    if (!key) {
      key = this.fresh();
      this.keys.set(intent, key);
    }
    return key;
  }

  /** The intent succeeded: its key is spent. */
  done(scope: string, variables: unknown): void {
    this.keys.delete(`${scope}\u0000${stableText(variables)}`);
  }
}

/** A key of its own, for a write that is one intent by itself (an edit, a delete). */
export function randomKey(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** The page's create intents. */
export const intentKeys = new IntentKeys();
