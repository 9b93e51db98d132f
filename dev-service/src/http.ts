import type { IncomingMessage, ServerResponse } from "node:http";
import { brotliCompress, constants as zlibConstants, gzip } from "node:zlib";

/** One request as the route handlers see it: the body is already read and parsed. */
export interface Request {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: IncomingMessage["headers"];
  params: Record<string, string>;
  body: unknown;
  rawBody: string;
}

/**
 * What a handler answers. A 2xx of the API always carries JSON, except an empty DELETE;
 * the consent pages of the integrations answer HTML and redirects.
 */
export type Reply =
  | { status: number; json: unknown; headers?: Record<string, string | string[]> }
  | { status: number; text: string; headers?: Record<string, string | string[]> }
  | { status: number; empty: true; headers?: Record<string, string | string[]> }
  | { status: number; bytes: Buffer; headers?: Record<string, string | string[]>; pieces?: number; pieceDelayMs?: number };

export const json = (value: unknown, status = 200): Reply => ({ status, json: value });
export const text = (value: string, status: number): Reply => ({ status, text: value });
/** A page of the service's own (the stand-ins of outside consent screens). */
export const html = (value: string, status = 200): Reply =>
  ({ status, text: value, headers: { "Content-Type": "text/html; charset=utf-8", "Cache-Control": "no-store" } });
/** Sends the browser on; `location` is resolved by the browser against the request's address. */
export const redirect = (location: string, status = 302): Reply => ({ status, text: "", headers: { Location: location } });

/** Escapes text for HTML content and quoted attribute values. */
export function escapeHtml(value: string): string {
  return value.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}
/** Error bodies: `{error, code}` where a page maps codes, plain text elsewhere. */
export const errorReply = (status: number, error: string, code?: string): Reply =>
  json(code ? { error, code } : { error }, status);

export type Handler = (req: Request) => Reply | Promise<Reply>;

/**
 * A refusal thrown from anywhere inside a handler; the server answers it as
 * `body` (default `{error: message}`) with the status.
 */
export class HttpError extends Error {
  readonly status: number;
  readonly body: unknown;

  constructor(status: number, message: string, body?: unknown) {
    super(message);
    this.status = status;
    this.body = body ?? { error: message };
  }
}

/** What `Router.match` found: a route, a path known only for other methods, a path that cannot be read, or nothing. */
export type Match = { handler: Handler; params: Record<string, string> } | "method" | "malformed" | null;

interface Route {
  method: string;
  pattern: RegExp;
  keys: string[];
  handler: Handler;
}

/** A small path router: "/api/tasks/:id" style patterns, matched in order of registration. */
export class Router {
  private routes: Route[] = [];

  add(method: string, path: string, handler: Handler): this {
    const keys: string[] = [];
    const source = path
      .split("/")
      .map((segment) => {
        if (segment.startsWith(":")) {
          keys.push(segment.slice(1));
          return "([^/]+)";
        }
        return segment.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
      })
      .join("/");
    this.routes.push({ method, pattern: new RegExp(`^${source}/?$`), keys, handler });
    return this;
  }

  get(path: string, handler: Handler) { return this.add("GET", path, handler); }
  post(path: string, handler: Handler) { return this.add("POST", path, handler); }
  put(path: string, handler: Handler) { return this.add("PUT", path, handler); }
  patch(path: string, handler: Handler) { return this.add("PATCH", path, handler); }
  delete(path: string, handler: Handler) { return this.add("DELETE", path, handler); }

  /**
   * The handler for a request, "method" when only the method is wrong, and "malformed"
   * when a path parameter holds an escape that does not decode (such as "%E0%A4%A").
   */
  match(method: string, path: string): Match {
    let pathMatched = false;
    for (const route of this.routes) {
      const m = route.pattern.exec(path);
      if (!m) continue;
      pathMatched = true;
      if (route.method !== method) continue;
      const params: Record<string, string> = {};
      try {
        route.keys.forEach((key, i) => (params[key] = decodeURIComponent(m[i + 1])));
      } catch {
        return "malformed";
      }
      return { handler: route.handler, params };
    }
    return pathMatched ? "method" : null;
  }
}

export function readBody(req: IncomingMessage, limit = 1 << 20): Promise<string> {
  return new Promise((resolve, reject) => {
    let size = 0;
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > limit) {
        reject(new Error("body too large"));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

/** The compression a client accepts, Brotli before gzip; "q=0" refuses one. */
export function acceptedEncoding(accept: string | undefined): "br" | "gzip" | null {
  const weights = new Map<string, number>();
  for (const part of (accept ?? "").split(",")) {
    const [name = "", ...params] = part.split(";").map((piece) => piece.trim().toLowerCase());
    const q = params.find((param) => param.startsWith("q="));
    if (name) weights.set(name, q ? Number(q.slice(2)) : 1);
  }
  const accepts = (name: string) => (weights.get(name) ?? weights.get("*") ?? 0) > 0;
  return accepts("br") ? "br" : accepts("gzip") ? "gzip" : null;
}

// Below this a compressed answer saves less than its headers cost.
const COMPRESS_MIN_BYTES = 1024;
// The level a service's front uses for answers made on the fly: most of the gain, little time.
const BROTLI_QUALITY = 5;

function compress(body: Buffer, encoding: "br" | "gzip"): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const done = (error: Error | null, out: Buffer) => (error ? reject(error) : resolve(out));
    if (encoding === "br") brotliCompress(body, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: BROTLI_QUALITY } }, done);
    else gzip(body, done);
  });
}

export function send(res: ServerResponse, reply: Reply, extraHeaders: Record<string, string | string[]>, acceptEncoding?: string) {
  const headers: Record<string, string | string[]> = { ...extraHeaders, ...(reply.headers ?? {}) };
  if ("json" in reply) {
    const body = Buffer.from(JSON.stringify(reply.json));
    const jsonHeaders = { ...headers, "Content-Type": "application/json; charset=utf-8", Vary: "Accept-Encoding" };
    const encoding = body.length >= COMPRESS_MIN_BYTES ? acceptedEncoding(acceptEncoding) : null;
    if (!encoding) {
      res.writeHead(reply.status, jsonHeaders);
      res.end(body);
      return;
    }
    compress(body, encoding).then(
      (packed) => {
        res.writeHead(reply.status, { ...jsonHeaders, "Content-Encoding": encoding, "Content-Length": String(packed.length) });
        res.end(packed);
      },
      () => {
        res.writeHead(reply.status, jsonHeaders);
        res.end(body);
      },
    );
  } else if ("text" in reply) {
    res.writeHead(reply.status, { "Content-Type": "text/plain; charset=utf-8", ...headers });
    res.end(reply.text);
  } else if ("bytes" in reply) {
    res.writeHead(reply.status, { "Content-Type": "application/octet-stream", ...headers, "Content-Length": String(reply.bytes.length) });
    // A slow download for the tests that watch its progress: the bytes in pieces, a pause between.
    const pieces = Math.max(1, Math.floor(reply.pieces ?? 1));
    const size = Math.ceil(reply.bytes.length / pieces);
    const bytes = reply.bytes;
    const write = (index: number) => {
      if (res.destroyed) return;
      const piece = bytes.subarray(index * size, (index + 1) * size);
      if (index >= pieces - 1) return void res.end(piece);
      res.write(piece);
      setTimeout(() => write(index + 1), reply.pieceDelayMs ?? 0);
    };
    write(0);
  } else {
    res.writeHead(reply.status, headers);
    res.end();
  }
}
