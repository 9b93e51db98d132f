import { describe, it } from "node:test";
import assert from "node:assert/strict";
import { useDemoService } from "../test-service.ts";

describe("the user's settings and profile over HTTP", () => {
  const demo = useDemoService();
  const get = async (path: string, headers: Record<string, string> = demo.auth) => {
    const res = await fetch(`${demo.service.url}${path}`, { headers });
    return { status: res.status, body: res.headers.get("content-type")?.includes("json") ? await res.json() : await res.text() };
  };
  const tokenOf = async (userId: string) => {
    const res = await demo.control("token", { userId });
    return { Authorization: `Bearer ${((await res.json()) as { token: string }).token}` };
  };

  it("names calendarViewEnabled in every answer: on when never set, as stored otherwise", async () => {
    const patch = async (body: unknown) => {
      const res = await fetch(`${demo.service.url}/api/user/settings`, {
        method: "PATCH", headers: { ...demo.auth, "Content-Type": "application/json" }, body: JSON.stringify(body),
      });
      return res.json();
    };
    await demo.control("seed", { userId: "user-demo", settings: { timezone: "Asia/Tokyo" } });
    assert.deepEqual((await get("/api/user/settings")).body, { timezone: "Asia/Tokyo", calendarViewEnabled: true });
    assert.deepEqual(await patch({ ritualMode: "evening" }),
      { timezone: "Asia/Tokyo", ritualMode: "evening", calendarViewEnabled: true });
    assert.equal((await patch({ calendarViewEnabled: false })).calendarViewEnabled, false);
    assert.equal((await get("/api/user/settings")).body.calendarViewEnabled, false);
  });

  it("tells an e-mail account from a Google one, and only to its own user", async () => {
    assert.deepEqual((await get("/api/user/profile")).body, { authMethod: "email" });

    await demo.control("seed", {
      users: [
        { id: "user-demo", email: "demo@quorvel.app", name: "Demo User", image: null, passwordHash: "00:00", emailVerified: true },
        { id: "user-google", email: "g@example.com", name: "G", image: null, passwordHash: null, emailVerified: true },
      ],
    });
    assert.deepEqual((await get("/api/user/profile", await tokenOf("user-google"))).body, { authMethod: "google" });

    const anonymous = await get("/api/user/profile", {});
    assert.equal(anonymous.status, 401);
  });
});
