/**
 * Builds the kit's test page: the harness bundled with esbuild (support/bundle.ts) and the global stylesheet
 * (support/styles.ts).
 */
import { bundle } from "../support/bundle.ts";
import { stylesheet } from "../support/styles.ts";

export interface KitPage {
  files: Map<string, { body: string | Buffer; contentType: string }>;
}

export async function buildKitPage(): Promise<KitPage> {
  const [js, css] = await Promise.all([bundle("e2e/kit/harness.tsx"), stylesheet()]);
  const files: KitPage["files"] = new Map();
  files.set("/", {
    contentType: "text/html; charset=utf-8",
    body:
      '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>kit</title>' +
      // next-auth (reached through the cards' time zone) reads process.env, which Next's own bundles provide.
      '<script>window.process = window.process || { env: {} };</script>' +
      '<link rel="stylesheet" href="/kit.css"></head><body><div id="kit-root"></div>' +
      '<script src="/kit.js"></script></body></html>',
  });
  files.set("/kit.js", { contentType: "text/javascript; charset=utf-8", body: js });
  files.set("/kit.css", { contentType: "text/css; charset=utf-8", body: css });
  return { files };
}
