// Proof Key for Code Exchange (RFC 7636), method S256, with the web view's own
// random source and digest.

export function base64UrlEncode(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

type RandomFill = (bytes: Uint8Array) => Uint8Array;
const cryptoFill: RandomFill = (bytes) => crypto.getRandomValues(bytes);

/** 32 random bytes, base64url without padding: 43 characters. */
export function createCodeVerifier(fill: RandomFill = cryptoFill): string {
  return base64UrlEncode(fill(new Uint8Array(32)));
}

/** base64url (no padding) of the SHA-256 digest of the verifier's characters. */
export async function codeChallengeS256(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return base64UrlEncode(new Uint8Array(digest));
}
