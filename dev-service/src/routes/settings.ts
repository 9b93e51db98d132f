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

/**
 * The settings as the pages read them. `calendarViewEnabled` is always named (on for an account that never set
 * it), so the pages that read an absent value differently cannot disagree about one account.
 */
function presentSettings(settings: Partial<UserSettings>): Partial<UserSettings> {
  return { ...settings, calendarViewEnabled: settings.calendarViewEnabled ?? true };
}

export function registerSettingsRoutes(router: Router, context: Context) {
  router.get("/api/user/settings", signedIn(context, (_req, userId) => json(presentSettings(settingsOf(context.data, userId)))));

  // The kind of sign-in: an account without a password only ever signed in with Google.
  router.get("/api/user/profile", signedIn(context, (_req, userId) => {
    const user = context.data.users.find((u) => u.id === userId);
    if (!user) return errorReply(404, "No such user");
    return json({ authMethod: user.passwordHash ? "email" : "google" });
  }));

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
    return json(presentSettings(settings));
  }));
}
