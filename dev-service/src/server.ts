import { createServer as createHttpServer, type IncomingMessage, type Server } from "node:http";
import { randomBytes } from "node:crypto";
import type { AddressInfo } from "node:net";
import { Faults, type RequestLogEntry } from "./control.ts";
import { errorReply, HttpError, json, readBody, Router, send, type Reply, type Request } from "./http.ts";
import { IDEMPOTENCY_HEADER, IdempotencyRecords } from "./idempotency.ts";
import { verifyJwt } from "./jwt.ts";
import { DataFile } from "./data-file.ts";
import { seedData, type Data } from "./store.ts";
import { serveExport } from "./static.ts";
import { registerControlRoutes } from "./routes/control.ts";
import { registerDataRoutes } from "./routes/index.ts";
import { registerReleaseRoutes } from "./routes/releases.ts";

/** Largest body the test control routes accept. */
const CONTROL_BODY_LIMIT = 32 << 20;

export interface ServiceOptions {
  port?: number;
  host?: string;
  /** Turns on the control API under /__test/. */
  testMode?: boolean;
  /** The web export folder served at "/"; nothing is served there when absent. */
  exportDir?: string;
  /** Origins allowed to call with credentials besides the service's own. */
  allowedOrigins?: string[];
  /** Secret of the tokens' HMAC signature. A fresh random one when absent. */
  jwtSecret?: string;
  /** Lifetime of issued tokens, in seconds. */
  tokenLifetimeSeconds?: number;
  /** Lifetime of the e-mailed confirmation and reset codes, in seconds. */
  codeLifetimeSeconds?: number;
  /**
   * The SQLite file the data lives in, created with the demo account when missing; every request's changes are
   * committed to it before the answer. Without it the data lives in memory only (the tests' store).
   */
  dataFile?: string;
}

/** The shell's page origin, and the origins the pages are served from in development. */
export const DEFAULT_ALLOWED_ORIGINS = ["quorvel-app://localhost", "http://localhost:3000"];

export interface Context {
  data: Data;
  options: Required<Omit<ServiceOptions, "exportDir" | "dataFile">> & { exportDir?: string };
  /** The signed-in user of a request: the bearer token, or the web build's session cookie. */
  userOf(req: Request): string | null;
  /** Web sessions of the cookie build: session id to user id. */
  sessions: Map<string, string>;
  reset(): void;
}

export interface Service {
  url: string;
  port: number;
  context: Context;
  /** Where the data lives, and whether this start created it; null when it lives in memory. */
  dataFile: { path: string; created: boolean } | null;
  close(): Promise<void>;
}

export function parseCookies(header: string | undefined): Record<string, string> {
  const out: Record<string, string> = {};
  for (const part of (header ?? "").split(";")) {
    const eq = part.indexOf("=");
    if (eq < 0) continue;
    const key = part.slice(0, eq).trim();
    if (!key || key in out) continue;
    const value = part.slice(eq + 1).trim();
    // A cookie that another site set on this host may hold a stray "%": keep it as it is.
    try {
      out[key] = decodeURIComponent(value);
    } catch {
      out[key] = value;
    }
  }
  return out;
}

export const SESSION_COOKIE = "quorvel.session-token";

