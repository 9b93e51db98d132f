import { getApiUrl, isDesktopBuild } from "./platform";

export { getApiUrl, isDesktopBuild, isWebBuild } from "./platform";

/** A non-2xx answer of the service. `url` is the path as the caller passed it. */
export class ApiError extends Error {
  readonly status: number;
  readonly url: string;

  constructor(message: string, status: number, url: string) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.url = url;
  }
}

type Verb = "fetch" | "post to" | "put to" | "patch" | "delete";

/** How long a request may go without its whole answer before it fails. */
export const REQUEST_TIMEOUT_MS = 30_000;

/**
 * The page-wide time-out override: a positive number of milliseconds in this window slot
 * (the browser tests set it before the page loads, so a slow answer ends in a second).
 */
export const REQUEST_TIMEOUT_OVERRIDE = "__quorvelRequestTimeoutMs";

/** The time-out of the next request: the override when one is set, else `REQUEST_TIMEOUT_MS`. */
export function requestTimeoutMs(): number {
  if (typeof window === "undefined") return REQUEST_TIMEOUT_MS;
  const value = (window as unknown as Record<string, unknown>)[REQUEST_TIMEOUT_OVERRIDE];
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : REQUEST_TIMEOUT_MS;
}

/**
 * How a request ended without an answer of the service:
 *   - "not-confirmed": it may have reached the service, which may have done it (a time-out,
 *     or a connection that ended after the request went out);
 *   - "offline": the page had no network when it failed.
 */
export type TransportOutcome = "not-confirmed" | "offline";

/**
 * A request that had no answer within the time-out. It takes the road of a transport
 * failure (a `TypeError`, as `fetch` rejects when the network fails; no `ApiError`, no
 * unauthorized handler), so no screen waits forever. Its outcome is unknown.
 */
export class RequestTimeoutError extends TypeError {
  readonly outcome: TransportOutcome = "not-confirmed";

  constructor(method: string, path: string, timeoutMs: number = REQUEST_TIMEOUT_MS) {
    super(`Request timed out after ${timeoutMs / 1000} s: ${method} ${path}`);
    this.name = "RequestTimeoutError";
  }
}

/**
 * A write whose connection failed with no answer: the service may or may not have done
 * it ("not-confirmed"), unless the page had no network at all ("offline").
 */
export class WriteTransportError extends TypeError {
  readonly outcome: TransportOutcome;
  readonly cause: unknown;

  constructor(method: string, path: string, outcome: TransportOutcome, cause: unknown) {
    super(
      outcome === "offline"
        ? `Offline: ${method} ${path} was not sent`
        : `No answer for ${method} ${path}: ${cause instanceof Error ? cause.message : String(cause)}`,
    );
    this.name = "WriteTransportError";
    this.outcome = outcome;
    this.cause = cause;
  }
}

/** Whether the browser says it has no network. */
export function isKnownOffline(): boolean {
  return typeof navigator !== "undefined" && navigator.onLine === false;
}

/**
 * What kind of failure an error of a request is:
 *   - "rejected": the service answered with an error status (an `ApiError`);
 *   - "not-confirmed": no answer, and the service may have done it;
 *   - "offline": no answer, and the page had no network;
 *   - "failed": anything else (an unreadable answer, a refusal before sending).
 */
export type FailureKind = "rejected" | TransportOutcome | "failed";

export function failureKind(error: unknown): FailureKind {
  if (error instanceof ApiError) return "rejected";
  if (error instanceof RequestTimeoutError || error instanceof WriteTransportError) return error.outcome;
  return "failed";
}

/** Options of one request. */
export interface RequestOptions {
  /**
   * Sent as `Idempotency-Key`: the service does a write with a key once per user, and
   * answers a repeat of the key with the first result again.
   */
  idempotencyKey?: string;
}

// One page, one client: the token and the handler slot are page state, not per-request.
let authToken: string | null = null;
let unauthorizedHandler: (() => unknown) | null = null;

export class ApiClient {
  private constructor() {}

  static getAuthToken(): string | null {
    if (!isDesktopBuild()) return null;
    return authToken;
  }

  static setAuthToken(token: string): void {
    if (!isDesktopBuild()) return;
    authToken = token;
  }

