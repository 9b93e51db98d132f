import { randomBytes, scryptSync, timingSafeEqual } from "node:crypto";
import { DEFAULT_SETTINGS, type Tag, type TaskRecord, type User, type UserSettings } from "./records.ts";

/** Everything the service keeps, in memory; one instance per server. */
export interface Data {
  users: User[];
  tags: (Tag & { userId: string })[];
  tasks: TaskRecord[];
  settings: Record<string, UserSettings>;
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
    { ...base, id: "task-2", title: "Team sync", status: "planned", scheduledDate: dayAt(now, 0), tagId: "tag-work-meetings" },
    { ...base, id: "task-3", title: "Book a dentist appointment", status: "backlog", deadlineType: "next_week",
      deadlineSetAt: iso, tagId: "tag-personal-health" },
    { ...base, id: "task-4", title: "Review pull requests", status: "planned", scheduledDate: dayAt(now, 1), duration: 45,
      tagId: "tag-work" },
    { ...base, id: "task-5", title: "Morning run", status: "done", scheduledDate: dayAt(now, -1),
      completedAt: dayAt(now, -1), tagId: "tag-personal-health", trackedSeconds: 1800 },
    { ...base, id: "task-6", title: "Read a book", status: "backlog", deadlineType: "no_date", deadlineSetAt: iso,
      tagId: "tag-personal" },
  ];
  return {
    users: [{ id: userId, email: DEMO_EMAIL, name: "Demo User", image: null, passwordHash: hashPassword(DEMO_PASSWORD),
      emailVerified: true }],
    tags,
    tasks,
    settings: { [userId]: { ...DEFAULT_SETTINGS, hasCompletedOnboarding: true } },
  };
}

export function settingsOf(data: Data, userId: string): UserSettings {
  data.settings[userId] ??= { ...DEFAULT_SETTINGS };
  return data.settings[userId];
}
