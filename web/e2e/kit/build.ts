/**
 * Builds the kit's test page: the harness bundled with esbuild (support/bundle.ts) and the global stylesheet
 * compiled by Tailwind over the kit's sources, with the Inter files of the font package.
 */
import { readFileSync } from "node:fs";
import { join } from "node:path";
import postcss from "postcss";
import tailwindcss from "tailwindcss";
import tailwindConfig from "../../tailwind.config.ts";
import { bundle } from "../support/bundle.ts";

const webRoot = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "..", "..");
const FONT_WEIGHTS = [300, 400, 500, 600, 700];
const fontFile = (weight: number) => `inter-latin-${weight}-normal.woff2`;

export interface KitPage {
  files: Map<string, { body: string | Buffer; contentType: string }>;
}

async function compileCss(): Promise<string> {
  const from = join(webRoot, "app", "globals.css");
  const result = await postcss([
    tailwindcss({
      ...tailwindConfig,
      content: [join(webRoot, "components/**/*.{ts,tsx}"), join(webRoot, "lib/**/*.{ts,tsx}"), join(webRoot, "e2e/kit/**/*.tsx")],
    }),
  ]).process(readFileSync(from, "utf8"), { from });
  const faces = FONT_WEIGHTS.map(
    (weight) =>
      `@font-face{font-family:"Inter";font-style:normal;font-display:swap;font-weight:${weight};src:url("/fonts/${fontFile(weight)}") format("woff2")}`,
  ).join("\n");
  // next/font provides --font-inter in the app; the page sets it itself.
  return `${faces}\n:root{--font-inter:"Inter"}\n${result.css}`;
}

export async function buildKitPage(): Promise<KitPage> {
  const [js, css] = await Promise.all([bundle("e2e/kit/harness.tsx"), compileCss()]);
  const files: KitPage["files"] = new Map();
  files.set("/", {
    contentType: "text/html; charset=utf-8",
    body:
      '<!doctype html><html lang="en"><head><meta charset="utf-8"><title>kit</title>' +
      '<link rel="stylesheet" href="/kit.css"></head><body><div id="kit-root"></div>' +
      '<script src="/kit.js"></script></body></html>',
  });
  files.set("/kit.js", { contentType: "text/javascript; charset=utf-8", body: js });
  files.set("/kit.css", { contentType: "text/css; charset=utf-8", body: css });
  for (const weight of FONT_WEIGHTS) {
    files.set(`/fonts/${fontFile(weight)}`, {
      contentType: "font/woff2",
      body: readFileSync(join(webRoot, "node_modules/@fontsource/inter/files", fontFile(weight))),
    });
  }
  return { files };
}
