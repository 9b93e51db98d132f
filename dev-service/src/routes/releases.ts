import { errorReply, json, type Reply, type Router } from "../http.ts";

/**
 * The update endpoint, in test mode only: the release a test publishes, so the desktop
 * program's updater can be run end to end against a package signed with a throwaway key.
 *   POST /__test/release           {manifest, packages: {name: base64 bytes}, pieces?, pieceDelayMs?} publishes
 *                                  (a package then goes out in that many pieces with that pause between); {} withdraws
 *   GET  /releases/latest.json     the manifest, or 204 while nothing is published
 *   GET  /releases/packages/:name  a published package (application/octet-stream)
 */
export function registerReleaseRoutes(router: Router) {
  let manifest: unknown = null;
  let packages = new Map<string, Buffer>();
  let pacing = { pieces: 1, pieceDelayMs: 0 };

  router.post("/__test/release", (req) => {
    const body = (req.body ?? {}) as { manifest?: unknown; packages?: Record<string, unknown>; pieces?: unknown; pieceDelayMs?: unknown };
    if (body.manifest !== undefined && (typeof body.manifest !== "object" || body.manifest === null)) {
      return errorReply(400, "manifest must be an object");
    }
    const next = new Map<string, Buffer>();
    for (const [name, bytes] of Object.entries(body.packages ?? {})) {
      if (typeof bytes !== "string" || !/^[A-Za-z0-9._-]+$/.test(name)) return errorReply(400, `package ${name} must be a plain name with Base64 bytes`);
      next.set(name, Buffer.from(bytes, "base64"));
    }
    manifest = body.manifest ?? null;
    packages = next;
    pacing = {
      pieces: typeof body.pieces === "number" && body.pieces >= 1 ? Math.min(body.pieces, 1000) : 1,
      pieceDelayMs: typeof body.pieceDelayMs === "number" && body.pieceDelayMs >= 0 ? Math.min(body.pieceDelayMs, 5000) : 0,
    };
    return json({ ok: true });
  });

  router.get("/releases/latest.json", (): Reply => (manifest === null ? { status: 204, empty: true } : json(manifest)));

  router.get("/releases/packages/:name", (req): Reply => {
    const bytes = packages.get(req.params.name);
    if (!bytes) return errorReply(404, "No such package");
    return { status: 200, bytes, headers: { "Content-Type": "application/octet-stream" }, ...pacing };
  });
}
