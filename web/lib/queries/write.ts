import { useRef } from "react";
import { useMutation, useQueryClient, type QueryClient, type QueryKey, type UseMutationResult } from "@tanstack/react-query";

import type { RequestOptions } from "@/lib/api/client";
import { invalidateOtherWindows } from "@/lib/bridge/events";
import { toast, type ToastId } from "@/lib/toast";
import {
  intentKeys, NotConfirmedError, NotKeptError, randomKey, runWrite, type Verdict, type WriteNotice,
} from "@/lib/writes/outcome";
import { isSignedOutError, reportSignedOut } from "@/lib/writes/signed-out";
import { holdWrite } from "@/lib/writes/unconfirmed";

// The one shape of every write of the data layer:
//   1. a loading toast, when the write has one;
//   2. optimistic: cancel the fetches in flight under the key, keep the cached value,
//      put the changed value in its place (only while the key holds a value);
//   3. send;
//   4. success: the success toast in place of the loading one, the hook's own cache
//      work, invalidation of the affected keys, "invalidate-queries" to the other windows;
//   5. failure: the kept value goes back, then the key is invalidated (a second write
//      in flight that succeeded is not lost with it), the error toast, the console.
// A write without an answer (a time-out, a connection that ended) is "not confirmed": the
// toast says so, `confirm` reads the service's data again, and the write ends as a success
// when the data holds it, as a failure (the data as the service holds it) when not. Without
// network the write waits, the toast says "You are offline", and it goes once the network is
// back. A create carries an Idempotency-Key that its retries reuse. In the web build, an
// unauthorized answer means the session ended: the page goes to the sign-in.
// Screens call `mutate(variables, callbacks)`; their callbacks run after the hook's.

/** A toast a write shows; a bare text is a success toast on success and an error toast on failure. */
export interface WriteToast {
  text: string;
  description?: string;
  kind?: "success" | "error" | "warning" | "info";
}

type ToastSpec<Args extends unknown[]> = string | ((...args: Args) => WriteToast | string | null);
type KeysSpec<TData, TVars, K> = readonly K[] | ((data: TData, vars: TVars) => readonly K[]);

export interface WriteContext<TCache> {
  /** The temporary id an optimistic row of this write carries ("temp-" and the time in milliseconds). */
  tempId: string;
  toastId?: ToastId;
  /** The cached value before the optimistic change; absent when the key held nothing. */
  previous?: TCache;
  hasSnapshot: boolean;
  /** Why the write was refused before anything happened. */
  refused?: string;
  /** The outcome came only after a wait or a check. */
  late?: boolean;
  /** The cache holds what the service answered to the check; nothing is to be put back. */
  fresh?: boolean;
}

export interface WriteSpec<TData, TVars, TCache = unknown> {
  /**
   * The request; it may read the cache as the optimistic step left it. `options` carry the
   * write's Idempotency-Key: every request passes them on.
   */
  request: (vars: TVars, client: QueryClient, options: RequestOptions) => Promise<TData>;
  /** A create: each intent (these variables, until the service confirmed them) sends one Idempotency-Key. */
  keyed?: string;
  /**
   * After a write without an answer: reads the service's data again (into the cache) and
   * answers the write's result when the data holds it, NOT_KEPT when it does not.
   */
  confirm?: (vars: TVars, client: QueryClient, context: WriteContext<TCache>) => Promise<Verdict<TData>>;
  optimistic?: {
    key: QueryKey;
    apply: (cached: TCache, vars: TVars, context: WriteContext<TCache>) => TCache;
  };
  loading?: string;
  success?: ToastSpec<[TData, TVars]>;
  /** The error toast; a function answering null shows none (the loading toast is dismissed). */
  error: ToastSpec<[unknown, TVars]>;
  /** What the console line of a failure starts with. */
  logLabel?: string;
  /** Cache work of the hook after success, before the invalidation. */
  settle?: (client: QueryClient, data: TData, vars: TVars, context: WriteContext<TCache>) => void;
  /** Cache work of the hook after a failure, after the restore. */
  recover?: (client: QueryClient, error: unknown, vars: TVars) => void;
  invalidate?: KeysSpec<TData, TVars, QueryKey>;
  /** First elements of the keys the other windows must refresh. */
  emit?: KeysSpec<TData, TVars, string>;
  /** A reason to send nothing at all (a row the service has not created yet); null lets the write go. */
  refuse?: (vars: TVars) => string | null;
}

