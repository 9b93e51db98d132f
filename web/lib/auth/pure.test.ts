// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildAuthorizationUrl, GOOGLE_AUTHORIZATION_ENDPOINT } from "./google";
import { decodeJwtPayload, userFromClaims } from "./jwt";
import { scrubbed } from "./log";
import { base64UrlEncode, codeChallengeS256, createCodeVerifier } from "./pkce";
import { refreshOutcomeOf, sessionFromTokenResponse } from "./session";

const b64url = (text: string) => base64UrlEncode(new TextEncoder().encode(text));
const jwt = (payload: unknown) => `${b64url('{"alg":"HS256","typ":"JWT"}')}.${b64url(JSON.stringify(payload))}.sig`;

describe("PKCE", () => {
  // RFC 7636, Appendix B.
  const rfcBytes = [116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105,
    214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121];

  it("matches the RFC 7636 example verifier and S256 challenge", async () => {
    const verifier = createCodeVerifier((bytes) => {
      bytes.set(rfcBytes);
      return bytes;
    });
    expect(verifier).toBe("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    expect(await codeChallengeS256(verifier)).toBe("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  });

  it("draws 32 fresh random bytes each time, in the unpadded URL alphabet", () => {
    const a = createCodeVerifier();
    const b = createCodeVerifier();
    expect(a).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(a).not.toBe(b);
  });
});

describe("the authorization address", () => {
  it("names Google's endpoint and the parameters in their fixed order", () => {
    const url = new URL(buildAuthorizationUrl({
      clientId: "client-123.apps.googleusercontent.com",
      redirectUri: "http://127.0.0.1:53117/callback",
      state: "st&te=x",
      codeChallenge: "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    }));
    expect(`${url.origin}${url.pathname}`).toBe(GOOGLE_AUTHORIZATION_ENDPOINT);
    expect([...url.searchParams]).toEqual([
      ["client_id", "client-123.apps.googleusercontent.com"],
      ["redirect_uri", "http://127.0.0.1:53117/callback"],
      ["response_type", "code"],
      ["scope", "openid email profile https://www.googleapis.com/auth/calendar.readonly https://www.googleapis.com/auth/calendar.events"],
      ["access_type", "offline"],
      ["prompt", "consent"],
      ["state", "st&te=x"],
      ["code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"],
      ["code_challenge_method", "S256"],
    ]);
  });
});

describe("decodeJwtPayload and the user it names", () => {
  it.each([
    ["accented name, read as UTF-8", jwt({ sub: "u1", email: "z@x.io", name: "Zoë Ångström", exp: 5 }), { sub: "u1", email: "z@x.io", name: "Zoë Ångström", exp: 5 }],
    // "??>" encodes to base64 with "+" and "/", so its base64url form has "-" and "_" and no padding.
    ["URL alphabet without padding", `h.${b64url(JSON.stringify({ sub: "??>", email: "a@b.c" }))}.s`, { sub: "??>", email: "a@b.c" }],
    ["no signature part", `h.${b64url('{"sub":"u"}')}`, { sub: "u" }],
    ["one part only", "abc", null],
    ["not base64", "h.@@@.s", null],
    ["not JSON", `h.${b64url("not json")}.s`, null],
    ["a JSON array", `h.${b64url("[1]")}.s`, null],
    ["bytes that are not UTF-8", `h.${base64UrlEncode(new Uint8Array([0x7b, 0xff, 0x7d]))}.s`, null],
  ])("%s", (_name, token, expected) => {
    expect(decodeJwtPayload(token)).toEqual(expected);
  });

  it.each([
    [{ sub: "u1", email: "a@b.c", name: "A", picture: "https://p" }, { id: "u1", email: "a@b.c", name: "A", image: "https://p" }],
    [{ sub: "u1", email: "a@b.c", name: 7, picture: null }, { id: "u1", email: "a@b.c", name: null, image: null }],
    [{ email: "a@b.c" }, null],
    [{ sub: "u1", email: 42 }, null],
  ])("claims %j give %j", (claims, user) => {
    expect(userFromClaims(claims)).toEqual(user);
  });
});

describe("what a refresh answer means", () => {
  const session = { user: { id: "u", email: "a@b.c", name: null, image: null }, token: "old", expiresAt: 1 };
  it.each([
    [401, "Unauthorized", { ok: false, kind: "unauthorized", status: 401 }],
    [403, '{"error":"revoked"}', { ok: false, kind: "unauthorized", status: 403 }],
    [500, "boom", { ok: false, kind: "transient", status: 500 }],
    [404, "", { ok: false, kind: "transient", status: 404 }],
    [200, "<html>", { ok: false, kind: "transient", status: 200 }],
    [200, '{"token":"t"}', { ok: false, kind: "transient", status: 200 }],
    [200, '{"token":"t","expires_at":"soon"}', { ok: false, kind: "transient", status: 200 }],
    [200, "null", { ok: false, kind: "transient", status: 200 }],
    [200, '{"token":"new","expires_at":99}', { ok: true, session: { ...session, token: "new", expiresAt: 99 } }],
  ])("%i %s", (status, body, outcome) => {
    expect(refreshOutcomeOf(status, body, session)).toEqual(outcome);
  });
});

describe("sign-in answers", () => {
  it("turns a complete answer into a session and refuses an incomplete one", () => {
    const user = { id: "u", email: "a@b.c", name: "A", image: null };
    expect(sessionFromTokenResponse({ user, token: "t", expires_at: 9 })).toEqual({ user, token: "t", expiresAt: 9 });
    for (const bad of [{}, { user, token: "", expires_at: 9 }, { user, token: "t" }, { token: "t", expires_at: 9 }, null]) {
      expect(() => sessionFromTokenResponse(bad)).toThrow(/incomplete/);
    }
  });
});

describe("scrubbed failure texts", () => {
  it("cuts every known secret to 8 characters, the longest first", () => {
    const url = "https://accounts.google.com/o/oauth2/v2/auth?state=STATE-1234567890&code_challenge=CHALLENGE-123456";
    const text = scrubbed(new Error(`cannot open ${url}; state STATE-1234567890`), [url, "STATE-1234567890", "CHALLENGE-123456"]);
    expect(text).toBe("Error: cannot open https://…; state STATE-12…");
    expect(scrubbed("plain text", ["short"])).toBe("plain text");
  });
});
