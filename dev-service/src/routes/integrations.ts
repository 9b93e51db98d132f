import { randomBytes } from "node:crypto";
import type { Context } from "../server.ts";
import { escapeHtml, HttpError, html, json, redirect, type Request, type Router } from "../http.ts";
import { bodyObject, nonEmptyText, nullable, queryParam, readFields, text } from "../fields.ts";
import type { Data } from "../store.ts";
import { newId } from "../store.ts";
import { itemDetail, listItems } from "../integrations/items.ts";
import { outsideWorld, PROVIDERS, type IntegrationConnectionRecord, type Provider } from "../integrations/model.ts";
import { signedIn } from "./auth-guard.ts";
import { callbackWith, isRelativeCallback } from "./auth-google-calendar.ts";
import { presentTagFlat } from "./tasks.ts";

/** The provider named by the path; 404 for any other. */
export function providerOf(req: Request): Provider {
  const provider = req.params.provider as Provider;
  if (!PROVIDERS.includes(provider)) throw new HttpError(404, "Unknown provider");
  return provider;
}

export function ownConnection(data: Data, userId: string, id: string, provider?: Provider): IntegrationConnectionRecord {
  const connection = data.integrationConnections.find((c) => c.id === id && c.userId === userId && (!provider || c.provider === provider));
  if (!connection) throw new HttpError(404, "Connection not found");
  return connection;
}

/** 409 and not 401: the desktop build answers a 401 with a token refresh. */
export function requireWorking(connection: IntegrationConnectionRecord) {
  if (connection.needsReauth) throw new HttpError(409, "needs_reauth", { error: "needs_reauth" });
}

export function checkTag(data: Data, userId: string, tagId: string) {
  if (!data.tags.some((t) => t.id === tagId && t.userId === userId)) throw new HttpError(400, "Unknown tagId");
}

export function presentTagOf(data: Data, userId: string, tagId: string | null) {
  const tag = tagId ? data.tags.find((t) => t.id === tagId && t.userId === userId) : undefined;
  return tag ? presentTagFlat(tag) : undefined;
}

const presentConnection = ({ userId: _owner, accountId: _account, ...connection }: IntegrationConnectionRecord) => connection;

// ---- The consent flow ----------------------------------------------------------------
//
// GET  /api/integrations/<provider>/auth?callbackUrl=/a/route   (signed in)
//        a page's request (desktop): {authUrl}, the absolute address of the consent page;
//        a navigation of the web build (Accept: text/html): a redirect to that page.
// GET  /api/integrations/<provider>/consent?state=              the outside tool's consent page
// POST /api/integrations/<provider>/consent  {state, decision: "allow" | "deny"}
//        back to callbackUrl with ?connected=<provider>, or with ?error=access_denied.
// The state is random, names the user, provider and route, is good once and for ten minutes.
// The route back is always a path on this origin (as for the calendars' consent).

interface PendingConsent {
  userId: string;
  provider: Provider;
  callbackUrl: string;
  expiresAt: number;
}

const CONSENT_LIFETIME_MS = 10 * 60_000;
// Keyed by the data, so that the control API's reset also forgets pending consents.
const consents = new WeakMap<Data, Map<string, PendingConsent>>();
function pendingConsents(data: Data) {
  let map = consents.get(data);
  if (!map) consents.set(data, (map = new Map()));
  return map;
}

const TITLES: Record<Provider, string> = { jira: "Jira", notion: "Notion" };

function consentPage(provider: Provider, state: string): string {
  const title = TITLES[provider];
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Connect ${title}</title></head>
<body style="font-family: sans-serif; max-width: 28rem; margin: 4rem auto">
<h1>Connect ${title} to Quorvel</h1>
<p>Quorvel will read the ${provider === "jira" ? "tickets assigned to you" : "tables you share with it"} and write back what you track.</p>
<form method="post" action="/api/integrations/${provider}/consent">
<input type="hidden" name="state" value="${escapeHtml(state)}">
<button type="submit" name="decision" value="allow">Allow</button>
<button type="submit" name="decision" value="deny">Deny</button>
</form></body></html>`;
}

/** Reconnects the provider's expired connections, or adds a new one with its own outside world. */
function grant(context: Context, userId: string, provider: Provider) {
  const data = context.data;
  const existing = data.integrationConnections.filter((c) => c.userId === userId && c.provider === provider);
  const expired = existing.filter((c) => c.needsReauth);
  if (expired.length > 0) {
    for (const connection of expired) connection.needsReauth = false;
    return;
  }
  const id = newId(`conn-${provider}`);
  const n = existing.length + 1;
  const suffix = n > 1 ? ` ${n}` : "";
  const connection: IntegrationConnectionRecord = provider === "jira"
    ? { id, userId, provider, displayName: `Jira${suffix}`, isActive: true, needsReauth: false, accountId: `${id}-me`,
      metadata: { siteName: `site${n}`, siteUrl: `https://site${n}.atlassian.net` } }
    : { id, userId, provider, displayName: `Workspace${suffix}`, isActive: true, needsReauth: false, accountId: `${id}-me`,
      metadata: { workspaceName: `Workspace${suffix}` } };
  data.integrationConnections.push(connection);
  const world = outsideWorld(connection, new Date(), `${id}-`);
  data.jiraIssues.push(...world.jiraIssues);
  data.notionTables.push(...world.notionTables);
  data.notionRows.push(...world.notionRows);
  data.notionPeople.push(...world.notionPeople);
}

