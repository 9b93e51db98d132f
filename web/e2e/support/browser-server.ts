// The browser that the spec files of one run share: prints its address, then lives until its input closes
// or a signal arrives (scripts/e2e.sh holds both).
import { launchBrowserServer } from "./browser.ts";

void launchBrowserServer().then((server) => {
  process.stdout.write(`${server.wsEndpoint()}\n`);
  const stop = () => void server.close().finally(() => process.exit(0));
  process.stdin.on("end", stop);
  process.stdin.resume();
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
});
