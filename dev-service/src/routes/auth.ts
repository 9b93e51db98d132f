import type { Context } from "../server.ts";
import type { Router } from "../http.ts";
import { registerAuthControlRoutes, registerTauriAuthRoutes } from "./auth-tauri.ts";
import { registerWebAuthRoutes } from "./auth-web.ts";

/** Sign-in of both builds: the desktop's bearer tokens and the web build's cookie session. */
export function registerAuthRoutes(router: Router, context: Context) {
  registerTauriAuthRoutes(router, context);
  registerWebAuthRoutes(router, context);
}

export { registerAuthControlRoutes };
