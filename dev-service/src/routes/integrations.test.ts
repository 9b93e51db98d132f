import { before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";
import type { NotionRowRecord } from "../integrations/model.ts";
import { testClient, type TestClient } from "./test-client.ts";

const ids = (items: { id: string }[]) => items.map((i) => i.id);

describe("the Jira and Notion stand-in over HTTP", () => {
  const demo = useDemoService();
  let api: TestClient;

  before(async () => {
    api = await testClient(demo.service);
  });

  /** Marks the seeded connection of a provider as expired. */
  async function expire(provider: "jira" | "notion") {
    const { integrationConnections } = await api.data();
    await api.control("seed", {
      integrationConnections: integrationConnections.map((c: { provider: string }) => (c.provider === provider ? { ...c, needsReauth: true } : c)),
    });
  }

  it("answers 401 when signed out and 404 for a provider it does not know", async () => {
    assert.equal((await api.call("GET", "/api/integrations", undefined, {})).status, 401);
    assert.equal((await api.call("GET", "/api/integrations/jira/items", undefined, {})).status, 401);
    for (const path of ["/api/integrations/asana/items", "/api/integrations/asana/mappings", "/api/integrations/asana/sources"]) {
      assert.deepEqual([(await api.get(path)).status, (await api.get(path)).body], [404, { error: "Unknown provider" }], path);
    }
  });

  it("seeds the demo account with a Jira site of two projects and a Notion workspace with a configured table", async () => {
    const connections = (await api.get("/api/integrations")).body;
    assert.deepEqual(connections.map((c: { provider: string; displayName: string }) => [c.provider, c.displayName]),
      [["jira", "Acme Jira"], ["notion", "Demo workspace"]]);
    assert.deepEqual(connections[0].metadata, { siteName: "acme", siteUrl: "https://acme.atlassian.net" });
    assert.equal(connections[0].userId, undefined);

    const jira = (await api.get("/api/integrations/jira/items")).body;
    assert.deepEqual([jira.connected, jira.needsReauth, jira.nextCursors], [true, false, {}]);
    assert.deepEqual([...new Set(jira.items.map((i: { projectKey: string }) => i.projectKey))].sort(), ["OPS", "WEB"]);
    const imported = jira.items.find((i: { key: string }) => i.key === "WEB-12");
    assert.deepEqual([imported.linkedTaskId, imported.siteName, imported.connectionId], ["task-12", "acme", "conn-jira-acme"]);
    const updated = jira.items.map((i: { updatedAt: string }) => Date.parse(i.updatedAt));
    assert.deepEqual(updated, [...updated].sort((a, b) => b - a), "newest first");

    const notion = (await api.get("/api/integrations/notion/items")).body;
    assert.deepEqual(notion.nextCursors, { "config-notion-tasks": null });
    // The table's filter keeps the rows assigned to "Me": Sam's row is not listed.
    assert.deepEqual(notion.items.map((i: { title: string }) => i.title), ["Write the launch announcement", "Review the onboarding copy",
      "Prepare the Q3 budget", "Clean up the roadmap board", "Draft the customer survey"]);
    const [announcement] = notion.items;
    assert.deepEqual(
      { status: announcement.status, statusCategory: announcement.statusCategory, estimateMinutes: announcement.estimateMinutes,
        configId: announcement.configId, project: announcement.project, key: announcement.key },
      { status: "In progress", statusCategory: "in_progress", estimateMinutes: 90, configId: "config-notion-tasks",
        project: "Team tasks", key: "notion-row-announcement" });
    assert.deepEqual(announcement.chips.map((c: { name: string; displayValue: string }) => [c.name, c.displayValue]),
      [["Area", "Marketing"], ["Due", announcement.chips[1].rawValue]]);
    assert.deepEqual(announcement.chips[0].values, [{ name: "Marketing", color: "orange" }]);
    assert.equal(notion.items.find((i: { title: string }) => i.title === "Clean up the roadmap board").statusCategory, "done");
    assert.equal(notion.items.find((i: { key: string }) => i.key === "notion-row-survey").linkedTaskId, "task-13");
  });

  it("pages a table's rows by cursor and refuses a cursor it did not give", async () => {
    const { notionRows } = await api.data();
    const extra: NotionRowRecord[] = Array.from({ length: 8 }, (_, i) => ({
      connectionId: "conn-notion-demo", tableId: "notion-db-tasks", id: `extra-${i}`, url: `https://www.notion.so/extra-${i}`,
      updatedAt: new Date(Date.now() - (100 + i) * 3_600_000).toISOString(), values: { title: `Extra ${i}`, assignee: ["notion-user-demo"] },
    }));
    await api.control("seed", { notionRows: [...notionRows, ...extra] });
    const first = (await api.get("/api/integrations/notion/items")).body;
    assert.equal(first.items.length, 10);
    const cursor = first.nextCursors["config-notion-tasks"];
    assert.equal(typeof cursor, "string");
    const second = (await api.get(`/api/integrations/notion/items?configId=config-notion-tasks&cursor=${encodeURIComponent(cursor)}`)).body;
    assert.deepEqual([ids(second.items), second.nextCursors], [["extra-5", "extra-6", "extra-7"], { "config-notion-tasks": null }]);

    for (const query of ["?configId=config-notion-tasks&cursor=bogus", "?configId=config-notion-tasks", "?configId=nope&cursor=" + cursor]) {
      assert.notEqual((await api.get(`/api/integrations/notion/items${query}`)).status, 200, query);
    }
  });

  it("answers an item's details by id or key, and 409 needs_reauth once its connection expired", async () => {
    const byKey = (await api.get("/api/integrations/jira/items/WEB-12?connectionId=conn-jira-acme&taskId=task-12")).body;
    const byId = (await api.get("/api/integrations/jira/items/10012?connectionId=conn-jira-acme")).body;
    assert.deepEqual(byKey, byId);
    assert.deepEqual([byKey.key, byKey.assignee, byKey.reporter, byKey.labels, byKey.descriptionAdf.type], ["WEB-12", "Demo User", "Sam Lee", ["frontend", "forms"], "doc"]);
    const row = (await api.get("/api/integrations/notion/items/notion-row-budget?connectionId=conn-notion-demo")).body;
    assert.deepEqual(row.properties.map((p: { name: string; displayValue: string }) => p.name),
      ["Status", "Assignee", "Estimate", "Area", "Due", "Project", "Created"]);
    assert.equal(row.properties.find((p: { name: string }) => p.name === "Project").displayValue, "Q3 planning");
    assert.match(row.properties.find((p: { name: string }) => p.name === "Due").displayValue, /^\d{4}-\d{2}-\d{2} → \d{4}-\d{2}-\d{2}$/);

    assert.equal((await api.get("/api/integrations/jira/items/WEB-99?connectionId=conn-jira-acme")).status, 404);
    assert.equal((await api.get("/api/integrations/jira/items/WEB-12?connectionId=conn-notion-demo")).status, 404);

    await expire("jira");
    const expired = await api.get("/api/integrations/jira/items/WEB-12?connectionId=conn-jira-acme");
    assert.deepEqual([expired.status, expired.body], [409, { error: "needs_reauth" }]);
    const list = (await api.get("/api/integrations/jira/items")).body;
    assert.deepEqual([list.connected, list.needsReauth, list.items], [true, true, []]);
  });

  it("keeps Jira project mappings: PUT sets or replaces, DELETE removes", async () => {
    const put = await api.put("/api/integrations/jira/mappings", { projectKey: "OPS", projectName: "Operations", tagId: "tag-work" });
    assert.deepEqual([put.body.projectKey, put.body.tag.name], ["OPS", "Work"]);
    await api.put("/api/integrations/jira/mappings", { projectKey: "OPS", projectName: "Operations", tagId: "tag-work-meetings" });
    const mappings = (await api.get("/api/integrations/jira/mappings")).body;
    assert.deepEqual(mappings.map((m: { projectKey: string; projectName: string; tag: { id: string } }) => [m.projectKey, m.projectName, m.tag.id]),
      [["WEB", "Website", "tag-work-deep"], ["OPS", "Operations", "tag-work-meetings"]]);
    // An import from OPS now gets its channel.
    assert.equal((await api.post("/api/tasks", { title: "x", externalSource: "jira", externalKey: "OPS-3" })).body.tagId, "tag-work-meetings");

    assert.deepEqual((await api.delete("/api/integrations/jira/mappings?projectKey=OPS")).body, { success: true });
    assert.equal((await api.delete("/api/integrations/jira/mappings?projectKey=OPS")).status, 404);
    assert.equal((await api.put("/api/integrations/jira/mappings", { projectKey: "OPS", tagId: "tag-nope" })).status, 400);
    assert.equal((await api.put("/api/integrations/jira/mappings", { tagId: "tag-work" })).status, 400);
  });

  describe("Notion tables", () => {
    it("searches a connection's tables, adds one once, and lists it with the connection's name", async () => {
      const all = (await api.get("/api/integrations/notion/sources/search?connectionId=conn-notion-demo&q=")).body;
      assert.deepEqual(all.map((t: { title: string }) => t.title), ["Team tasks", "Projects", "Reading list"]);
      const found = (await api.get("/api/integrations/notion/sources/search?connectionId=conn-notion-demo&q=%20READ")).body;
      assert.deepEqual(found, [{ id: "notion-db-reading", parentId: null, title: "Reading list", url: "https://www.notion.so/notion-db-reading" }]);
      assert.equal((await api.get("/api/integrations/notion/sources/search?connectionId=conn-jira-acme&q=")).status, 404);

      const body = { connectionId: "conn-notion-demo", sourceId: "notion-db-reading", parentId: null, title: "Reading list", url: found[0].url };
      const added = await api.post("/api/integrations/notion/sources", body);
      assert.equal(added.status, 201);
      assert.deepEqual(
        [added.body.connectionName, added.body.mode, added.body.isActive, added.body.settings, added.body.schema.map((p: { name: string }) => p.name)],
        ["Demo workspace", "sync", true, { filter: [], displayPropertyIds: [] }, ["Name", "Author", "Read"]]);
      const again = await api.post("/api/integrations/notion/sources", body);
      assert.deepEqual([again.status, again.body], [409, { error: "This table is already added" }]);
      assert.equal((await api.post("/api/integrations/notion/sources", { ...body, sourceId: "nope" })).status, 404);
      assert.deepEqual((await api.get("/api/integrations/notion/sources")).body.map((c: { title: string }) => c.title), ["Team tasks", "Reading list"]);
      // Its rows are listed at once, with no filter.
      const items = (await api.get("/api/integrations/notion/items")).body;
      assert.deepEqual(Object.keys(items.nextCursors), ["config-notion-tasks", added.body.id]);
      assert.ok(items.items.some((i: { title: string }) => i.title === "Deep Work"));
    });

    it("saves a table's switch and settings, refusing settings it cannot read", async () => {
      const path = "/api/integrations/notion/sources/config-notion-tasks";
      assert.equal((await api.patch(path, { isActive: false })).body.isActive, false);
      assert.deepEqual((await api.get("/api/integrations/notion/items")).body.nextCursors, {}, "a switched-off table lists nothing");
      const saved = await api.patch(path, {
        mode: "import", defaultTagId: null,
        settings: { filter: [{ propertyId: "area", propertyType: "select", operator: "equals", value: "Product" }], displayPropertyIds: ["status"] },
      });
      assert.deepEqual([saved.body.mode, saved.body.defaultTagId, saved.body.settings.displayPropertyIds], ["import", null, ["status"]]);
      await api.patch(path, { isActive: true });
      assert.deepEqual((await api.get("/api/integrations/notion/items")).body.items.map((i: { title: string }) => i.title),
        ["Review the onboarding copy", "Interview design candidates", "Clean up the roadmap board"]);

      const cases: [unknown, string][] = [
        [{ settings: { displayPropertyIds: ["a", "b", "c", "d"] } }, "At most 3 properties are shown on a card"],
        [{ settings: { colour: "red" } }, "Unknown setting: colour"],
        [{ settings: { filter: [{ propertyId: "area" }] } }, "Invalid settings.filter[0]: operator is required"],
        [{ settings: { filter: [{ propertyId: "assignee", propertyName: "Assignee", operator: "contains" }] } }, "The condition on Assignee needs a value"],
        [{ settings: { filter: [{ propertyId: "title", operator: "equals", value: "" }] } }, "The condition on title needs a value"],
        [{ settings: { estimate: { propertyId: "estimate", unit: "days" } } }, 'Invalid settings.estimate.unit: expected one of "hours", "minutes"'],
        [{ mode: "mirror" }, 'Invalid mode: expected one of "sync", "import"'],
        [{ defaultTagId: "tag-nope" }, "Unknown tagId"],
      ];
      for (const [body, error] of cases) {
        const res = await api.patch(path, body);
        assert.deepEqual([res.status, res.body], [400, { error }], JSON.stringify(body));
      }
      // Neither an emptiness test nor a false or 0 value lacks what it needs.
      const complete = await api.patch(path, { settings: { filter: [
        { propertyId: "due", propertyType: "date", operator: "is_not_empty" },
        { propertyId: "estimate", propertyType: "number", operator: "greater_than_or_equal_to", value: 0 },
        { propertyId: "done", propertyType: "checkbox", operator: "equals", value: false },
      ] } });
      assert.equal(complete.status, 200, JSON.stringify(complete.body));
      assert.equal((await api.patch("/api/integrations/notion/sources/nope", { isActive: true })).status, 404);
    });

    it("takes this week and next week as calendar weeks, Monday to Sunday, in the user's zone", async () => {
      // Far from UTC, so that the zone's day and UTC's day differ for part of every day.
      const zone = "Pacific/Kiritimati";
      await api.control("seed", { userId: "user-demo", settings: { timezone: zone } });
      const today = new Intl.DateTimeFormat("en-CA", { timeZone: zone }).format(new Date());
      const [y, m, d] = today.split("-").map(Number);
      const sinceMonday = (new Date(Date.UTC(y, m - 1, d)).getUTCDay() + 6) % 7;
      const day = (offset: number) => new Date(Date.UTC(y, m - 1, d - sinceMonday + offset)).toISOString().slice(0, 10);
      // Days relative to this week's Monday: the Sunday before it, this week's ends, next week's ends and the Monday after.
      const dated: [string, number][] = [["last-sunday", -1], ["monday", 0], ["sunday", 6], ["next-monday", 7], ["next-sunday", 13], ["later-monday", 14]];
      const { notionRows } = await api.data();
      const rows: NotionRowRecord[] = dated.map(([id, offset]) => ({
        connectionId: "conn-notion-demo", tableId: "notion-db-tasks", id, url: `https://www.notion.so/${id}`,
        updatedAt: new Date(Date.now() - (offset + 20) * 60_000).toISOString(), values: { title: id, due: { start: day(offset), end: null } },
      }));
      // The Monday of this week as an instant: its first minute in the zone, the Sunday before in UTC.
      rows.push({ ...rows[1], id: "monday-instant", values: { title: "monday-instant", due: { start: `${day(0)}T00:30:00+14:00`, end: null } } });
      await api.control("seed", { notionRows: [...notionRows, ...rows] });
      const path = "/api/integrations/notion/sources/config-notion-tasks";
      const listed = async (operator: string) => {
        await api.patch(path, { settings: { filter: [{ propertyId: "due", propertyType: "date", operator }] } });
        const items = (await api.get("/api/integrations/notion/items")).body.items as { id: string }[];
        return ids(items).filter((id) => id === "monday-instant" || dated.some(([name]) => name === id)).sort();
      };
      assert.deepEqual(await listed("this_week"), ["monday", "monday-instant", "sunday"]);
      assert.deepEqual(await listed("next_week"), ["next-monday", "next-sunday"]);
    });

    it("maps property values to channels, refreshes the schema and removes the table", async () => {
      const base = "/api/integrations/notion/sources/config-notion-tasks";
      const mapped = await api.put(`${base}/mappings`, { valueId: "notion-user-sam", valueName: "Sam Lee", tagId: "tag-personal" });
      const last = mapped.body.valueMappings.at(-1);
      assert.deepEqual([last.valueId, last.valueName, last.tag.id, last.tag.name], ["notion-user-sam", "Sam Lee", "tag-personal", "Personal"]);
      assert.equal(last.tag.userId, undefined);
      const removed = await api.delete(`${base}/mappings?valueId=notion-user-sam`);
      assert.equal(removed.body.valueMappings.length, 2);
      assert.equal((await api.delete(`${base}/mappings?valueId=notion-user-sam`)).status, 404);

      // Notion's table gained a column: the stored schema has it after a refresh.
      const { notionTables } = await api.data();
      notionTables[0].schema.push({ id: "points", name: "Points", type: "number" });
      await api.control("seed", { notionTables });
      assert.ok(!(await api.get(`${base}/schema`)).body.schema.some((p: { id: string }) => p.id === "points"));
      assert.ok((await api.get(`${base}/schema?refresh=1`)).body.schema.some((p: { id: string }) => p.id === "points"));

      assert.deepEqual((await api.delete(base)).body, { success: true });
      assert.equal((await api.get("/api/tasks")).body.some((t: { id: string }) => t.id === "task-13"), true, "imported tasks stay");
      assert.equal((await api.get(`${base}/schema`)).status, 404);
    });

    it("pages the people and pages a property can hold, by name", async () => {
      const base = "/api/integrations/notion/sources/config-notion-tasks/property-values";
      const people = (await api.get(`${base}?propertyId=assignee`)).body;
      assert.deepEqual(people, { values: [{ id: "notion-user-demo", name: "Demo User" }, { id: "notion-user-sam", name: "Sam Lee" },
        { id: "notion-user-ana", name: "Ana Costa" }], nextCursor: null });
      assert.deepEqual((await api.get(`${base}?propertyId=assignee&q=co`)).body.values.map((v: { name: string }) => v.name), ["Ana Costa"]);
      assert.deepEqual((await api.get(`${base}?propertyId=project`)).body.values.map((v: { name: string }) => v.name), ["Website relaunch", "Q3 planning"]);

      const { notionPeople } = await api.data();
      const many = Array.from({ length: 12 }, (_, i) => ({ connectionId: "conn-notion-demo", id: `p-${i}`, name: `Person ${i}` }));
      await api.control("seed", { notionPeople: [...notionPeople, ...many] });
      const first = (await api.get(`${base}?propertyId=assignee&q=person`)).body;
      assert.equal(first.values.length, 10);
      const next = (await api.get(`${base}?propertyId=assignee&q=person&cursor=${encodeURIComponent(first.nextCursor)}`)).body;
      assert.deepEqual([ids(next.values), next.nextCursor], [["p-10", "p-11"], null]);

      assert.equal((await api.get(`${base}?propertyId=area`)).status, 400);
      assert.equal((await api.get(`${base}?propertyId=nope`)).status, 404);
      assert.equal((await api.get(base)).status, 400);
    });

    it("answers 409 needs_reauth for a workspace whose authorisation expired", async () => {
      await expire("notion");
      for (const path of ["/api/integrations/notion/sources/search?connectionId=conn-notion-demo&q=",
        "/api/integrations/notion/sources/config-notion-tasks/property-values?propertyId=assignee",
        "/api/integrations/notion/items/notion-row-budget?connectionId=conn-notion-demo"]) {
        assert.deepEqual([(await api.get(path)).status, (await api.get(path)).body], [409, { error: "needs_reauth" }], path);
      }
      const add = await api.post("/api/integrations/notion/sources", { connectionId: "conn-notion-demo", sourceId: "notion-db-reading" });
      assert.equal(add.status, 409);
    });
  });

  describe("POST /api/tasks/external-sync", () => {
    it("writes a Notion task back and clears its error, or records the failure", async () => {
      const ok = await api.post("/api/tasks/external-sync", { taskId: "task-13" });
      assert.deepEqual([ok.body.externalSync.status, ok.body.task.externalSyncError], ["ok", null]);
      const row = (await api.data()).notionRows.find((r: NotionRowRecord) => r.id === "notion-row-survey");
      assert.equal(row.values.status, "Done");
      assert.equal(row.values.time, 45, "45 tracked minutes in the minutes column");
      assert.ok(row.values["done-date"].start);

      const { sourceConfigs } = await api.data();
      sourceConfigs[0].syncBackError = "Notion answered 502 Bad Gateway";
      await api.control("seed", { sourceConfigs });
      const failed = await api.post("/api/tasks/external-sync", { taskId: "task-13" });
      assert.deepEqual(failed.body.externalSync, { status: "error", message: "Notion answered 502 Bad Gateway" });
      assert.equal(failed.body.task.externalSyncError, "Notion answered 502 Bad Gateway");
      // Completing through PATCH writes back the same way and says so.
      const patched = await api.patch("/api/tasks", { id: "task-13", status: "done" });
      assert.equal(patched.body.externalSync.status, "error");
    });

    it("has nothing to sync for a Jira task or a plain one, and refuses an unknown task", async () => {
      assert.equal((await api.post("/api/tasks/external-sync", { taskId: "task-12" })).body.externalSync.status, "skipped");
      assert.equal((await api.post("/api/tasks/external-sync", { taskId: "task-1" })).body.externalSync.status, "skipped");
      assert.equal((await api.post("/api/tasks/external-sync", { taskId: "nope" })).status, 404);
      assert.equal((await api.post("/api/tasks/external-sync", {})).status, 400);
    });
  });

  describe("connecting", () => {
    it("only sends the browser back to a path of this site", async () => {
      for (const callbackUrl of ["https://evil.example/x", "//evil.example/x", "/\\evil.example", "javascript:alert(1)", "settings"]) {
        const res = await api.get(`/api/integrations/jira/auth?callbackUrl=${encodeURIComponent(callbackUrl)}`);
        assert.equal(res.status, 400, callbackUrl);
      }
      assert.equal((await api.get("/api/integrations/jira/auth")).status, 400);
    });

    it("answers a page's request with authUrl and a navigation with a redirect; consent adds a connection with items", async () => {
      const asked = await api.get(`/api/integrations/notion/auth?callbackUrl=${encodeURIComponent("/settings/integrations")}`);
      const authUrl = new URL(asked.body.authUrl);
      assert.equal(authUrl.origin, demo.service.url);
      assert.equal(authUrl.pathname, "/api/integrations/notion/consent");

      const navigated = await api.call("GET", `/api/integrations/notion/auth?callbackUrl=${encodeURIComponent("/onboarding?step=3")}`,
        undefined, { ...api.auth, Accept: "text/html,application/xhtml+xml" });
      assert.equal(navigated.status, 302);
      const consentPath = navigated.headers.get("location")!;
      const page = await api.call("GET", consentPath, undefined, {});
      assert.match(page.headers.get("content-type")!, /text\/html/);
      assert.match(page.body, /Connect Notion to Quorvel/);
      const state = new URL(consentPath, demo.service.url).searchParams.get("state")!;

      const form = (decision: string, s = state) => fetch(`${demo.service.url}/api/integrations/notion/consent`, {
        method: "POST", redirect: "manual", headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ state: s, decision }),
      });
      const allowed = await form("allow");
      assert.deepEqual([allowed.status, allowed.headers.get("location")], [303, "/onboarding?step=3&connected=notion"]);
      assert.equal((await form("allow")).status, 400, "a state is good once");

      const connections = (await api.get("/api/integrations")).body.filter((c: { provider: string }) => c.provider === "notion");
      assert.equal(connections.length, 2);
      const search = (await api.get(`/api/integrations/notion/sources/search?connectionId=${encodeURIComponent(connections[1].id)}&q=tasks`)).body;
      assert.deepEqual(search.map((t: { title: string }) => t.title), ["Team tasks"]);

      // Denying sends the browser back with the error.
      const denyState = new URL((await api.get("/api/integrations/notion/auth?callbackUrl=%2Fsettings%2Fintegrations")).body.authUrl).searchParams.get("state")!;
      const denied = await form("deny", denyState);
      assert.equal(denied.headers.get("location"), "/settings/integrations?error=access_denied");
      assert.equal((await api.get("/api/integrations")).body.length, 3);
    });

    it("reconnecting an expired connection renews it instead of adding one", async () => {
      await expire("jira");
      const state = new URL((await api.get("/api/integrations/jira/auth?callbackUrl=%2Fsettings%2Fintegrations")).body.authUrl).searchParams.get("state")!;
      await fetch(`${demo.service.url}/api/integrations/jira/consent`, {
        method: "POST", redirect: "manual", headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ state, decision: "allow" }),
      });
      const jira = (await api.get("/api/integrations")).body.filter((c: { provider: string }) => c.provider === "jira");
      assert.deepEqual(jira.map((c: { id: string; needsReauth: boolean }) => [c.id, c.needsReauth]), [["conn-jira-acme", false]]);
    });

    it("DELETE /api/integrations removes the connection and its tables, and keeps imported tasks", async () => {
      assert.deepEqual((await api.delete("/api/integrations?id=conn-notion-demo")).body, { success: true });
      assert.deepEqual((await api.get("/api/integrations")).body.map((c: { id: string }) => c.id), ["conn-jira-acme"]);
      assert.deepEqual((await api.get("/api/integrations/notion/sources")).body, []);
      assert.deepEqual((await api.get("/api/integrations/notion/items")).body, { connected: false, needsReauth: false, items: [], nextCursors: {} });
      assert.ok((await api.get("/api/tasks")).body.some((t: { id: string }) => t.id === "task-13"));
      assert.equal((await api.delete("/api/integrations?id=conn-notion-demo")).status, 404);
    });
  });

  it("keeps each user's integrations to that user", async () => {
    const { users } = await api.data();
    await api.control("seed", { users: [...users, { ...users[0], id: "user-other", email: "other@example.com" }] });
    const other = await testClient(demo.service, "user-other");
    assert.deepEqual((await other.get("/api/integrations")).body, []);
    assert.equal((await other.get("/api/integrations/jira/items/WEB-12?connectionId=conn-jira-acme")).status, 404);
    assert.equal((await other.delete("/api/integrations?id=conn-jira-acme")).status, 404);
    assert.equal((await other.patch("/api/integrations/notion/sources/config-notion-tasks", { isActive: false })).status, 404);
    assert.equal((await other.post("/api/tasks/external-sync", { taskId: "task-13" })).status, 404);
  });
});