  static clearAuthToken(): void {
    if (!isDesktopBuild()) return;
    authToken = null;
  }

  static setUnauthorizedHandler(handler: (() => unknown) | null | undefined): void {
    unauthorizedHandler = handler ?? null;
  }

  static getHeaders(options: RequestOptions = {}): Record<string, string> {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    const token = ApiClient.getAuthToken();
    if (token) headers.Authorization = `Bearer ${token}`;
    if (options.idempotencyKey) headers["Idempotency-Key"] = options.idempotencyKey;
    return headers;
  }

  static normalizeUrl(path: string): string {
    return isDesktopBuild() ? getApiUrl(path) : path;
  }

  static get<T = unknown>(path: string): Promise<T> {
    return ApiClient.request("GET", "fetch", path, undefined, readJson<T>);
  }

  static post<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<T> {
    return ApiClient.request("POST", "post to", path, body, readJson<T>, options);
  }

  static put<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<T> {
    return ApiClient.request("PUT", "put to", path, body, readJson<T>, options);
  }

  static patch<T = unknown>(path: string, body?: unknown, options?: RequestOptions): Promise<T> {
    return ApiClient.request("PATCH", "patch", path, body, readJson<T>, options);
  }

  /** Resolves with nothing when the service answers an empty body. */
  static delete<T = unknown>(path: string, options?: RequestOptions): Promise<T | undefined> {
    return ApiClient.request("DELETE", "delete", path, undefined, async (answer) => {
      const text = await answer.text();
      if (text === "") return undefined;
      return JSON.parse(text) as T;
    }, options);
  }

  /** The common failure step: always throws an `ApiError`. */
  static async fail(verb: Verb | string, path: string, answer: Response): Promise<never> {
    const body = await answer.text();
    if (answer.status === 401 && isDesktopBuild() && authToken !== null && unauthorizedHandler) {
      // Not awaited: the caller gets its error at once; the handler (a token refresh) runs on its own.
      try {
        const result = unauthorizedHandler();
        if (result && typeof (result as Promise<unknown>).catch === "function") {
          (result as Promise<unknown>).catch((error) => console.error("Unauthorized handler failed:", error));
        }
      } catch (error) {
        console.error("Unauthorized handler failed:", error);
      }
    }
    throw new ApiError(`Failed to ${verb} ${path}: ${body}`, answer.status, path);
  }

  /**
   * One request: send, check the status, read the answer. The whole of it runs under the
   * time-out, so an answer whose body stalls ends as well. A read's transport failure
   * reaches the caller unchanged; a write's says whether it may have been done.
   */
  private static async request<T>(
    method: string,
    verb: Verb,
    path: string,
    body: unknown,
    read: (answer: Response) => Promise<T>,
    options: RequestOptions = {},
  ): Promise<T> {
    const controller = new AbortController();
    let timedOut = false;
    const timeoutMs = requestTimeoutMs();
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, timeoutMs);
    const init: RequestInit = {
      method,
      headers: ApiClient.getHeaders(options),
      credentials: "include",
      signal: controller.signal,
    };
    if (method === "POST" || method === "PUT" || method === "PATCH") {
      init.body = JSON.stringify(body);
    }
    let answer: Response;
    try {
      answer = await fetch(ApiClient.normalizeUrl(path), init);
    } catch (error) {
      clearTimeout(timer);
      if (timedOut) throw new RequestTimeoutError(method, path, timeoutMs);
      if (method === "GET" || !(error instanceof TypeError)) throw error;
      throw new WriteTransportError(method, path, isKnownOffline() ? "offline" : "not-confirmed", error);
    }
    try {
      if (!answer.ok) return await ApiClient.fail(verb, path, answer);
      return await read(answer);
    } catch (error) {
      if (timedOut) throw new RequestTimeoutError(method, path, timeoutMs);
      // The answer's head came and its body broke off: the service has done the write.
      if (method !== "GET" && error instanceof TypeError && answer.ok) {
        throw new WriteTransportError(method, path, "not-confirmed", error);
      }
      throw error;
    } finally {
      clearTimeout(timer);
    }
  }
}

async function readJson<T>(answer: Response): Promise<T> {
  return (await answer.json()) as T;
}
