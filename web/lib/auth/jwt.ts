import type { SessionUser } from "./types";

/** The payload of a JSON Web Token, read as UTF-8 JSON; null when anything about it is off. No signature check. */
export function decodeJwtPayload(token: string): Record<string, unknown> | null {
  try {
    const parts = token.split(".");
    if (parts.length < 2) return null;
    let base64 = parts[1].replace(/-/g, "+").replace(/_/g, "/");
    while (base64.length % 4 !== 0) base64 += "=";
    const binary = atob(base64);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    return payload && typeof payload === "object" && !Array.isArray(payload) ? (payload as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The signed-in user from the token's claims; null without a subject or a string e-mail. */
export function userFromClaims(payload: Record<string, unknown>): SessionUser | null {
  const { sub, email, name, picture } = payload;
  if (typeof sub !== "string" || sub === "" || typeof email !== "string") return null;
  return {
    id: sub,
    email,
    name: typeof name === "string" ? name : null,
    image: typeof picture === "string" ? picture : null,
  };
}
