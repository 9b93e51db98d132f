import type { Context } from "../server.ts";
import { errorReply, json, type Router } from "../http.ts";
import { DEFAULT_SETTINGS, type UserSettings } from "../records.ts";
import { settingsOf } from "../store.ts";
import { signedIn } from "./auth-guard.ts";

type Check = (value: unknown) => boolean;
const isBool: Check = (v) => typeof v === "boolean";
const oneOf = (...values: unknown[]): Check => (v) => values.includes(v);

const FIELDS: Record<keyof UserSettings, Check> = {
  themeMode: oneOf("light", "dark", "system"),
  timezone: (v) => {
    if (typeof v !== "string" || !v) return false;
    try {
      new Intl.DateTimeFormat("en-US", { timeZone: v });
      return true;
    } catch {
      return false;
    }
  },
  ritualMode: oneOf("separate", "morning", "evening"),
  calendarViewEnabled: isBool,
  calendarDaysVisible: oneOf(1, 3, 5, 7),
  autoMoveEventsOnComplete: isBool,
  exportPersonalEventsAsPrivate: isBool,
  focusCalendarLogEnabled: isBool,
  focusCalendarExportEnabled: isBool,
  hasCompletedOnboarding: isBool,
};

export function registerSettingsRoutes(router: Router, context: Context) {
  router.get("/api/user/settings", signedIn(context, (_req, userId) => json(settingsOf(context.data, userId))));

  router.patch("/api/user/settings", signedIn(context, (req, userId) => {
    const body = req.body;
    if (!body || typeof body !== "object" || Array.isArray(body)) return errorReply(400, "Expected an object of settings");
    const changes: Partial<Record<keyof UserSettings, unknown>> = {};
    for (const [key, value] of Object.entries(body)) {
      if (!(key in DEFAULT_SETTINGS)) return errorReply(400, `Unknown setting: ${key}`);
      if (!FIELDS[key as keyof UserSettings](value)) return errorReply(400, `Invalid value for ${key}`);
      changes[key as keyof UserSettings] = value;
    }
    const settings = settingsOf(context.data, userId);
    Object.assign(settings, changes);
    return json(settings);
  }));
}
