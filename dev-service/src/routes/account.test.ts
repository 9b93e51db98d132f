import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startService, type Service } from "../server.ts";
import { CODE_ATTEMPTS } from "./account.ts";

const GOOD_PASSWORD = "Sturdy-pass1";

function client(service: Service) {
  const post = async (path: string, body: unknown) => {
    const res = await fetch(`${service.url}${path}`, {
      method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body),
    });
    return { status: res.status, body: (await res.json()) as Record<string, unknown> };
  };
  const codes = async (email: string) => {
    const res = await fetch(`${service.url}/__test/auth-codes?email=${encodeURIComponent(email)}`);
    return (await res.json()) as Record<"verify-email" | "reset-password", { code: string; expiresAt: string } | null>;
  };
  const signIn = (email: string, password: string) => post("/api/auth/tauri/credentials", { email, password });
  return { post, codes, signIn };
}

/** A six-digit code that is not the given one. */
const otherThan = (code: string) => String((Number(code) + 1) % 1_000_000).padStart(6, "0");

describe("sign-up, e-mail confirmation and password reset codes", () => {
  let service: Service;
  let api: ReturnType<typeof client>;

  before(async () => {
    service = await startService({ port: 0, testMode: true });
    api = client(service);
  });
  after(() => service.close());
  beforeEach(() => fetch(`${service.url}/__test/reset`, { method: "POST" }));

  it("signs up, refuses sign-in until the address is confirmed, and takes each code once", async () => {
    const email = "new.person@example.com";
    const signup = await api.post("/api/auth/signup", { email, password: GOOD_PASSWORD, name: "  New Person " });
    assert.equal(signup.status, 201);

    const before = await api.signIn(email, GOOD_PASSWORD);
    assert.equal(before.body.code, "EMAIL_NOT_VERIFIED");

    const pending = (await api.codes(email))["verify-email"];
    assert.match(pending?.code ?? "", /^\d{6}$/);
    const code = pending!.code;

    const wrong = await api.post("/api/auth/verify-email", { email, code: otherThan(code) });
    assert.deepEqual([wrong.status, wrong.body.code], [400, "INVALID_CODE"]);

    // The address is matched without regard to case or surrounding spaces.
    const right = await api.post("/api/auth/verify-email", { email: " New.Person@Example.com ", code });
    assert.equal(right.status, 200);
    const again = await api.post("/api/auth/verify-email", { email, code });
    assert.equal(again.body.code, "INVALID_CODE", "a code is good for one success");
    assert.equal((await api.codes(email))["verify-email"], null);

    const signedIn = await api.signIn(email, GOOD_PASSWORD);
    assert.equal(signedIn.status, 200);
    assert.equal(typeof signedIn.body.token, "string");
  });

  it("refuses a sign-up the pages map to a message", async () => {
    await fetch(`${service.url}/__test/seed`, {
      method: "POST",
      body: JSON.stringify({
        users: [{ id: "user-google", email: "g@example.com", name: "G", image: null, passwordHash: null, emailVerified: true }],
      }),
    });
    const cases: [string, Record<string, unknown>, number, string][] = [
      ["Google account", { email: "g@example.com", password: GOOD_PASSWORD, name: "G" }, 409, "USE_GOOGLE"],
      ["weak password", { email: "w@example.com", password: "short", name: "W" }, 400, "WEAK_PASSWORD"],
      ["blank name", { email: "b@example.com", password: GOOD_PASSWORD, name: "   " }, 400, "MISSING_NAME"],
    ];
    for (const [name, body, status, code] of cases) {
      const res = await api.post("/api/auth/signup", body);
      assert.deepEqual([res.status, res.body.code], [status, code], name);
      assert.equal(typeof res.body.error, "string", name);
      assert.equal((await api.codes(String(body.email)))["verify-email"], null, `${name}: nothing is sent`);
    }
  });

  it("resends a fresh code that replaces the old one, and tells no one who has an account", async () => {
    const email = "resend@example.com";
    await api.post("/api/auth/signup", { email, password: GOOD_PASSWORD, name: "R" });
    const first = (await api.codes(email))["verify-email"]!.code;
    let second = first;
    // A fresh code may by chance equal the old one; ask until it differs.
    for (let i = 0; i < 5 && second === first; i++) {
      assert.equal((await api.post("/api/auth/resend-verification", { email })).status, 200);
      second = (await api.codes(email))["verify-email"]!.code;
    }
    assert.notEqual(second, first);
    assert.equal((await api.post("/api/auth/verify-email", { email, code: first })).body.code, "INVALID_CODE");
    assert.equal((await api.post("/api/auth/verify-email", { email, code: second })).status, 200);

    for (const path of ["/api/auth/resend-verification", "/api/auth/forgot-password"]) {
      const unknown = await api.post(path, { email: "nobody@example.com" });
      assert.equal(unknown.status, 200, path);
      const codes = await api.codes("nobody@example.com");
      assert.deepEqual(codes, { "verify-email": null, "reset-password": null }, path);
      assert.equal((await api.post(path, { email: "not an address" })).status, 400, path);
    }
  });

  it("resets a password: the check keeps the code, a weak password keeps it too, the reset spends it", async () => {
    const email = "demo@quorvel.app";
    assert.equal((await api.post("/api/auth/forgot-password", { email })).status, 200);
    const code = (await api.codes(email))["reset-password"]!.code;

    assert.equal((await api.post("/api/auth/verify-reset-code", { email, code })).status, 200);
    const weak = await api.post("/api/auth/reset-password", { email, code, password: "nospecial1A" });
    assert.deepEqual([weak.status, weak.body.code], [400, "WEAK_PASSWORD"]);

    const reset = await api.post("/api/auth/reset-password", { email, code, password: "Brand-new-pass2" });
    assert.equal(reset.status, 200);
    assert.equal((await api.signIn(email, "Demo-password-1")).status, 401, "the old password is gone");
    assert.equal((await api.signIn(email, "Brand-new-pass2")).status, 200);

    const replay = await api.post("/api/auth/reset-password", { email, code, password: "Another-pass3" });
    assert.equal(replay.body.code, "INVALID_CODE");
    assert.equal((await api.post("/api/auth/verify-reset-code", { email, code })).body.code, "INVALID_CODE");
  });

  it("sends no reset code to an account that signs in with Google only", async () => {
    await fetch(`${service.url}/__test/seed`, {
      method: "POST",
      body: JSON.stringify({
        users: [{ id: "user-google", email: "g@example.com", name: "G", image: null, passwordHash: null, emailVerified: true }],
      }),
    });
    assert.equal((await api.post("/api/auth/forgot-password", { email: "g@example.com" })).status, 200);
    assert.equal((await api.codes("g@example.com"))["reset-password"], null);
  });

  it(`ends a code after ${CODE_ATTEMPTS} wrong guesses`, async () => {
    const email = "demo@quorvel.app";
    await api.post("/api/auth/forgot-password", { email });
    const code = (await api.codes(email))["reset-password"]!.code;
    for (let i = 0; i < CODE_ATTEMPTS; i++) {
      assert.equal((await api.post("/api/auth/verify-reset-code", { email, code: otherThan(code) })).body.code, "INVALID_CODE");
    }
    assert.equal((await api.post("/api/auth/verify-reset-code", { email, code })).body.code, "INVALID_CODE");
  });

  it("answers CODE_EXPIRED once a code has expired, then forgets it", async () => {
    const email = "demo@quorvel.app";
    await api.post("/api/auth/forgot-password", { email });
    const code = (await api.codes(email))["reset-password"]!.code;
    await fetch(`${service.url}/__test/auth-codes/expire`, { method: "POST", body: JSON.stringify({ email }) });
    const expired = await api.post("/api/auth/reset-password", { email, code, password: "Brand-new-pass2" });
    assert.deepEqual([expired.status, expired.body.code], [400, "CODE_EXPIRED"]);
    assert.equal((await api.post("/api/auth/verify-reset-code", { email, code })).body.code, "INVALID_CODE");
    assert.equal((await api.signIn(email, "Demo-password-1")).status, 200, "the password is unchanged");
  });

  it("gives codes the configured lifetime", async () => {
    const shortLived = await startService({ port: 0, testMode: true, codeLifetimeSeconds: 0 });
    try {
      const api0 = client(shortLived);
      const email = "quick@example.com";
      await api0.post("/api/auth/signup", { email, password: GOOD_PASSWORD, name: "Q" });
      const code = (await api0.codes(email))["verify-email"]!.code;
      assert.equal((await api0.post("/api/auth/verify-email", { email, code })).body.code, "CODE_EXPIRED");
    } finally {
      await shortLived.close();
    }
  });

  it("keeps the outbox behind the control API", async () => {
    const plain = await startService({ port: 0 });
    try {
      assert.equal((await fetch(`${plain.url}/__test/auth-codes?email=demo@quorvel.app`)).status, 404);
    } finally {
      await plain.close();
    }
  });
});
