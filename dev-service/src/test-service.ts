// Test support: a service started for tests, back to the seeded demo account before each test, with a
// bearer token of the demo user. Registers the node:test hooks of the suite it is called in.
import { after, before, beforeEach } from "node:test";
import { startService, type Service } from "./server.ts";

export interface DemoService {
  readonly service: Service;
  /** The Authorization header of the demo user. */
  readonly auth: Record<string, string>;
  /** A POST to the control API. */
  control(path: string, body?: unknown): Promise<Response>;
}

export function useDemoService(): DemoService {
  let service: Service | null = null;
  let auth: Record<string, string> = {};
  const handle: DemoService = {
    get service() {
      if (!service) throw new Error("the service is not started yet");
      return service;
    },
    get auth() {
      return auth;
    },
    control: (path, body) =>
      fetch(`${handle.service.url}/__test/${path}`, { method: "POST", body: body === undefined ? undefined : JSON.stringify(body) }),
  };
  before(async () => {
    service = await startService({ port: 0, testMode: true });
    const res = await handle.control("token", {});
    auth = { Authorization: `Bearer ${((await res.json()) as { token: string }).token}` };
  });
  beforeEach(async () => {
    await handle.control("reset");
  });
  after(() => service?.close());
  return handle;
}
