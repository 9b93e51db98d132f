import { resolve } from "node:path";
import { DataFileError, defaultDataFile, resetDataFile } from "./data-file.ts";
import { startService } from "./server.ts";
import { seedData } from "./store.ts";

// Settings come from the environment:
//   PORT (8788), HOST (127.0.0.1), QUORVEL_TEST_MODE=1 for the control API and a store in memory,
//   EXPORT_DIR (the web export, ../web/out by default), ALLOWED_ORIGINS (comma-separated),
//   JWT_SECRET (random per start when unset), TOKEN_LIFETIME_SECONDS, CODE_LIFETIME_SECONDS,
//   XDG_DATA_HOME (~/.local/share): the data lives in quorvel-dev-service/data.sqlite there.
// `--reset-demo` fills the data file with the demo account anew and exits.
const env = process.env;
const testMode = env.QUORVEL_TEST_MODE === "1";
const dataFile = defaultDataFile(env);

function fail(error: unknown): never {
  if (error instanceof DataFileError) {
    console.error(`[dev-service] ${error.message}`);
    process.exit(1);
  }
  throw error;
}

if (process.argv.includes("--reset-demo")) {
  try {
    const { keptAs } = resetDataFile(dataFile, () => seedData());
    if (keptAs) console.log(`[dev-service] the unreadable data file was kept as ${keptAs}`);
    console.log(`[dev-service] the demo data is back in ${dataFile}`);
    process.exit(0);
  } catch (error) {
    fail(error);
  }
}

const service = await startService({
  port: env.PORT ? Number(env.PORT) : 8788,
  host: env.HOST || "127.0.0.1",
  testMode,
  exportDir: resolve(env.EXPORT_DIR || new URL("../../web/out", import.meta.url).pathname),
  allowedOrigins: env.ALLOWED_ORIGINS ? env.ALLOWED_ORIGINS.split(",").map((s) => s.trim()).filter(Boolean) : undefined,
  jwtSecret: env.JWT_SECRET || undefined,
  tokenLifetimeSeconds: env.TOKEN_LIFETIME_SECONDS ? Number(env.TOKEN_LIFETIME_SECONDS) : undefined,
  codeLifetimeSeconds: env.CODE_LIFETIME_SECONDS ? Number(env.CODE_LIFETIME_SECONDS) : undefined,
  dataFile: testMode ? undefined : dataFile,
}).catch(fail);
if (service.dataFile) {
  console.log(`[dev-service] data in ${service.dataFile.path}${service.dataFile.created ? " (new, with the demo account)" : ""}`);
}
console.log(`[dev-service] listening on ${service.url}${testMode ? " (test mode)" : ""}`);

const stop = () => service.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
