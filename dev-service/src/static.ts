import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, sep } from "node:path";
import type { ServerResponse } from "node:http";

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
  ".js": "application/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

function isFile(path: string): boolean {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

/** Resolves a URL path inside the export folder; null when it would leave it. */
export function resolveExportPath(root: string, urlPath: string): string | null {
  let decoded: string;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes("\0")) return null;
  const full = normalize(join(root, decoded));
  if (full !== root && !full.startsWith(root.endsWith(sep) ? root : root + sep)) return null;
  for (const candidate of [full, `${full}.html`, join(full, "index.html")]) {
    if (isFile(candidate)) return candidate;
  }
  return null;
}

/** Serves the web export; answers false when nothing matched so the caller can 404. */
export function serveExport(root: string, urlPath: string, res: ServerResponse, headers: Record<string, string>): boolean {
  const file = resolveExportPath(root, urlPath) ?? resolveExportPath(root, "/404.html");
  if (!file) return false;
  const status = file.endsWith(`${sep}404.html`) && !urlPath.startsWith("/404") ? 404 : 200;
  res.writeHead(status, { ...headers, "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
  createReadStream(file).pipe(res);
  return true;
}
