/**
 * The global stylesheet compiled by Tailwind over the sources of web/ and of the
 * test pages (e2e/kit, e2e/fixtures, bench), with the Inter files of the font package
 * inlined, so a test page can take it as one <style> on any origin.
 */
import { readFileSync } from "node:fs";
import { join } from "node:path";
import postcss from "postcss";
import tailwindcss from "tailwindcss";
import tailwindConfig from "../../tailwind.config.ts";
import { cachedForRun } from "./run-cache.ts";

const webRoot = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..", "..");
const FONT_WEIGHTS = [300, 400, 500, 600, 700];

async function compile(): Promise<string> {
  const from = join(webRoot, "app", "globals.css");
  const result = await postcss([
    tailwindcss({
      ...tailwindConfig,
      content: ["components", "lib", "e2e/kit", "e2e/fixtures", "bench"].map((dir) => join(webRoot, dir, "**/*.{ts,tsx}")),
    }),
  ]).process(readFileSync(from, "utf8"), { from });
  const faces = FONT_WEIGHTS.map((weight) => {
    const font = readFileSync(join(webRoot, "node_modules/@fontsource/inter/files", `inter-latin-${weight}-normal.woff2`));
    return `@font-face{font-family:"Inter";font-style:normal;font-display:swap;font-weight:${weight};src:url(data:font/woff2;base64,${font.toString("base64")}) format("woff2")}`;
  }).join("\n");
  // next/font provides --font-inter in the app; the page sets it itself.
  return `${faces}\n:root{--font-inter:"Inter"}\n${result.css}`;
}

let compiled: Promise<string> | null = null;

/** Compiled once per test process, or once per run under scripts/e2e.sh. */
export function stylesheet(): Promise<string> {
  compiled ??= cachedForRun("stylesheet", compile);
  return compiled;
}
