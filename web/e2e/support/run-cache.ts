/**
 * Results that every spec file of one run would compute alike (the harness bundles, the stylesheet), kept in
 * E2E_CACHE_DIR, which scripts/e2e.sh makes for the run and removes after it: the first file to need one
 * computes it, the others read it. Without E2E_CACHE_DIR each process computes its own.
 */
import { createHash } from "node:crypto";
import { readFile, rename, writeFile } from "node:fs/promises";
import { join } from "node:path";

export async function cachedForRun(key: string, compute: () => Promise<string>): Promise<string> {
  const dir = process.env.E2E_CACHE_DIR;
  if (!dir) return compute();
  const path = join(dir, createHash("sha256").update(key).digest("hex"));
  try {
    return await readFile(path, "utf8");
  } catch {
    const value = await compute();
    // Whole or not at all: two processes that compute it at once write the same text.
    const partial = `${path}.${process.pid}`;
    await writeFile(partial, value);
    await rename(partial, path);
    return value;
  }
}