export function registerIntegrationRoutes(router: Router, context: Context) {
  router.get("/api/integrations", signedIn(context, (_req, userId) =>
    json(context.data.integrationConnections.filter((c) => c.userId === userId).map(presentConnection))));

  // Removes the connection with the tables configured through it; imported tasks stay.
  router.delete("/api/integrations", signedIn(context, (req, userId) => {
    const connection = ownConnection(context.data, userId, queryParam(req, "id"));
    const data = context.data;
    data.integrationConnections = data.integrationConnections.filter((c) => c !== connection);
    data.sourceConfigs = data.sourceConfigs.filter((c) => c.connectionId !== connection.id);
    return json({ success: true });
  }));

  router.get("/api/integrations/:provider/auth", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    const callbackUrl = queryParam(req, "callbackUrl");
    if (!isRelativeCallback(callbackUrl)) throw new HttpError(400, "callbackUrl must be a path of this site");
    const state = randomBytes(24).toString("base64url");
    pendingConsents(context.data).set(state, { userId, provider, callbackUrl, expiresAt: Date.now() + CONSENT_LIFETIME_MS });
    const consentPath = `/api/integrations/${provider}/consent?state=${state}`;
    if (String(req.headers.accept ?? "").includes("text/html")) return redirect(consentPath, 302);
    return json({ authUrl: `http://${req.headers.host}${consentPath}` });
  }));

  router.get("/api/integrations/:provider/consent", (req) => {
    const provider = providerOf(req);
    const state = req.query.get("state") ?? "";
    const pending = pendingConsents(context.data).get(state);
    if (!pending || pending.provider !== provider || pending.expiresAt < Date.now()) {
      return html("<!doctype html><p>This authorisation link has expired. Start again from Quorvel.</p>", 400);
    }
    return html(consentPage(provider, state));
  });

  router.post("/api/integrations/:provider/consent", (req) => {
    const provider = providerOf(req);
    const fields = readFields(bodyObject(req), { state: text, decision: nonEmptyText });
    const consentsNow = pendingConsents(context.data);
    const pending = consentsNow.get(fields.state ?? "");
    if (!pending || pending.provider !== provider || pending.expiresAt < Date.now()) {
      return html("<!doctype html><p>This authorisation link has expired. Start again from Quorvel.</p>", 400);
    }
    consentsNow.delete(fields.state!);
    if (fields.decision !== "allow") return redirect(callbackWith(pending.callbackUrl, "error", "access_denied"), 303);
    grant(context, pending.userId, provider);
    return redirect(callbackWith(pending.callbackUrl, "connected", provider), 303);
  });

  // Every item, or with configId and cursor the next page of one table.
  router.get("/api/integrations/:provider/items", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    const configId = req.query.get("configId");
    const cursor = req.query.get("cursor");
    if ((configId === null) !== (cursor === null)) throw new HttpError(400, "configId and cursor go together");
    return json(listItems(context.data, userId, provider, configId !== null ? { configId, cursor: cursor! } : undefined));
  }));

  router.get("/api/integrations/:provider/items/:itemId", signedIn(context, (req, userId) =>
    json(itemDetail(context.data, userId, providerOf(req), req.params.itemId, req.query.get("connectionId") || null,
      req.query.get("taskId") || null))));

  router.get("/api/integrations/:provider/mappings", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    return json(context.data.projectMappings
      .filter((m) => m.userId === userId && m.provider === provider)
      .map((m) => ({ projectKey: m.projectKey, projectName: m.projectName ?? undefined, tag: presentTagOf(context.data, userId, m.tagId) })));
  }));

  router.put("/api/integrations/:provider/mappings", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    const fields = readFields(bodyObject(req), { projectKey: nonEmptyText, projectName: nullable(text), tagId: nonEmptyText },
      ["projectKey", "tagId"]);
    checkTag(context.data, userId, fields.tagId!);
    const mappings = context.data.projectMappings;
    let mapping = mappings.find((m) => m.userId === userId && m.provider === provider && m.projectKey === fields.projectKey);
    if (!mapping) mappings.push((mapping = { userId, provider, projectKey: fields.projectKey!, projectName: null, tagId: fields.tagId! }));
    mapping.tagId = fields.tagId!;
    if (fields.projectName !== undefined) mapping.projectName = fields.projectName;
    return json({ projectKey: mapping.projectKey, projectName: mapping.projectName ?? undefined, tag: presentTagOf(context.data, userId, mapping.tagId) });
  }));

  router.delete("/api/integrations/:provider/mappings", signedIn(context, (req, userId) => {
    const provider = providerOf(req);
    const projectKey = queryParam(req, "projectKey");
    const before = context.data.projectMappings.length;
    context.data.projectMappings = context.data.projectMappings.filter(
      (m) => !(m.userId === userId && m.provider === provider && m.projectKey === projectKey));
    if (context.data.projectMappings.length === before) throw new HttpError(404, "Mapping not found");
    return json({ success: true });
  }));
}
