// The REST client against the real dev-service over HTTP. The desktop build is
// the presence of the shell's globals; the base address is a build setting read
// when the module loads, so each case loads the module afresh.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { startService, type Service } from "../../../dev-service/src/server.ts";

type ClientModule = typeof import("./client");

let service: Service;

beforeAll(async () => {
  service = await startService({ port: 0, testMode: true });
});
afterAll(() => service.close());
afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__TAURI__;
  vi.unstubAllEnvs();
});

function asDesktop() {
  (window as unknown as Record<string, unknown>).__TAURI__ = {};
}

async function loadClient(baseUrl: string): Promise<ClientModule> {
  vi.stubEnv("API_BASE_URL", baseUrl);
  vi.resetModules();
  return import("./client");
}

/** A desktop-build client whose base address is the test's dev-service. */
async function desktopClient(): Promise<ClientModule> {
  asDesktop();
  return loadClient(service.url);
}

async function control(path: string, body: unknown) {
  const res = await fetch(`${service.url}/__test/${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`control ${path}: ${res.status}`);
  return res.json();
}

async function lastRequest() {
  const log = (await (await fetch(`${service.url}/__test/requests`)).json()) as Array<{
    method: string;
    path: string;
    query: string;
    headers: Record<string, string>;
    body: string;
  }>;
  return log[log.length - 1];
}

describe("getApiUrl", () => {
  it.each([
    { base: "", path: "api/tasks", expected: "http://localhost:8788/api/tasks" },
    { base: "   ", path: "/api/tasks", expected: "http://localhost:8788/api/tasks" },
    { base: "  https://service.example  ", path: "api/tags?id=1", expected: "https://service.example/api/tags?id=1" },
  ])("desktop build, base $base and path $path", async ({ base, path, expected }) => {
    asDesktop();
    const { getApiUrl, ApiClient } = await loadClient(base);
    expect(getApiUrl(path)).toBe(expected);
    expect(ApiClient.normalizeUrl(path)).toBe(expected);
  });

  it("web build: a path relative to the page, and normalizeUrl leaves the path as it is", async () => {
    const { getApiUrl, ApiClient, isWebBuild } = await loadClient("https://service.example");
    expect(isWebBuild()).toBe(true);
    expect(getApiUrl("api/tasks")).toBe("/api/tasks");
    expect(ApiClient.normalizeUrl("api/tasks")).toBe("api/tasks");
  });
});

describe("ApiClient requests", () => {
  it("sends each verb with JSON headers, the bearer token and the body, and returns the answer's JSON", async () => {
    const { ApiClient } = await desktopClient();
    const { token } = await control("token", {});
    ApiClient.setAuthToken(token);

    const tasks = await ApiClient.get<unknown[]>("/api/tasks");
    expect(Array.isArray(tasks)).toBe(true);
    const sent = await lastRequest();
    expect(sent.headers["content-type"]).toBe("application/json");
    expect(sent.headers.authorization).toBe(`Bearer ${token}`);

    for (const [call, method] of [
      [() => ApiClient.post("/api/echo", { a: 1 }), "POST"],
      [() => ApiClient.put("/api/echo", { a: 1 }), "PUT"],
      [() => ApiClient.patch("/api/echo", { a: 1 }), "PATCH"],
    ] as const) {
      await control("fault", { method, path: "/api/echo$", status: 200, body: { answered: method } });
      await expect(call()).resolves.toEqual({ answered: method });
      const request = await lastRequest();
      expect(request.method).toBe(method);
      expect(JSON.parse(request.body)).toEqual({ a: 1 });
    }
  });

  it("without a token sends no Authorization header", async () => {
    const { ApiClient } = await desktopClient();
    await ApiClient.get("/api/tasks").catch(() => undefined);
    expect((await lastRequest()).headers.authorization).toBeUndefined();
    expect(ApiClient.getHeaders()).toEqual({ "Content-Type": "application/json" });
  });

  it.each([
    { verb: "fetch", run: (c: ClientModule["ApiClient"], p: string) => c.get(p), method: "GET" },
    { verb: "post to", run: (c: ClientModule["ApiClient"], p: string) => c.post(p, {}), method: "POST" },
    { verb: "put to", run: (c: ClientModule["ApiClient"], p: string) => c.put(p, {}), method: "PUT" },
    { verb: "patch", run: (c: ClientModule["ApiClient"], p: string) => c.patch(p, {}), method: "PATCH" },
    { verb: "delete", run: (c: ClientModule["ApiClient"], p: string) => c.delete(p), method: "DELETE" },
  ])("a $method answered 500 rejects with the verb $verb in its message", async ({ verb, run, method }) => {
    const { ApiClient, ApiError } = await desktopClient();
    await control("fault", { method, path: "/api/tasks", status: 500, body: '{"error":"boom"}' });
    const path = "/api/tasks?id=a%20b";
    const error = await run(ApiClient, path).then(
      () => null,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({
      name: "ApiError",
      message: `Failed to ${verb} ${path}: {"error":"boom"}`,
      status: 500,
      url: path,
    });
  });

  it("a 2xx without JSON fails with the JSON reader's error, not an ApiError", async () => {
    const { ApiClient, ApiError } = await desktopClient();
    await control("fault", { method: "POST", path: "/api/tasks", status: 204 });
    const noContent = await ApiClient.post("/api/tasks", { title: "x" }).catch((e: unknown) => e);
    expect(noContent).toBeInstanceOf(SyntaxError);

    await control("fault", { method: "GET", path: "/api/tasks", status: 200, body: "<html>not json</html>" });
    const html = await ApiClient.get("/api/tasks").catch((e: unknown) => e);
    expect(html).toBeInstanceOf(SyntaxError);
    expect(html).not.toBeInstanceOf(ApiError);
  });

  it("DELETE: an empty 2xx body resolves with nothing, a JSON body with its value", async () => {
    const { ApiClient } = await desktopClient();
    await control("fault", { method: "DELETE", path: "/api/tasks", status: 200 });
    await expect(ApiClient.delete("/api/tasks?id=1")).resolves.toBeUndefined();
    await control("fault", { method: "DELETE", path: "/api/tasks", status: 204 });
    await expect(ApiClient.delete("/api/tasks?id=1")).resolves.toBeUndefined();
    await control("fault", { method: "DELETE", path: "/api/tasks", status: 200, body: { deleted: 1 } });
    await expect(ApiClient.delete("/api/tasks?id=1")).resolves.toEqual({ deleted: 1 });
  });

  it("a transport failure reaches the caller unchanged and calls no handler", async () => {
    asDesktop();
    const dead = await startService({ port: 0 });
    await dead.close();
    const { ApiClient, ApiError } = await loadClient(dead.url);
    const handler = vi.fn();
    ApiClient.setAuthToken("held");
    ApiClient.setUnauthorizedHandler(handler);
    const error = await ApiClient.get("/api/tasks").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toBeInstanceOf(ApiError);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("the time-out", () => {
  afterEach(() => vi.useRealTimers());

  it("fails a request that had no answer for 30 s the way a transport failure does", async () => {
    const { ApiClient, ApiError, RequestTimeoutError } = await desktopClient();
    const handler = vi.fn();
    ApiClient.setAuthToken("held");
    ApiClient.setUnauthorizedHandler(handler);
    // The service holds the answer for a minute; only the client's own timer is advanced.
    await control("fault", { method: "POST", path: "/api/tasks$", delayMs: 60_000 });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let settled: unknown = "pending";
    const request = ApiClient.post("/api/tasks", { title: "x" }).then(
      (value) => (settled = value),
      (error: unknown) => (settled = error),
    );
    await vi.advanceTimersByTimeAsync(29_999);
    await new Promise((resolve) => setImmediate(resolve));
    expect(settled).toBe("pending");

    await vi.advanceTimersByTimeAsync(1);
    await request;
    expect(settled).toBeInstanceOf(RequestTimeoutError);
    expect(settled).toBeInstanceOf(TypeError);
    expect(settled).not.toBeInstanceOf(ApiError);
    expect((settled as Error).message).toBe("Request timed out after 30 s: POST /api/tasks");
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("the unauthorized handler", () => {
  it.each([
    { build: "desktop", token: true, calls: 1 },
    { build: "desktop", token: false, calls: 0 },
    { build: "web", token: true, calls: 0 },
  ])("a 401 in the $build build with token=$token calls it $calls time(s) and still rejects", async ({ build, token, calls }) => {
    if (build === "desktop") asDesktop();
    const { ApiClient, ApiError } = await loadClient(service.url);
    const handler = vi.fn();
    ApiClient.setUnauthorizedHandler(handler);
    if (token) ApiClient.setAuthToken("expired-token");
    // The web build requests a relative path; in the test's Node that cannot be
    // fetched, so answer it through the fault on the absolute address instead.
    const path = build === "desktop" ? "/api/user/settings" : `${service.url}/api/user/settings`;
    const error = await ApiClient.get(path).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as InstanceType<typeof ApiError>).status).toBe(401);
    expect(handler).toHaveBeenCalledTimes(calls);
  });

  it("rejects at once while the handler's refresh is still running: the client never waits for it", async () => {
    const { ApiClient, ApiError } = await desktopClient();
    ApiClient.setAuthToken("expired-token");
    let finishRefresh!: () => void;
    const refresh = new Promise<void>((resolve) => (finishRefresh = resolve));
    const handler = vi.fn(() => refresh);
    ApiClient.setUnauthorizedHandler(handler);
    // An awaited handler would hold this request until the refresh ends, which it only does below.
    const error = await ApiClient.get("/api/user/settings").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(handler).toHaveBeenCalledTimes(1);
    finishRefresh();
    ApiClient.setUnauthorizedHandler(null);
  }, 2_000);

  it("the last registration wins, an emptied slot calls nothing, and a failing handler does not change the error", async () => {
    const { ApiClient, ApiError } = await desktopClient();
    ApiClient.setAuthToken("expired-token");
    const first = vi.fn();
    const second = vi.fn(() => Promise.reject(new Error("refresh failed")));
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    ApiClient.setUnauthorizedHandler(first);
    ApiClient.setUnauthorizedHandler(second);
    await expect(ApiClient.get("/api/tasks")).rejects.toBeInstanceOf(ApiError);
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);

    ApiClient.setUnauthorizedHandler(null);
    await expect(ApiClient.get("/api/tasks")).rejects.toMatchObject({ status: 401 });
    expect(second).toHaveBeenCalledTimes(1);
    consoleError.mockRestore();
  });
});

describe("the token in the web build", () => {
  it("is never held, so no Authorization header is built", async () => {
    const { ApiClient } = await loadClient("");
    ApiClient.setAuthToken("secret");
    expect(ApiClient.getAuthToken()).toBeNull();
    expect(ApiClient.getHeaders()).toEqual({ "Content-Type": "application/json" });
  });

  it("is kept and forgotten in the desktop build", async () => {
    const { ApiClient } = await desktopClient();
    ApiClient.setAuthToken("abc");
    expect(ApiClient.getHeaders()).toEqual({ "Content-Type": "application/json", Authorization: "Bearer abc" });
    ApiClient.clearAuthToken();
    expect(ApiClient.getAuthToken()).toBeNull();
  });
});

describe("the kinds of failure of a write", () => {
  afterEach(() => {
    delete (window as unknown as Record<string, unknown>).__quorvelRequestTimeoutMs;
    vi.restoreAllMocks();
  });

  it("a late answer past the page's shortened time-out is not confirmed, and the service did the write", async () => {
    const { ApiClient, failureKind, RequestTimeoutError } = await desktopClient();
    (window as unknown as Record<string, unknown>).__quorvelRequestTimeoutMs = 150;
    ApiClient.setAuthToken((await control("token", {})).token);
    await control("fault", { method: "PATCH", path: "/api/user/settings", delayAnswerMs: 1_000 });
    const error = await ApiClient.patch("/api/user/settings", { timezone: "Asia/Tokyo" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(RequestTimeoutError);
    expect((error as Error).message).toBe("Request timed out after 0.15 s: PATCH /api/user/settings");
    expect(failureKind(error)).toBe("not-confirmed");
    const data = await (await fetch(`${service.url}/__test/data`)).json();
    expect(data.settings["user-demo"].timezone).toBe("Asia/Tokyo");
  });

  it.each([
    { drop: "before", online: true, kind: "not-confirmed" },
    { drop: "after", online: true, kind: "not-confirmed" },
    { drop: "before", online: false, kind: "offline" },
  ])("a write whose connection was cut ($drop, online=$online) is $kind; a read's failure stays a plain TypeError", async ({ drop, online, kind }) => {
    const { ApiClient, failureKind, WriteTransportError } = await desktopClient();
    vi.spyOn(window.navigator, "onLine", "get").mockReturnValue(online);
    await control("fault", { method: "POST", path: "/api/tags", drop });
    const error = await ApiClient.post("/api/tags", { name: "x" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(WriteTransportError);
    expect(error).toBeInstanceOf(TypeError);
    expect(failureKind(error)).toBe(kind);

    await control("fault", { method: "GET", path: "/api/tags", drop });
    const read = await ApiClient.get("/api/tags").catch((e: unknown) => e);
    expect(read).toBeInstanceOf(TypeError);
    expect(read).not.toBeInstanceOf(WriteTransportError);
  });

  it("an answer of the service is rejected, whatever its status; anything else is a plain failure", async () => {
    const { ApiClient, failureKind } = await desktopClient();
    await control("fault", { method: "POST", path: "/api/tags", status: 500, body: "boom" });
    expect(failureKind(await ApiClient.post("/api/tags", {}).catch((e: unknown) => e))).toBe("rejected");
    expect(failureKind(new SyntaxError("Unexpected end of JSON"))).toBe("failed");
    expect(failureKind(new TypeError("Failed to fetch"))).toBe("failed");
  });

  it("sends the Idempotency-Key it is given, and none otherwise", async () => {
    const { ApiClient } = await desktopClient();
    ApiClient.setAuthToken((await control("token", {})).token);
    await ApiClient.post("/api/tags", { name: "Keyed", color: "#112233", isPersonal: false, isDefault: false, parentId: null }, { idempotencyKey: "intent-1" });
    expect((await lastRequest()).headers["idempotency-key"]).toBe("intent-1");
    await ApiClient.patch("/api/user/settings", { timezone: "UTC" });
    expect((await lastRequest()).headers["idempotency-key"]).toBeUndefined();
  });

  it("ignores a time-out override that is not a positive number", async () => {
    const { requestTimeoutMs, REQUEST_TIMEOUT_MS } = await desktopClient();
    for (const value of [0, -5, "100", Number.NaN, null]) {
      (window as unknown as Record<string, unknown>).__quorvelRequestTimeoutMs = value;
      expect(requestTimeoutMs()).toBe(REQUEST_TIMEOUT_MS);
    }
  });
});
