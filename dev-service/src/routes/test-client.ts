// A signed-in client of a test server, for the route tests.
import type { Service } from "../server.ts";

export interface Answer {
  status: number;
  // The routes answer JSON, plain text or HTML; tests read what they expect.
  body: any;
  headers: Headers;
}

export interface TestClient {
  call(method: string, path: string, body?: unknown, headers?: Record<string, string>): Promise<Answer>;
  get(path: string): Promise<Answer>;
  post(path: string, body?: unknown): Promise<Answer>;
  patch(path: string, body?: unknown): Promise<Answer>;
  put(path: string, body?: unknown): Promise<Answer>;
  delete(path: string): Promise<Answer>;
  control(path: string, body?: unknown): Promise<Answer>;
  /** The store as it stands. */
  data(): Promise<any>;
  auth: Record<string, string>;
}

export async function testClient(service: Service, userId?: string): Promise<TestClient> {
  const raw = async (method: string, path: string, body?: unknown, headers: Record<string, string> = {}): Promise<Answer> => {
    const res = await fetch(`${service.url}${path}`, {
      method, headers, redirect: "manual", body: body === undefined ? undefined : JSON.stringify(body),
    });
    const type = res.headers.get("content-type") ?? "";
    const text = await res.text();
    return { status: res.status, headers: res.headers, body: type.includes("json") && text ? JSON.parse(text) : text };
  };
  const token = (await raw("POST", "/__test/token", userId ? { userId } : {})).body.token as string;
  const auth = { Authorization: `Bearer ${token}`, "Content-Type": "application/json" };
  return {
    auth,
    call: (method, path, body, headers = auth) => raw(method, path, body, headers),
    get: (path) => raw("GET", path, undefined, auth),
    post: (path, body) => raw("POST", path, body, auth),
    patch: (path, body) => raw("PATCH", path, body, auth),
    put: (path, body) => raw("PUT", path, body, auth),
    delete: (path) => raw("DELETE", path, undefined, auth),
    control: (path, body) => raw("POST", `/__test/${path}`, body),
    data: async () => (await raw("GET", "/__test/data")).body,
  };
}
