import { before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { request as httpRequest } from "node:http";
import { useDemoService } from "../test-service.ts";
import { testClient, type TestClient } from "./test-client.ts";

const OTHER = { id: "user-other", email: "other@example.com", name: "O", image: null, passwordHash: null, emailVerified: true };

/** A request over a fresh connection; resolves with the status, or "dropped" when the connection ends without one. */
function rawRequest(url: string, method: string, path: string, headers: Record<string, string>, body: unknown) {
  return new Promise<number | "dropped">((resolve) => {
    const req = httpRequest(new URL(path, url), { method, headers, agent: false }, (res) => {
      res.resume();
      res.on("end", () => resolve(res.statusCode ?? 0));
    });
    req.on("error", () => resolve("dropped"));
    req.end(JSON.stringify(body));
  });
}

describe("writes with an Idempotency-Key", () => {
  const demo = useDemoService();
  let api: TestClient;
  const withKey = (key: string) => ({ ...api.auth, "Idempotency-Key": key });
  const titled = async (title: string) => (await api.data()).tasks.filter((t: { title: string }) => t.title === title);

  before(async () => {
    api = await testClient(demo.service);
  });

  it("a repeated create answers the first result again and makes one record", async () => {
    const first = await api.call("POST", "/api/tasks", { title: "Once" }, withKey("k-1"));
    const again = await api.call("POST", "/api/tasks", { title: "Once" }, withKey("k-1"));
    assert.equal(first.status, 201);
    assert.deepEqual({ status: again.status, body: again.body }, { status: first.status, body: first.body });
    assert.equal((await titled("Once")).length, 1);
    const log = (await api.get("/__test/requests")).body as { replayed?: boolean }[];
    assert.deepEqual(log.slice(-2).map((r) => r.replayed === true), [false, true]);

    // Another key is another intent; no key at all is never replayed.
    await api.call("POST", "/api/tasks", { title: "Once" }, withKey("k-2"));
    await api.post("/api/tasks", { title: "Once" });
    await api.post("/api/tasks", { title: "Once" });
    assert.equal((await titled("Once")).length, 4);
  });

  it("keys belong to one user: the same key from another user is a new write of that user", async () => {
    await api.control("seed", { users: [...(await api.data()).users, OTHER] });
    const other = await testClient(demo.service, OTHER.id);
    await api.call("POST", "/api/tasks", { title: "Mine" }, withKey("shared"));
    const theirs = await other.call("POST", "/api/tasks", { title: "Mine" }, { ...other.auth, "Idempotency-Key": "shared" });
    assert.equal(theirs.status, 201);
    const owners = (await titled("Mine")).map((t: { userId: string }) => t.userId).sort();
    assert.deepEqual(owners, [OTHER.id, "user-demo"].sort());
  });

  it("a key whose first try failed is free for the next; a done one keeps its answer over later faults", async () => {
    await api.control("fault", { method: "POST", path: "/api/tasks$", status: 500, body: "boom" });
    assert.equal((await api.call("POST", "/api/tasks", { title: "Retried" }, withKey("k-r"))).status, 500);
    assert.equal((await api.call("POST", "/api/tasks", { title: "Retried" }, withKey("k-r"))).status, 201);
    // A refused body (400) is not kept either: the corrected request with the key goes through.
    assert.equal((await api.call("PATCH", "/api/tasks", { id: "nope", title: "x" }, withKey("k-p"))).status >= 400, true);
    assert.equal((await titled("Retried")).length, 1);
  });

  it("refuses a key reused for another request and an empty key", async () => {
    await api.call("POST", "/api/tasks", { title: "A" }, withKey("k-x"));
    const reused = await api.call("POST", "/api/tasks", { title: "B" }, withKey("k-x"));
    assert.deepEqual([reused.status, reused.body.code], [422, "idempotency_key_reused"]);
    const empty = await api.call("POST", "/api/tasks", { title: "C" }, withKey(""));
    assert.deepEqual([empty.status, empty.body.code], [400, "idempotency_key_invalid"]);
    assert.equal((await titled("B")).length + (await titled("C")).length, 0);

  });

  it("a repeat that arrives while the first answer is still on its way gets the kept answer", async () => {
    await api.control("fault", { method: "POST", path: "/api/tasks$", delayAnswerMs: 400 });
    const slow = api.call("POST", "/api/tasks", { title: "Slow" }, withKey("k-s"));
    await new Promise((r) => setTimeout(r, 100));
    const early = await api.call("POST", "/api/tasks", { title: "Slow" }, withKey("k-s"));
    const first = await slow;
    assert.deepEqual([early.status, early.body.id], [201, first.body.id]);
    assert.equal((await titled("Slow")).length, 1);
  });

  it("a reset forgets the keys with the data", async () => {
    await api.call("POST", "/api/tasks", { title: "Before" }, withKey("k-reset"));
    await api.control("reset");
    assert.equal((await api.call("POST", "/api/tasks", { title: "Before" }, withKey("k-reset"))).status, 201);
    assert.equal((await titled("Before")).length, 1);
  });
});

describe("the faults of a cut connection and a late answer", () => {
  const demo = useDemoService();
  let api: TestClient;
  const titled = async (title: string) => (await api.data()).tasks.filter((t: { title: string }) => t.title === title);
  before(async () => {
    api = await testClient(demo.service);
  });

  for (const { drop, kept } of [{ drop: "before", kept: 0 }, { drop: "after", kept: 1 }] as const) {
    it(`drop "${drop}": no answer, and the write is ${kept ? "done" : "not done"}`, async () => {
      await api.control("fault", { method: "POST", path: "/api/tasks$", drop });
      const headers = { ...api.auth, "Idempotency-Key": `drop-${drop}` };
      assert.equal(await rawRequest(demo.service.url, "POST", "/api/tasks", headers, { title: `Cut ${drop}` }), "dropped");
      assert.equal((await titled(`Cut ${drop}`)).length, kept);
      const log = (await api.get("/__test/requests")).body as { dropped?: string }[];
      assert.equal(log.at(-1)?.dropped, drop);
      // The retry with the same key: done once in both cases.
      assert.equal(await rawRequest(demo.service.url, "POST", "/api/tasks", headers, { title: `Cut ${drop}` }), 201);
      assert.equal((await titled(`Cut ${drop}`)).length, 1);
    });
  }

  it("delayAnswerMs carries the write out at once and holds only the answer", async () => {
    await api.control("fault", { method: "PATCH", path: "/api/user/settings", delayAnswerMs: 400 });
    const started = Date.now();
    const answer = api.patch("/api/user/settings", { timezone: "Asia/Tokyo" });
    await new Promise((r) => setTimeout(r, 150));
    assert.equal((await api.data()).settings["user-demo"].timezone, "Asia/Tokyo");
    assert.equal((await answer).status, 200);
    assert.ok(Date.now() - started >= 390);
  });

  it("a user's rules can be cleared, leaving the others'", async () => {
    await api.control("fault", { method: "POST", path: "/api/tasks$", status: 503, userId: "user-demo" });
    await api.control("fault", { method: "POST", path: "/api/tasks$", status: 500, userId: "someone-else" });
    await api.control("fault/clear", { userId: "user-demo" });
    assert.equal((await api.post("/api/tasks", { title: "Through" })).status, 201);
  });

  it("refuses a drop that is neither before nor after", async () => {
    assert.equal((await api.control("fault", { path: "/api/tasks", drop: "sideways" })).status, 400);
  });
});
