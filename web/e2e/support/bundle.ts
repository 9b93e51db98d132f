/**
 * Builds a test-only script from web/ sources with esbuild, for injection into a
 * page of the export (`page.addScriptTag({ content })`). Lets a browser test run
 * the real modules of web/lib in Chromium without adding a page to the export.
 */
import { build } from "esbuild";
import { join } from "node:path";
import { cachedForRun } from "./run-cache.ts";

const webRoot = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..", "..");

export interface BundleOptions {
  /** Build-time settings, as next.config.mjs would inline them. */
  env?: Partial<Record<"API_BASE_URL" | "GOOGLE_CLIENT_ID_DESKTOP" | "NEXT_PUBLIC_TAURI_AUTH_DEBUG", string>>;
  /** "development" bundles React's development build, the one under which StrictMode mounts every effect twice. */
  mode?: "production" | "development";
}

const cache = new Map<string, Promise<string>>();

/** `entry` is relative to web/ (for example "e2e/fixtures/bridge-harness.ts"). */
export function bundle(entry: string, options: BundleOptions = {}): Promise<string> {
  const env = { API_BASE_URL: "", GOOGLE_CLIENT_ID_DESKTOP: "", NEXT_PUBLIC_TAURI_AUTH_DEBUG: "", ...options.env };
  const mode = options.mode ?? "production";
  const key = JSON.stringify([entry, env, mode]);
  let result = cache.get(key);
  if (!result) {
    result = cachedForRun(`bundle ${key}`, () => build({
      entryPoints: [join(webRoot, entry)],
      bundle: true,
      write: false,
      format: "iife",
      platform: "browser",
      target: "es2020",
      jsx: "automatic",
      plugins: [
        {
          name: "web-root-alias",
          setup(on) {
            on.onResolve({ filter: /^@\// }, (args) =>
              on.resolve(`./${args.path.slice(2)}`, { resolveDir: webRoot, kind: args.kind }),
            );
          },
        },
      ],
      define: {
        "process.env.NODE_ENV": JSON.stringify(mode),
        ...Object.fromEntries(Object.entries(env).map(([name, value]) => [`process.env.${name}`, JSON.stringify(value)])),
      },
      logLevel: "silent",
    }).then((out) => out.outputFiles[0].text));
    cache.set(key, result);
  }
  return result;
}