/** A write that was refused before it sent anything; the screen's failure callback receives it. */
export class WriteRefusedError extends Error {
  constructor(reason: string) {
    super(reason);
    this.name = "WriteRefusedError";
  }
}

let lastTemporaryTime = 0;

/** "temp-" and the time in milliseconds; two ids made in one millisecond still differ. */
export function temporaryId(): string {
  lastTemporaryTime = Math.max(Date.now(), lastTemporaryTime + 1);
  return `temp-${lastTemporaryTime}`;
}

export function isTemporaryId(id: string | null | undefined): boolean {
  return typeof id === "string" && id.startsWith("temp-");
}

/** The refusal of a write to a row that is still being created. */
export function refuseTemporary(...ids: (string | null | undefined)[]): string | null {
  return ids.some(isTemporaryId) ? "The task is still being created" : null;
}

function resolveKeys<TData, TVars, K>(spec: KeysSpec<TData, TVars, K> | undefined, data: TData, vars: TVars): readonly K[] {
  if (!spec) return [];
  return typeof spec === "function" ? spec(data, vars) : spec;
}

function showToast(spec: WriteToast | string, fallback: "success" | "error", toastId: ToastId | undefined) {
  const { text, description, kind = fallback } = typeof spec === "string" ? { text: spec } : spec;
  // A toast taking another's place gets its own description and duration, not the old one's.
  const options = toastId !== undefined ? { id: toastId, description, duration: undefined } : description ? { description } : {};
  toast[kind](text, options);
}

export const OFFLINE_TEXT = "You are offline";
export const OFFLINE_KEPT = "The change is kept and will be sent once the connection is back.";
export const NOT_CONFIRMED_TEXT = "Not confirmed";
export const NOT_CONFIRMED_CHECKING = "No answer came from the service: checking what it holds…";
export const NOT_CONFIRMED_UNREAD = "The service could not be reached to check this change: what you see is what it last said.";
export const NOT_KEPT_DESCRIPTION = "The service did not get it.";

/** The toast of a write that waits or is checked, in place of its loading toast. */
function noticeToast(notice: WriteNotice, loading: string | undefined, toastId: ToastId | undefined): ToastId {
  const options = toastId !== undefined ? { id: toastId } : {};
  if (notice === "offline") return toast.warning(OFFLINE_TEXT, { ...options, description: OFFLINE_KEPT, duration: Infinity });
  if (notice === "checking") return toast.loading(NOT_CONFIRMED_TEXT, { ...options, description: NOT_CONFIRMED_CHECKING });
  return toast.loading(loading ?? "Sending…", { ...options, description: undefined, duration: undefined });
}

/** Shows how a write ended when it did not end with the service's answer to it. */
function failureToast(error: unknown, errorText: WriteToast | string | null, toastId: ToastId | undefined) {
  if (error instanceof NotConfirmedError) {
    toast.warning(NOT_CONFIRMED_TEXT, { ...(toastId !== undefined ? { id: toastId, duration: undefined } : {}), description: NOT_CONFIRMED_UNREAD });
    return;
  }
  if (errorText) {
    const spec = typeof errorText === "string" ? { text: errorText } : errorText;
    showToast(error instanceof NotKeptError && !spec.description ? { ...spec, description: NOT_KEPT_DESCRIPTION } : spec, "error", toastId);
  } else if (toastId !== undefined) toast.dismiss(toastId);
}

