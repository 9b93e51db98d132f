import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

// The modules of lib/ are the bottom layer: the screens (components/) and the pages (app/) build
// on them, never the other way round. Tests of lib/ follow the same rule; what they need of the
// screens comes through the test support folder.

const LIB = dirname(fileURLToPath(import.meta.url));
const WEB = resolve(LIB, "..");
const UPPER_LAYERS = ["components", "app"];

const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+|\brequire\s*\(\s*|\bvi\.mock\s*\(\s*)["']([^"']+)["']/g;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx|mts|js|mjs)$/.test(entry.name) ? [path] : [];
  });
}

/** The folder of web/ a specifier of `file` points into, or null for a package. */
function layerOf(file: string, specifier: string): string | null {
  let target: string;
  if (specifier.startsWith("@/")) target = join(WEB, specifier.slice(2));
  else if (specifier.startsWith(".")) target = resolve(dirname(file), specifier);
  else return null;
  const inside = relative(WEB, target);
  if (inside.startsWith("..")) return null;
  return inside.split(/[\\/]/)[0] ?? null;
}

/** The specifiers of a source text that reach an upper layer. */
function upwardImports(file: string, text: string): string[] {
  return Array.from(text.matchAll(SPECIFIER), (m) => m[1]).filter((spec) => {
    const layer = layerOf(file, spec);
    return layer !== null && UPPER_LAYERS.includes(layer);
  });
}

describe("the lib layer", () => {
  it.each([
    ['import { Button } from "@/components/ui/button";', ["@/components/ui/button"]],
    ['import type { X } from "../../components/focus/focus-machine";', ["../../components/focus/focus-machine"]],
    ['export { a } from "@/app/page";', ["@/app/page"]],
    ['const m = await import("@/components/layout/toaster");', ["@/components/layout/toaster"]],
    ['vi.mock("@/components/layout/alert-provider", () => ({}));', ["@/components/layout/alert-provider"]],
    ['import { cn } from "@/lib/utils";\nimport { x } from "./rules";\nimport React from "react";', []],
    ['import "@/lib/componentsish";', []],
  ])("finds the imports that reach up in %j", (text, expected) => {
    expect(upwardImports(join(LIB, "queries", "tasks.ts"), text)).toEqual(expected);
  });

  it("imports nothing from components/ or app/", () => {
    const self = fileURLToPath(import.meta.url);
    const offenders = sourceFiles(LIB).filter((file) => file !== self).flatMap((file) =>
      upwardImports(file, readFileSync(file, "utf8")).map((spec) => `${relative(WEB, file)} → ${spec}`));
    expect(offenders).toEqual([]);
  });
});
