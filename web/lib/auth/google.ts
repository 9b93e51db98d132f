// Google's OAuth 2.0 authorization endpoint and the scopes the desktop sign-in asks for.

export const GOOGLE_AUTHORIZATION_ENDPOINT = "https://accounts.google.com/o/oauth2/v2/auth";

export const GOOGLE_SCOPES = [
  "openid",
  "email",
  "profile",
  "https://www.googleapis.com/auth/calendar.readonly",
  "https://www.googleapis.com/auth/calendar.events",
] as const;

export interface AuthorizationRequest {
  clientId: string;
  redirectUri: string;
  state: string;
  codeChallenge: string;
}

/** The consent page's address; the parameters go in this order. */
export function buildAuthorizationUrl(request: AuthorizationRequest): string {
  const params = new URLSearchParams();
  params.append("client_id", request.clientId);
  params.append("redirect_uri", request.redirectUri);
  params.append("response_type", "code");
  params.append("scope", GOOGLE_SCOPES.join(" "));
  params.append("access_type", "offline");
  params.append("prompt", "consent");
  params.append("state", request.state);
  params.append("code_challenge", request.codeChallenge);
  params.append("code_challenge_method", "S256");
  return `${GOOGLE_AUTHORIZATION_ENDPOINT}?${params.toString()}`;
}
