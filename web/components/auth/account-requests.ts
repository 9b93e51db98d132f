import { getApiUrl } from "@/lib/api/client";

// The account requests of the sign-up, e-mail and password pages go to the
// service directly: relative to the page in the web build, to the service's
// address in the desktop build.

export interface AccountAnswer {
  ok: boolean;
  /** The answer's `error` text, when it has one. */
  error: string | null;
  /** The answer's `code`, when it has one. */
  code: string | null;
}

/** Posts one request. Rejects on a network failure and on an answer that is not JSON. */
export async function postAccountRequest(path: string, body: Record<string, unknown>): Promise<AccountAnswer> {
  const response = await fetch(getApiUrl(path), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const data: unknown = await response.json();
  const fields = data && typeof data === "object" ? (data as Record<string, unknown>) : {};
  return {
    ok: response.ok,
    error: typeof fields.error === "string" && fields.error !== "" ? fields.error : null,
    code: typeof fields.code === "string" ? fields.code : null,
  };
}

export const GENERIC_ERROR = "Une erreur est survenue";
export const USE_GOOGLE_MESSAGE = "Cet email est associé à un compte Google. Veuillez vous connecter avec Google.";
export const CODE_EXPIRED_MESSAGE = "Code expiré. Veuillez en demander un nouveau.";

/** "/verify-email?email=…" and the like: the address URL-encoded. */
export const withEmail = (path: string, email: string) => `${path}?email=${encodeURIComponent(email)}`;
