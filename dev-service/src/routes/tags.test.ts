import { before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import { testClient, type TestClient } from "./test-client.ts";

describe("the tag writes over HTTP", () => {
  const demo = useDemoService();
  let api: TestClient;
  const tags = async () => (await api.get("/api/tags")).body;
  const stored = async (id: string) => (await api.data()).tags.find((t: { id: string }) => t.id === id);

  before(async () => {
    api = await testClient(demo.service);
  });
  beforeEach(async () => {
    await api.control("reset");
  });

  it("refuses every write without a signed-in user", async () => {
    for (const [method, path] of [["POST", "/api/tags"], ["PATCH", "/api/tags?id=tag-work"], ["DELETE", "/api/tags?id=tag-work"]]) {
      assert.equal((await api.call(method, path, {}, {})).status, 401, `${method} ${path}`);
    }
  });

  it("creates a context and a channel under it, names trimmed, in the tree's order", async () => {
    const context = await api.post("/api/tags", { name: "  Side project ", color: "#E17C4F", isPersonal: true, isDefault: false, parentId: null });
    assert.equal(context.status, 201);
    assert.deepEqual({ ...context.body, id: "x" }, { id: "x", name: "Side project", color: "#E17C4F", isPersonal: true, isDefault: false, parentId: null });
    const channel = await api.post("/api/tags", { name: "Website", color: "#2196F3", isPersonal: false, isDefault: false, parentId: context.body.id });
    assert.equal(channel.status, 201);
    const tree = await tags();
    assert.deepEqual(tree.map((t: { name: string }) => t.name), ["Work", "Personal", "Side project"]);
    assert.deepEqual(tree[2].children.map((t: { name: string }) => t.name), ["Website"]);
  });

  it("refuses a body it cannot take, and stores nothing", async () => {
    const before = (await api.data()).tags.length;
    const cases: [unknown, number, string][] = [
      [{ color: "#E17C4F" }, 400, "name is required"],
      [{ name: "   ", color: "#E17C4F" }, 400, "Invalid name: expected a non-empty text"],
      [{ name: "x", color: "red" }, 400, 'Invalid color: expected a colour "#rrggbb"'],
      [{ name: "x", color: "#E17C4F", isPersonal: "yes" }, 400, "Invalid isPersonal: expected true or false"],
      [{ name: "x", color: "#E17C4F", parentId: "tag-nowhere" }, 400, "Unknown parentId"],
      [{ name: "x", color: "#E17C4F", parentId: "tag-work-meetings" }, 400, "A channel cannot hold channels"],
      [{ name: "x", color: "#E17C4F", parentId: "tag-work", isDefault: true }, 400, "Only a context can be personal or default"],
      [{ name: "x", color: "#E17C4F", shade: 3 }, 400, "Unknown field: shade"],
    ];
    for (const [body, status, error] of cases) {
      const res = await api.post("/api/tags", body);
      assert.equal(res.status, status, JSON.stringify(body));
      assert.equal(res.body.error, error, JSON.stringify(body));
    }
    assert.equal((await api.data()).tags.length, before);
  });

  it("edits a tag in place, keeping its parent, and keeps one default context", async () => {
    const edited = await api.patch("/api/tags?id=tag-personal", {
      id: "tag-personal", name: "Home ", color: "#4CAF50", isPersonal: true, isDefault: true, parentId: null,
    });
    assert.equal(edited.status, 200);
    assert.deepEqual([edited.body.name, edited.body.color, edited.body.isDefault], ["Home", "#4CAF50", true]);
    assert.equal((await stored("tag-work")).isDefault, false, "the former default context gives up its flag");

    const channel = await api.patch("/api/tags?id=tag-work-deep", {
      id: "tag-work-deep", name: "Focus", color: "#0ea5e9", isPersonal: false, isDefault: false, parentId: "tag-work",
    });
    assert.deepEqual([channel.status, channel.body.name, channel.body.parentId], [200, "Focus", "tag-work"]);

    const refusals: [string, unknown, number, string][] = [
      ["tag-work-deep", { parentId: null }, 400, "A tag cannot change its parent"],
      ["tag-work-deep", { isPersonal: true }, 400, "Only a context can be personal or default"],
      ["tag-work", { id: "tag-personal", name: "x" }, 400, "id does not match the tag"],
      ["tag-nowhere", { name: "x" }, 404, "Tag not found"],
    ];
    for (const [id, body, status, error] of refusals) {
      const res = await api.patch(`/api/tags?id=${id}`, body);
      assert.deepEqual([res.status, res.body.error], [status, error], `${id} ${JSON.stringify(body)}`);
    }
    assert.equal((await stored("tag-work-deep")).parentId, "tag-work");
  });

  it("refuses a name a sibling already has, trimmed and whatever the case, with 409 and nothing stored", async () => {
    const body = (name: string, parentId: string | null) => ({ name, color: "#2196F3", isPersonal: false, isDefault: false, parentId });
    const before = (await api.data()).tags.length;
    const refusals: [string, unknown, string][] = [
      ["POST", body("  work ", null), 'A context named "Work" already exists'],
      ["POST", body("DEEP WORK", "tag-work"), 'This context already has a channel named "Deep work"'],
    ];
    for (const [method, sent, error] of refusals) {
      const res = await api.call(method, "/api/tags", sent);
      assert.deepEqual([res.status, res.body], [409, { error }], JSON.stringify(sent));
    }
    const renamed = await api.patch("/api/tags?id=tag-work-meetings", { name: "Deep Work " });
    assert.deepEqual([renamed.status, renamed.body], [409, { error: 'This context already has a channel named "Deep work"' }]);
    assert.equal((await stored("tag-work-meetings")).name, "Meetings");
    assert.equal((await api.data()).tags.length, before);

    // The same name elsewhere in the tree, or the tag's own name in another case, is no clash.
    assert.equal((await api.post("/api/tags", body("Meetings", "tag-personal"))).status, 201);
    assert.equal((await api.post("/api/tags", body("Health", null))).status, 201);
    assert.equal((await api.patch("/api/tags?id=tag-work", { name: "WORK" })).status, 200);
  });

  it("deletes a context with its channels and clears the tag of their tasks", async () => {
    const res = await api.delete("/api/tags?id=tag-work");
    assert.deepEqual([res.status, res.body], [204, ""]);
    const data = await api.data();
    assert.deepEqual(data.tags.map((t: { id: string }) => t.id), ["tag-personal", "tag-personal-health"]);
    const taskTags = Object.fromEntries(data.tasks.map((t: { id: string; tagId: string | null }) => [t.id, t.tagId]));
    assert.equal(taskTags["task-1"], null, "a task of a deleted channel keeps no tag");
    assert.equal(taskTags["task-2"], null);
    assert.equal(taskTags["task-3"], "tag-personal-health", "other tasks keep theirs");
  });

  it("deletes a channel alone; a tag that is gone or not named is refused", async () => {
    assert.equal((await api.delete("/api/tags?id=tag-personal-health")).status, 204);
    assert.deepEqual((await tags()).find((t: { id: string }) => t.id === "tag-personal").children, []);
    assert.equal((await api.delete("/api/tags?id=tag-personal-health")).status, 404);
    assert.equal((await api.delete("/api/tags")).status, 400);
  });
});
