import { useMutation, useQueryClient, type QueryClient, type QueryKey, type UseMutationResult } from "@tanstack/react-query";

import { invalidateOtherWindows } from "@/lib/bridge/events";
import { toast, type ToastId } from "@/lib/toast";

// The one shape of every write of the data layer:
//   1. a loading toast, when the write has one;
//   2. optimistic: cancel the fetches in flight under the key, keep the cached value,
//      put the changed value in its place (only while the key holds a value);
//   3. send;
//   4. success: the success toast in place of the loading one, the hook's own cache
//      work, invalidation of the affected keys, "invalidate-queries" to the other windows;
//   5. failure: the kept value goes back, then the key is invalidated (a second write
//      in flight that succeeded is not lost with it), the error toast, the console.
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
}

export interface WriteSpec<TData, TVars, TCache = unknown> {
  /** The request; it may read the cache as the optimistic step left it. */
  request: (vars: TVars, client: QueryClient) => Promise<TData>;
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
  const options = { ...(toastId !== undefined ? { id: toastId } : {}), ...(description ? { description } : {}) };
  toast[kind](text, options);
}

/** A mutation of the query cache that follows the steps above. */
export function useWrite<TData, TVars, TCache = unknown>(
  spec: WriteSpec<TData, TVars, TCache>,
): UseMutationResult<TData, Error, TVars, WriteContext<TCache>> {
  const client = useQueryClient();
  return useMutation<TData, Error, TVars, WriteContext<TCache>>({
    mutationFn: (vars) => {
      const refused = spec.refuse?.(vars);
      if (refused) return Promise.reject(new WriteRefusedError(refused));
      return spec.request(vars, client);
    },
    onMutate: async (vars) => {
      const context: WriteContext<TCache> = { tempId: temporaryId(), hasSnapshot: false };
      const refused = spec.refuse?.(vars);
      if (refused) return { ...context, refused };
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
        client.setQueryData<TCache>(spec.optimistic.key, context.previous);
        void client.invalidateQueries({ queryKey: spec.optimistic.key });
      }
      spec.recover?.(client, error, vars);
      const message = typeof spec.error === "function" ? spec.error(error, vars) : spec.error;
      if (message) showToast(message, "error", context?.toastId);
      else if (context?.toastId !== undefined) toast.dismiss(context.toastId);
      console.error(spec.logLabel ?? `${typeof spec.error === "string" ? spec.error : "Write failed"}:`, error);
    },
  });
}
