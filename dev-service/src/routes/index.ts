import type { Context } from "../server.ts";
import type { Router } from "../http.ts";
import { registerAccountRoutes } from "./account.ts";
import { registerAuthRoutes } from "./auth.ts";
import { registerGoogleCalendarAuthRoutes } from "./auth-google-calendar.ts";
import { registerCalendarConnectionRoutes } from "./calendar-connections.ts";
import { registerCalendarEventRoutes } from "./calendar-events.ts";
import { registerDailyRitualRoutes } from "./daily-rituals.ts";
import { registerFocusSessionRoutes } from "./focus-sessions.ts";
import { registerIntegrationSourceRoutes } from "./integration-sources.ts";
import { registerIntegrationRoutes } from "./integrations.ts";
import { registerSettingsRoutes } from "./settings.ts";
import { registerTagRoutes } from "./tags.ts";
import { registerTaskSeriesRoutes } from "./task-series.ts";
import { registerTaskRoutes } from "./tasks.ts";

/** Every endpoint of the service's REST interface, one module per collection. */
export function registerDataRoutes(router: Router, context: Context) {
  registerTaskRoutes(router, context);
  registerTagRoutes(router, context);
  registerSettingsRoutes(router, context);
  registerAuthRoutes(router, context);
  registerAccountRoutes(router, context);
  registerCalendarEventRoutes(router, context);
  registerCalendarConnectionRoutes(router, context);
  registerGoogleCalendarAuthRoutes(router, context);
  registerDailyRitualRoutes(router, context);
  registerFocusSessionRoutes(router, context);
  registerTaskSeriesRoutes(router, context);
  // The table routes first: "sources/search" before "sources/:id".
  registerIntegrationSourceRoutes(router, context);
  registerIntegrationRoutes(router, context);
}
