import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { request } from "node:http";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { startService, type Service } from "./server.ts";

async function tokenFor(service: Service, body: object = {}): Promise<string> {
  const res = await fetch(`${service.url}/__test/token`, { method: "POST", body: JSON.stringify(body) });
  return ((await res.json()) as { token: string }).token;
}

describe("dev-service over HTTP", () => {
  let service: Service;
  let auth: Record<string, string>;
  let exportDir: string;

  before(async () => {
    exportDir = mkdtempSync(join(tmpdir(), "quorvel-export-"));
    writeFileSync(join(exportDir, "index.html"), "<h1>root</h1>");
    writeFileSync(join(exportDir, "404.html"), "<h1>missing</h1>");
    mkdirSync(join(exportDir, "kanban"));
    writeFileSync(join(exportDir, "kanban", "index.html"), "<h1>kanban</h1>");
    writeFileSync(join(tmpdir(), "quorvel-secret.txt"), "secret");
    service = await startService({ port: 0, testMode: true, exportDir });
    auth = { Authorization: `Bearer ${await tokenFor(service)}` };
  });
  after(() => service.close());

  it("answers the data reads with JSON in the record shapes", async () => {
    const tasks = await (await fetch(`${service.url}/api/tasks`, { headers: auth })).json();
    assert.ok(Array.isArray(tasks) && tasks.length > 0);
    for (const task of tasks) {
      assert.equal(task.userId, undefined, "the owner is not exposed");
      for (const key of ["id", "title", "status", "type", "duration", "calendarEvents", "trackedSeconds"]) assert.ok(key in task, key);
      if (task.tagId) assert.equal(task.tag.id, task.tagId);
    }
    const tags = await (await fetch(`${service.url}/api/tags`, { headers: auth })).json();
    assert.ok(tags.every((t: { parentId: string | null }) => t.parentId === null));
    assert.ok(tags.some((t: { children: unknown[] }) => t.children.length > 0), "channels nest under contexts");
  });

  it("compresses JSON answers as the client accepts, and leaves small ones and other clients alone", async () => {
    // Raw bytes over node:http: fetch would undo the compression before the test could see it.
    const raw = (path: string, acceptEncoding?: string) =>
      new Promise<{ encoding: string | undefined; vary: string | undefined; length: number; body: Buffer }>((resolve, reject) => {
        const headers: Record<string, string> = { ...auth, ...(acceptEncoding === undefined ? {} : { "Accept-Encoding": acceptEncoding }) };
        request(`${service.url}${path}`, { headers }, (res) => {
          const chunks: Buffer[] = [];
          res.on("data", (chunk: Buffer) => chunks.push(chunk));
          res.on("end", () => {
            const body = Buffer.concat(chunks);
            resolve({ encoding: res.headers["content-encoding"], vary: res.headers.vary, length: Number(res.headers["content-length"]), body });
          });
        }).on("error", reject).end();
      });
    const plain = await raw("/api/tasks");
    assert.equal(plain.encoding, undefined);
    const tasks = JSON.parse(plain.body.toString("utf8"));
    const cases: [string, string, "br" | "gzip"][] = [
      ["Brotli first", "gzip, deflate, br", "br"],
      ["gzip when Brotli is refused", "br;q=0, gzip", "gzip"],
      ["gzip alone", "gzip", "gzip"],
    ];
    for (const [name, accept, expected] of cases) {
      const answer = await raw("/api/tasks", accept);
      assert.equal(answer.encoding, expected, name);
      assert.equal(answer.vary, "Accept-Encoding", name);
      assert.equal(answer.length, answer.body.length, name);
      assert.ok(answer.body.length < plain.body.length / 2, `${name}: smaller`);
      const unpacked = expected === "br" ? brotliDecompressSync(answer.body) : gunzipSync(answer.body);
      assert.deepEqual(JSON.parse(unpacked.toString("utf8")), tasks, name);
    }
    assert.equal((await raw("/api/tasks", "identity, br;q=0")).encoding, undefined, "nothing it accepts");
    assert.equal((await raw("/api/user/settings", "br, gzip")).encoding, undefined, "too small to gain");
  });

  it("refuses requests without a valid token", async () => {
    const cases: [string, Record<string, string>][] = [
      ["no header", {}],
      ["garbage", { Authorization: "Bearer nope" }],
      ["expired", { Authorization: `Bearer ${await tokenFor(service, { lifetimeSeconds: -10 })}` }],
      ["tampered", { Authorization: auth.Authorization.slice(0, -2) + "xx" }],
    ];
    for (const [name, headers] of cases) {
      const res = await fetch(`${service.url}/api/tasks`, { headers });
      assert.equal(res.status, 401, name);
      assert.equal(await res.text(), "Unauthorized");
    }
  });

  it("patches settings one field at a time and rejects bad values", async () => {
    const patch = (body: unknown) => fetch(`${service.url}/api/user/settings`, {
      method: "PATCH", headers: { ...auth, "Content-Type": "application/json" }, body: JSON.stringify(body),
    });
    const ok = await patch({ calendarDaysVisible: 5 });
    assert.equal(ok.status, 200);
    assert.equal((await ok.json()).calendarDaysVisible, 5);
    for (const bad of [{ calendarDaysVisible: 4 }, { timezone: "Mars/Olympus" }, { nope: true }, [1]]) {
      assert.equal((await patch(bad)).status, 400, JSON.stringify(bad));
    }
    const settings = await (await fetch(`${service.url}/api/user/settings`, { headers: auth })).json();
    assert.equal(settings.calendarDaysVisible, 5, "a refused patch changes nothing");
    assert.equal(settings.timezone, "Europe/Paris");
  });

  it("answers CORS with credentials only for allowed origins", async () => {
    const preflight = await fetch(`${service.url}/api/tasks`, {
      method: "OPTIONS", headers: { Origin: "quorvel-app://localhost", "Access-Control-Request-Method": "GET" },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-origin"), "quorvel-app://localhost");
    assert.equal(preflight.headers.get("access-control-allow-credentials"), "true");
    assert.match(preflight.headers.get("access-control-allow-headers") ?? "", /Authorization/);
    const foreign = await fetch(`${service.url}/api/tasks`, { headers: { ...auth, Origin: "https://evil.example" } });
    assert.equal(foreign.headers.get("access-control-allow-origin"), null);
  });

  it("fails or delays the next matching request, then recovers", async () => {
    const fault = (body: object) => fetch(`${service.url}/__test/fault`, { method: "POST", body: JSON.stringify(body) });
    await fault({ method: "GET", path: "/api/tags", status: 500, body: "boom" });
    const failed = await fetch(`${service.url}/api/tags`, { headers: auth });
    assert.equal(failed.status, 500);
    assert.equal(await failed.text(), "boom");
    assert.equal((await fetch(`${service.url}/api/tags`, { headers: auth })).status, 200, "one use only");

    await fault({ path: "/api/tasks$", delayMs: 150 });
    const started = Date.now();
    assert.equal((await fetch(`${service.url}/api/tasks`, { headers: auth })).status, 200);
    assert.ok(Date.now() - started >= 140);

    const log = await (await fetch(`${service.url}/__test/requests`)).json();
    assert.ok(log.some((e: { path: string; status: number }) => e.path === "/api/tags" && e.status === 500));

    // A fault for one user leaves every other caller alone until that user's request takes it.
    await fault({ method: "GET", path: "/api/tags", status: 503, userId: "user-demo" });
    assert.equal((await fetch(`${service.url}/api/tags`)).status, 401, "a signed-out caller is not that user");
    assert.equal((await fetch(`${service.url}/api/tags`, { headers: auth })).status, 503);
    assert.equal((await fetch(`${service.url}/api/tags`, { headers: auth })).status, 200);

    // A rule with a query matches the path and its query together.
    await fault({ method: "GET", path: "/api/tasks?view=", status: 502 });
    assert.equal((await fetch(`${service.url}/api/tasks`, { headers: auth })).status, 200, "no query: not that rule");
    assert.equal((await fetch(`${service.url}/api/tasks?view=all`, { headers: auth })).status, 502);
  });

  it("logs each request with its signed-in user, and gives the entries of one user, method and path", async () => {
    await fetch(`${service.url}/__test/requests`, { method: "DELETE" });
    await fetch(`${service.url}/api/tags`, { headers: auth });
    await fetch(`${service.url}/api/tasks`, { headers: auth });
    await fetch(`${service.url}/api/tasks`);
    const read = async (query: string) =>
      ((await (await fetch(`${service.url}/__test/requests${query}`)).json()) as { path: string; userId: string | null; status: number }[])
        .map((e) => [e.path, e.userId, e.status]);
    assert.deepEqual(await read(""), [["/api/tags", "user-demo", 200], ["/api/tasks", "user-demo", 200], ["/api/tasks", null, 401]]);
    assert.deepEqual(await read("?userId=user-demo&method=GET&path=/api/tasks"), [["/api/tasks", "user-demo", 200]]);
    assert.deepEqual(await read("?path=/api/task"), [], "the path is matched whole");
    assert.deepEqual(await read("?userId=someone-else"), []);
  });

  it("serves the web export and never a file outside it", async () => {
    const cases: [string, number, RegExp][] = [
      ["/", 200, /root/],
      ["/kanban/", 200, /kanban/],
      ["/kanban", 200, /kanban/],
      ["/nowhere/", 404, /missing/],
      ["/..%2Fquorvel-secret.txt", 404, /missing/],
      ["/%2e%2e/%2e%2e/etc/passwd", 404, /missing/],
    ];
    for (const [path, status, body] of cases) {
      const res = await fetch(`${service.url}${path}`);
      assert.equal(res.status, status, path);
      assert.match(await res.text(), body, path);
    }
  });

  it("keeps the control API off unless started for tests", async () => {
    const plain = await startService({ port: 0 });
    try {
      assert.equal((await fetch(`${plain.url}/__test/reset`, { method: "POST" })).status, 404);
    } finally {
      await plain.close();
    }
  });
});
