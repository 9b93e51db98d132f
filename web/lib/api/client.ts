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

  static async get<T = unknown>(path: string): Promise<T> {
    const answer = await ApiClient.send("GET", path);
    if (!answer.ok) return ApiClient.fail("fetch", path, answer);
    return (await answer.json()) as T;
  }

  static async post<T = unknown>(path: string, body?: unknown): Promise<T> {
    const answer = await ApiClient.send("POST", path, body);
    if (!answer.ok) return ApiClient.fail("post to", path, answer);
    return (await answer.json()) as T;
  }

  static async put<T = unknown>(path: string, body?: unknown): Promise<T> {
    const answer = await ApiClient.send("PUT", path, body);
    if (!answer.ok) return ApiClient.fail("put to", path, answer);
    return (await answer.json()) as T;
  }

  static async patch<T = unknown>(path: string, body?: unknown): Promise<T> {
    const answer = await ApiClient.send("PATCH", path, body);
    if (!answer.ok) return ApiClient.fail("patch", path, answer);
    return (await answer.json()) as T;
  }

  /** Resolves with nothing when the service answers an empty body. */
  static async delete<T = unknown>(path: string): Promise<T | undefined> {
    const answer = await ApiClient.send("DELETE", path);
    if (!answer.ok) return ApiClient.fail("delete", path, answer);
    const text = await answer.text();
    if (text === "") return undefined;
    return JSON.parse(text) as T;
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

  private static send(method: string, path: string, body?: unknown): Promise<Response> {
    const init: RequestInit = {
      method,
      headers: ApiClient.getHeaders(),
      credentials: "include",
    };
    if (method === "POST" || method === "PUT" || method === "PATCH") {
      init.body = JSON.stringify(body);
    }
    // A transport failure rejects here and reaches the caller unchanged.
    return fetch(ApiClient.normalizeUrl(path), init);
  }
}
