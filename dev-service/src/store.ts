import { randomBytes, scryptSync, timingSafeEqual } from "node:crypto";
import {
  DEFAULT_SETTINGS, type CalendarConnectionRecord, type CalendarEventRecord, type DailyRitualRecord, type FocusSessionRecord,
  type Tag, type TaskRecord, type TaskSeriesRecord, type User, type UserSettings,
} from "./records.ts";
import { demoIntegrations, type IntegrationData } from "./integrations/model.ts";

/** Everything the service keeps, in memory; one instance per server. */
export interface Data extends IntegrationData {
  users: User[];
  tags: (Tag & { userId: string })[];
  tasks: TaskRecord[];
  settings: Record<string, UserSettings>;
  calendarEvents: CalendarEventRecord[];
  calendarConnections: CalendarConnectionRecord[];
  dailyRituals: DailyRitualRecord[];
  focusSessions: FocusSessionRecord[];
  taskSeries: TaskSeriesRecord[];
}

export const DEMO_USER_ID = "user-demo";
export const DEMO_EMAIL = "demo@quorvel.app";
export const DEMO_PASSWORD = "Demo-password-1";

export function hashPassword(password: string): string {
  const salt = randomBytes(16);
  return `${salt.toString("hex")}:${scryptSync(password, salt, 32).toString("hex")}`;
}

export function verifyPassword(password: string, stored: string | null): boolean {
  if (!stored) return false;
  const [saltHex, hashHex] = stored.split(":");
  const expected = Buffer.from(hashHex, "hex");
  const actual = scryptSync(password, Buffer.from(saltHex, "hex"), expected.length);
  return timingSafeEqual(actual, expected);
}

let counter = 0;
export function newId(prefix: string): string {
  counter += 1;
  return `${prefix}-${Date.now().toString(36)}-${counter}`;
}

/** Midnight UTC of the day `offset` days from `now`, as the service stores scheduled days. */
function dayAt(now: Date, offset: number): string {
  const d = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate() + offset));
  return d.toISOString();
}

const HOUR_MS = 3_600_000;
const DAY_MS = 24 * HOUR_MS;
const at = (from: Date, offsetMs: number) => new Date(from.getTime() + offsetMs).toISOString();

