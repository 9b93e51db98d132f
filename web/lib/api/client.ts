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
 * A request that had no answer within `REQUEST_TIMEOUT_MS`. It takes the road of a
 * transport failure (a `TypeError`, as `fetch` rejects when the network fails; no
 * `ApiError`, no unauthorized handler), so no screen waits forever.
 */
export class RequestTimeoutError extends TypeError {
  constructor(method: string, path: string) {
    super(`Request timed out after ${REQUEST_TIMEOUT_MS / 1000} s: ${method} ${path}`);
    this.name = "RequestTimeoutError";
  }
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

  static getHeaders(): Record<string, string> {
    const headers: Record<string, string> = { "Content-Type": "application/json" };
    const token = ApiClient.getAuthToken();
    if (token) headers.Authorization = `Bearer ${token}`;
    return headers;
  }

  static normalizeUrl(path: string): string {
    return isDesktopBuild() ? getApiUrl(path) : path;
  }

  static get<T = unknown>(path: string): Promise<T> {
    return ApiClient.request("GET", "fetch", path, undefined, readJson<T>);
  }

  static post<T = unknown>(path: string, body?: unknown): Promise<T> {
    return ApiClient.request("POST", "post to", path, body, readJson<T>);
  }

  static put<T = unknown>(path: string, body?: unknown): Promise<T> {
    return ApiClient.request("PUT", "put to", path, body, readJson<T>);
  }

  static patch<T = unknown>(path: string, body?: unknown): Promise<T> {
    return ApiClient.request("PATCH", "patch", path, body, readJson<T>);
  }

  /** Resolves with nothing when the service answers an empty body. */
  static delete<T = unknown>(path: string): Promise<T | undefined> {
    return ApiClient.request("DELETE", "delete", path, undefined, async (answer) => {
      const text = await answer.text();
      if (text === "") return undefined;
      return JSON.parse(text) as T;
    });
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
   * time-out, so an answer whose body stalls ends as well.
   */
  private static async request<T>(
    method: string,
    verb: Verb,
    path: string,
    body: unknown,
    read: (answer: Response) => Promise<T>,
  ): Promise<T> {
    const controller = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, REQUEST_TIMEOUT_MS);
    const init: RequestInit = {
      method,
      headers: ApiClient.getHeaders(),
      credentials: "include",
      signal: controller.signal,
    };
    if (method === "POST" || method === "PUT" || method === "PATCH") {
      init.body = JSON.stringify(body);
    }
    try {
      // A transport failure rejects here and reaches the caller unchanged.
      const answer = await fetch(ApiClient.normalizeUrl(path), init);
      if (!answer.ok) return await ApiClient.fail(verb, path, answer);
      return await read(answer);
    } catch (error) {
      if (timedOut) throw new RequestTimeoutError(method, path);
      throw error;
    } finally {
      clearTimeout(timer);
    }
  }
}

async function readJson<T>(answer: Response): Promise<T> {
  return (await answer.json()) as T;
}
