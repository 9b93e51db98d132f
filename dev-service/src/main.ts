import { resolve } from "node:path";
import { startService } from "./server.ts";

// Settings come from the environment:
//   PORT (8788), HOST (127.0.0.1), QUORVEL_TEST_MODE=1 for the control API,
//   EXPORT_DIR (the web export, ../web/out by default), ALLOWED_ORIGINS (comma-separated),
//   JWT_SECRET (random per start when unset), TOKEN_LIFETIME_SECONDS, CODE_LIFETIME_SECONDS.
const env = process.env;
const service = await startService({
  port: env.PORT ? Number(env.PORT) : 8788,
  host: env.HOST || "127.0.0.1",
  testMode: env.QUORVEL_TEST_MODE === "1",
  exportDir: resolve(env.EXPORT_DIR || new URL("../../web/out", import.meta.url).pathname),
  allowedOrigins: env.ALLOWED_ORIGINS ? env.ALLOWED_ORIGINS.split(",").map((s) => s.trim()).filter(Boolean) : undefined,
  jwtSecret: env.JWT_SECRET || undefined,
  tokenLifetimeSeconds: env.TOKEN_LIFETIME_SECONDS ? Number(env.TOKEN_LIFETIME_SECONDS) : undefined,
  codeLifetimeSeconds: env.CODE_LIFETIME_SECONDS ? Number(env.CODE_LIFETIME_SECONDS) : undefined,
});
console.log(`[dev-service] listening on ${service.url}${env.QUORVEL_TEST_MODE === "1" ? " (test mode)" : ""}`);

const stop = () => service.close().then(() => process.exit(0));
process.on("SIGINT", stop);
process.on("SIGTERM", stop);