export async function startService(input: ServiceOptions = {}): Promise<Service> {
  const options = {
    port: input.port ?? 8788,
    host: input.host ?? "127.0.0.1",
    testMode: input.testMode ?? false,
    exportDir: input.exportDir,
    allowedOrigins: input.allowedOrigins ?? DEFAULT_ALLOWED_ORIGINS,
    jwtSecret: input.jwtSecret ?? randomBytes(32).toString("hex"),
    tokenLifetimeSeconds: input.tokenLifetimeSeconds ?? 30 * 24 * 3600,
    codeLifetimeSeconds: input.codeLifetimeSeconds ?? 15 * 60,
  };
  const faults = new Faults();
  const log: RequestLogEntry[] = [];
  const opened = input.dataFile ? DataFile.open(input.dataFile, () => seedData()) : null;
  const store = opened?.file ?? null;
  // Kept for the life of the service, per user and key; a reset forgets them with the data.
  const idempotency = new IdempotencyRecords();
  const context: Context = {
    data: opened?.data ?? seedData(),
    options,
    sessions: new Map(),
    userOf(req) {
      const auth = req.headers.authorization;
      if (typeof auth === "string" && auth.startsWith("Bearer ")) {
        const result = verifyJwt(auth.slice(7), options.jwtSecret);
        return result.ok && context.data.users.some((u) => u.id === result.claims.sub) ? result.claims.sub : null;
      }
      const sessionId = parseCookies(req.headers.cookie)[SESSION_COOKIE];
      return (sessionId && context.sessions.get(sessionId)) || null;
    },
    reset() {
      context.data = seedData();
      context.sessions.clear();
      faults.clear();
      idempotency.clear();
      log.length = 0;
    },
  };

  const api = new Router();
  registerDataRoutes(api, context);
  const control = new Router();
  if (options.testMode) registerControlRoutes(control, context, { faults, log });
  if (options.testMode) registerReleaseRoutes(control);

  const corsHeaders = (req: IncomingMessage, selfOrigin: string): Record<string, string> => {
    const origin = req.headers.origin;
    if (!origin || (origin !== selfOrigin && !options.allowedOrigins.includes(origin))) return {};
    return {
      "Access-Control-Allow-Origin": origin,
      "Access-Control-Allow-Credentials": "true",
      "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, OPTIONS",
      "Access-Control-Allow-Headers": "Content-Type, Authorization, Idempotency-Key",
      "Access-Control-Max-Age": "600",
      Vary: "Origin",
    };
  };

  const server: Server = createHttpServer(async (req, res) => {
    const url = new URL(req.url ?? "/", "http://service.invalid");
    const method = (req.method ?? "GET").toUpperCase();
    const selfOrigin = `http://${req.headers.host ?? ""}`;
    const cors = corsHeaders(req, selfOrigin);
    const path = url.pathname;

    if (method === "OPTIONS") {
      res.writeHead(204, cors);
      res.end();
      return;
    }

    const isApi = path.startsWith("/api/");
    // The update endpoint is answered in test mode only, from what a test published.
    const isControl = options.testMode && (path.startsWith("/__test/") || path.startsWith("/releases/"));
    if (!isApi && !isControl) {
      if (options.exportDir && (method === "GET" || method === "HEAD") && serveExport(options.exportDir, path, res, cors)) return;
      send(res, errorReply(404, "Not found"), cors);
      return;
    }

    let rawBody = "";
    try {
      // The control routes take whole seeds (the board benchmark's holds thousands of tasks); /api/ keeps 1 MiB.
      rawBody = await readBody(req, isControl ? CONTROL_BODY_LIMIT : undefined);
    } catch {
      send(res, errorReply(413, "Request body too large"), cors);
      return;
    }
    let body: unknown = undefined;
    // next-auth's browser client posts its sign-in and sign-out as forms.
    const isForm = String(req.headers["content-type"] ?? "").startsWith("application/x-www-form-urlencoded");
    if (rawBody.length && isForm) {
      body = Object.fromEntries(new URLSearchParams(rawBody));
    } else if (rawBody.length) {
      try {
        body = JSON.parse(rawBody);
      } catch {
        send(res, errorReply(400, "Malformed JSON body"), cors);
        return;
      }
    }

    const router = isControl ? control : api;
    const found = router.match(method, path);
    const request: Request = {
      method, path, query: url.searchParams, headers: req.headers, body, rawBody,
      params: found && typeof found === "object" ? found.params : {},
    };

    let reply: Reply;
    let replayed = false;
    let keepAnswer: ((answer: Reply) => void) | null = null;
    const logRequest = (status: number, dropped?: "before" | "after") => {
      if (!isApi) return;
      log.push({
        method, path, query: url.search, body: rawBody, status, at: new Date().toISOString(), userId: context.userOf(request),
        headers: Object.fromEntries(Object.entries(req.headers).map(([k, v]) => [k, Array.isArray(v) ? v.join(", ") : v ?? ""])),
        ...(replayed ? { replayed } : {}), ...(dropped ? { dropped } : {}),
      });
    };
    const fault = isApi ? faults.take(method, path, context.userOf(request), url.search) : null;
    if (fault?.delayMs) await new Promise((r) => setTimeout(r, fault.delayMs));
    if (fault?.drop === "before") {
      logRequest(0, "before");
      res.destroy();
      return;
    }
    if (fault && fault.status !== undefined) {
      reply = typeof fault.body === "string" ? { status: fault.status, text: fault.body }
        : fault.body === undefined ? { status: fault.status, text: "" } : json(fault.body, fault.status);
    } else if (!found) {
      reply = errorReply(404, `No route for ${method} ${path}`);
    } else if (found === "method") {
      reply = errorReply(405, `Method ${method} not allowed on ${path}`);
    } else if (found === "malformed") {
      reply = errorReply(400, "Malformed escape in the path");
    } else {
      const key = req.headers[IDEMPOTENCY_HEADER];
      const decision = isApi
        ? idempotency.decide(context.userOf(request), Array.isArray(key) ? key[0] : key, method, path + url.search, rawBody)
        : { kind: "none" as const };
      if (decision.kind === "replay" || decision.kind === "refuse") {
        replayed = decision.kind === "replay";
        reply = decision.reply;
      } else {
        try {
          reply = await found.handler(request);
        } catch (error) {
          if (error instanceof HttpError) {
            reply = json(error.body, error.status);
          } else {
            console.error(`[dev-service] ${method} ${path} failed:`, error);
            reply = errorReply(500, "Internal error");
          }
        }
        if (decision.kind === "run") keepAnswer = decision.keep;
      }
    }
    if (store) {
      try {
        store.save(context.data);
      } catch (error) {
        // Nothing of this request is kept: the memory goes back to what the file holds.
        console.error(`[dev-service] ${method} ${path}: the data file ${store.path} could not be written:`, error);
        try {
          context.data = store.load(() => seedData());
        } catch (reloadError) {
          console.error(`[dev-service] the data file ${store.path} could not be read back:`, reloadError);
        }
        reply = errorReply(500, "The change could not be saved");
      }
    }
    // Kept only once the data holds it: a write the file refused is free for the next try.
    keepAnswer?.(reply);
    if (fault?.drop === "after") {
      logRequest(reply.status, "after");
      res.destroy();
      return;
    }
    logRequest(reply.status);
    if (fault?.delayAnswerMs) await new Promise((r) => setTimeout(r, fault.delayAnswerMs));
    send(res, reply, cors, req.headers["accept-encoding"]);
  });

  try {
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(options.port, options.host, () => resolve());
    });
  } catch (error) {
    store?.close();
    throw error;
  }
  const port = (server.address() as AddressInfo).port;
  return {
    url: `http://${options.host}:${port}`,
    port,
    context,
    dataFile: store ? { path: store.path, created: opened!.created } : null,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => {
        store?.close();
        resolve();
      });
    }),
  };
}