/** A mutation of the query cache that follows the steps above. */
export function useWrite<TData, TVars, TCache = unknown>(
  spec: WriteSpec<TData, TVars, TCache>,
): UseMutationResult<TData, Error, TVars, WriteContext<TCache>> {
  const client = useQueryClient();
  // The contexts of the optimistic step, taken by the send that follows it (the library
  // hands the send only the variables).
  const handoff = useRef<{ vars: TVars; context: WriteContext<TCache> }[]>([]);
  const releases = useRef(new Map<WriteContext<TCache>, () => void>());

  const takeContext = (vars: TVars): WriteContext<TCache> => {
    const index = handoff.current.findIndex((entry) => Object.is(entry.vars, vars));
    const at = index >= 0 ? index : 0;
    const [entry] = handoff.current.splice(at, 1);
    return entry?.context ?? { tempId: temporaryId(), hasSnapshot: false };
  };

  return useMutation<TData, Error, TVars, WriteContext<TCache>>({
    networkMode: "always",
    mutationFn: async (vars) => {
      const context = takeContext(vars);
      const refused = spec.refuse?.(vars);
      if (refused) throw new WriteRefusedError(refused);
      const scope = spec.keyed;
      const result = await runWrite<TData>({
        send: (options) => spec.request(vars, client, options),
        confirm: spec.confirm
          ? async () => {
              const verdict = await spec.confirm!(vars, client, context);
              context.fresh = true;
              return verdict;
            }
          : undefined,
        // A create's key is its intent's, reused by the retries of a later press; any other
        // write is one intent per press, and its key only covers the resends of that press
        // (the browser's own after a cut connection, the one after an outage).
        idempotencyKey: scope ? intentKeys.key(scope, vars) : randomKey(),
        notify: (notice) => {
          context.toastId = noticeToast(notice, spec.loading, context.toastId);
        },
      });
      if (scope) intentKeys.done(scope, vars);
      context.late = result.late;
      return result.data;
    },
    onMutate: async (vars) => {
      const context: WriteContext<TCache> = { tempId: temporaryId(), hasSnapshot: false };
      handoff.current.push({ vars, context });
      const refused = spec.refuse?.(vars);
      if (refused) {
        context.refused = refused;
        return context;
      }
      releases.current.set(context, holdWrite());
      if (spec.loading) context.toastId = toast.loading(spec.loading);
      if (spec.optimistic) {
        const { key, apply } = spec.optimistic;
        await client.cancelQueries({ queryKey: key });
        const previous = client.getQueryData<TCache>(key);
        if (previous !== undefined) {
          context.previous = previous;
          context.hasSnapshot = true;
          client.setQueryData<TCache>(key, apply(previous, vars, context));
        }
      }
      return context;
    },
    onSuccess: (data, vars, context) => {
      const message = typeof spec.success === "function" ? spec.success(data, vars) : spec.success;
      if (message) showToast(message, "success", context.toastId);
      else if (context.late) toast.success("Saved", context.toastId !== undefined ? { id: context.toastId, description: undefined, duration: undefined } : {});
      else if (context.toastId !== undefined) toast.dismiss(context.toastId);
      spec.settle?.(client, data, vars, context);
      for (const key of resolveKeys(spec.invalidate, data, vars)) void client.invalidateQueries({ queryKey: key });
      const emitted = resolveKeys(spec.emit, data, vars);
      if (emitted.length > 0) void invalidateOtherWindows([...emitted]);
    },
    onError: (error, vars, context) => {
      if (context?.refused) {
        console.warn(`${spec.logLabel ?? "Write refused:"}`, context.refused);
        return;
      }
      if (spec.optimistic && context?.hasSnapshot) {
        // After a check the cache holds the service's own data: that is what stays.
        if (!context.fresh) client.setQueryData<TCache>(spec.optimistic.key, context.previous);
        void client.invalidateQueries({ queryKey: spec.optimistic.key });
      }
      spec.recover?.(client, error, vars);
      if (isSignedOutError(error)) {
        if (context?.toastId !== undefined) toast.dismiss(context.toastId);
        reportSignedOut();
        return;
      }
      const message = typeof spec.error === "function" ? spec.error(error, vars) : spec.error;
      failureToast(error, message, context?.toastId);
      console.error(spec.logLabel ?? `${typeof spec.error === "string" ? spec.error : "Write failed"}:`, error);
    },
    onSettled: (_data, _error, _vars, context) => {
      if (!context) return;
      releases.current.get(context)?.();
      releases.current.delete(context);
    },
  });
}

export interface PlainWrite<T> {
  /** Sends with the options given (they carry the write's Idempotency-Key). */
  send: (options: RequestOptions) => Promise<T>;
  confirm?: () => Promise<Verdict<T>>;
  /** The loading text shown again when a kept write goes once the network is back. */
  loading?: string;
}

/**
 * A write outside the query hooks (focus mode's ports): the same waiting, checking and
 * sign-out steps, its toasts only while the outcome is not known. The caller reports
 * failures; an unauthorized answer of the web build has already been told.
 */
export async function sendWrite<T>(write: PlainWrite<T>): Promise<T> {
  const release = holdWrite();
  let toastId: ToastId | undefined;
  try {
    const result = await runWrite<T>({
      send: write.send,
      confirm: write.confirm,
      idempotencyKey: randomKey(),
      notify: (notice) => {
        toastId = noticeToast(notice, write.loading, toastId);
      },
    });
    if (result.late && toastId !== undefined) toast.success("Saved", { id: toastId, description: undefined, duration: undefined });
    return result.data;
  } catch (error) {
    if (toastId !== undefined) toast.dismiss(toastId);
    if (isSignedOutError(error)) reportSignedOut();
    throw error;
  } finally {
    release();
  }
}
