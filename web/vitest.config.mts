import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";

export default defineConfig({
  esbuild: { jsx: "automatic" },
  resolve: { alias: { "@": fileURLToPath(new URL("./", import.meta.url)) } },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./vitest.setup.ts"],
    include: ["{app,components,lib}/**/*.test.{ts,tsx}"],
    // Two workers keep the suite inside a 2-core machine.
    pool: "threads",
    poolOptions: { threads: { maxThreads: 2, minThreads: 1 } },
    // Component tests that drive a whole dialog take about a second alone; a loaded
    // machine stretches that several times over, past Vitest's 5 s default.
    testTimeout: 20_000,
  },
});