export function seedData(now = new Date()): Data {
  const userId = DEMO_USER_ID;
  const iso = now.toISOString();
  const tag = (id: string, name: string, color: string, parentId: string | null, extra: Partial<Tag> = {}) => ({
    id, userId, name, color, parentId, isPersonal: false, isDefault: false, ...extra,
  });
  const tags = [
    tag("tag-work", "Work", "#3b82f6", null, { isDefault: true }),
    tag("tag-work-meetings", "Meetings", "#6366f1", "tag-work"),
    tag("tag-work-deep", "Deep work", "#0ea5e9", "tag-work"),
    tag("tag-personal", "Personal", "#22c55e", null, { isPersonal: true }),
    tag("tag-personal-health", "Health", "#16a34a", "tag-personal", { isPersonal: true }),
  ];
  const base: Omit<TaskRecord, "id" | "title" | "status"> = {
    userId, description: null, type: "normal", scheduledDate: null, deadlineType: null, deadlineSetAt: null,
    duration: 30, tagId: null, createdAt: iso, updatedAt: iso, completedAt: null, trackedSeconds: 0,
    rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
    externalConfigId: null, externalSyncError: null,
  };
  const tasks: TaskRecord[] = [
    { ...base, id: "task-1", title: "Write the quarterly plan", status: "planned", type: "highlight",
      scheduledDate: dayAt(now, 0), duration: 90, tagId: "tag-work-deep", description: "<p>Draft, then review.</p>" },
    { ...base, id: "task-2", title: "Team sync", status: "planned", scheduledDate: dayAt(now, 0), tagId: "tag-work-meetings",
      trackedSeconds: 600 },
    { ...base, id: "task-3", title: "Book a dentist appointment", status: "backlog", deadlineType: "next_week",
      deadlineSetAt: iso, tagId: "tag-personal-health" },
    { ...base, id: "task-4", title: "Review pull requests", status: "planned", scheduledDate: dayAt(now, 1), duration: 45,
      tagId: "tag-work" },
    { ...base, id: "task-5", title: "Morning run", status: "done", scheduledDate: dayAt(now, -1),
      completedAt: dayAt(now, -1), tagId: "tag-personal-health", trackedSeconds: 1800 },
    { ...base, id: "task-6", title: "Read a book", status: "backlog", deadlineType: "no_date", deadlineSetAt: iso,
      tagId: "tag-personal" },
    { ...base, id: "task-7", title: "Reply to the landlord", status: "backlog", deadlineType: "next_3_days",
      deadlineSetAt: iso, tagId: "tag-personal" },
    { ...base, id: "task-8", title: "Plan the team offsite", status: "backlog", deadlineType: "next_month",
      deadlineSetAt: iso, duration: 60, tagId: "tag-work-meetings" },
    { ...base, id: "task-9", title: "Renew the passport", status: "backlog", deadlineType: "next_quarter",
      deadlineSetAt: iso, tagId: "tag-personal" },
    { ...base, id: "task-10", title: "Learn the piano", status: "backlog", deadlineType: "next_year", deadlineSetAt: iso },
    // Its horizon ran out a week ago: the backlog shows it as overdue.
    { ...base, id: "task-11", title: "File the expense report", status: "backlog", deadlineType: "next_3_days",
      deadlineSetAt: at(now, -10 * DAY_MS), tagId: "tag-work", rollupCount: 2 },
    // Imported from the demo integrations: a Jira ticket, and a Notion row whose write-back failed.
    { ...base, id: "task-12", title: "Fix the sign-up form validation", status: "planned", scheduledDate: dayAt(now, 1),
      duration: 120, tagId: "tag-work-deep", externalSource: "jira", externalKey: "WEB-12",
      externalUrl: "https://acme.atlassian.net/browse/WEB-12" },
    { ...base, id: "task-13", title: "Draft the customer survey", status: "done", scheduledDate: dayAt(now, 0),
      completedAt: at(now, -2 * HOUR_MS), tagId: "tag-work-meetings", trackedSeconds: 2700, externalSource: "notion",
      externalKey: "notion-row-survey", externalUrl: "https://www.notion.so/notion-row-survey",
      externalConfigId: "config-notion-tasks", externalSyncError: "Notion answered 502 Bad Gateway" },
  ];
  // Today's two planned tasks are on the calendar; the rest are imported Google events.
  const event = (fields: Pick<CalendarEventRecord, "id" | "title" | "startTime" | "endTime"> & Partial<CalendarEventRecord>) => ({
    userId, description: null, isAllDay: false, taskId: null, externalId: null, externalRecurringId: null,
    source: "quorvel", color: null, isTimeTracking: false, isCompleted: false, ...fields,
  });
  const hour = (dayOffset: number, hours: number) => at(new Date(dayAt(now, dayOffset)), hours * HOUR_MS);
  const calendarEvents: CalendarEventRecord[] = [
    event({ id: "event-1", title: "Team sync", startTime: hour(0, 9), endTime: hour(0, 9.5), taskId: "task-2" }),
    event({ id: "event-2", title: "Write the quarterly plan", startTime: hour(0, 13), endTime: hour(0, 14.5), taskId: "task-1" }),
    event({ id: "event-3", title: "Review pull requests", startTime: hour(1, 10), endTime: hour(1, 10.75), taskId: "task-4" }),
    event({ id: "event-4", title: "Lunch with Sam", startTime: hour(0, 11), endTime: hour(0, 12), source: "google",
      externalId: "google-lunch", color: "#f97316",
      calendarConnectionId: "connection-1" }),
    event({ id: "event-5", title: "Weekly review", startTime: hour(1, 15), endTime: hour(1, 15.5), source: "google",
      externalId: "google-weekly-1", externalRecurringId: "google-weekly", description: "Every week",
      calendarConnectionId: "connection-1" }),
    event({ id: "event-7", title: "Weekly review", startTime: hour(8, 15), endTime: hour(8, 15.5), source: "google",
      externalId: "google-weekly-2", externalRecurringId: "google-weekly", description: "Every week",
      calendarConnectionId: "connection-1" }),
    // And the one of last week.
    event({ id: "event-8", title: "Weekly review", startTime: hour(-6, 15), endTime: hour(-6, 15.5), source: "google",
      externalId: "google-weekly-0", externalRecurringId: "google-weekly", description: "Every week",
      calendarConnectionId: "connection-1" }),
    event({ id: "event-6", title: "Company holiday", startTime: hour(2, 0), endTime: hour(3, 0), isAllDay: true,
      source: "google", externalId: "google-holiday",
      calendarConnectionId: "connection-2" }),
  ];
  // The Google account behind the imported events: its own calendar receives the exported tasks.
  const connection = (fields: Pick<CalendarConnectionRecord, "id" | "name" | "calendarId"> & Partial<CalendarConnectionRecord>) => ({
    userId, provider: "google", isActive: true, isExportTarget: false, needsReauth: false, ...fields,
  });
  const calendarConnections: CalendarConnectionRecord[] = [
    connection({ id: "connection-1", name: DEMO_EMAIL, calendarId: DEMO_EMAIL, isExportTarget: true }),
    connection({ id: "connection-2", name: "Holidays in France", calendarId: "en.french#holiday@group.v.calendar.google.com" }),
  ];
  const yesterday = dayAt(now, -1).slice(0, 10);
  return {
    users: [{ id: userId, email: DEMO_EMAIL, name: "Demo User", image: null, passwordHash: hashPassword(DEMO_PASSWORD),
      emailVerified: true }],
    tags,
    tasks,
    settings: { [userId]: { ...DEFAULT_SETTINGS, hasCompletedOnboarding: true } },
    calendarEvents,
    calendarConnections,
    dailyRituals: [{ userId, date: yesterday, highlightId: null, timeline: ["task-5"], notes: "<p>A good run.</p>",
      wrapupCompletedAt: hour(-1, 18) }],
    // Running for ten minutes on "Team sync", which already had ten minutes tracked.
    focusSessions: [{ id: "focus-1", userId, taskId: "task-2", startedAt: at(now, -10 * 60_000), calendarEventId: null, endedAt: null }],
    taskSeries: [],
    ...demoIntegrations(userId, now),
  };
}

export function settingsOf(data: Data, userId: string): UserSettings {
  data.settings[userId] ??= { ...DEFAULT_SETTINGS };
  return data.settings[userId];
}
