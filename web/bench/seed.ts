// The accounts the benchmarks seed through the control API: realistic titles, tags, days and horizons.
import { addDays, startOfDay } from "date-fns";


const VERBS = ["Review", "Draft", "Prepare", "Call", "Fix", "Plan", "Send", "Update", "Book", "Write", "Check", "Clean up", "Order", "Sort out"];
const OBJECTS = [
  "the quarterly budget", "onboarding checklist", "dentist appointment", "release notes for 2.4", "the flaky login test",
  "team offsite agenda", "invoice #4821 to Acme", "slides for Monday's demo", "car insurance renewal", "garden shed quote",
  "API rate-limit design", "birthday present for Léa", "hiring loop feedback", "tax return documents", "database backup job",
];
const HORIZONS = ["next_3_days", "next_week", "next_month", "next_quarter", "next_year", "no_date"] as const;

/** An account's year of use: tags, tasks over a year either side of today, settings; for POST /__test/seed. */
export function seedAccount(userId: string, count: number) {
  const today = startOfDay(new Date());
  // A fixed pseudo-random sequence: every run seeds the same account.
  let state = 12345;
  const random = () => (state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
  const pick = <T,>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
  const tag = (id: string, name: string, color: string, parentId: string | null) =>
    ({ id: `${userId}-${id}`, userId, name, color, isPersonal: id.startsWith("home"), isDefault: false, parentId });
  const tags = [
    tag("work", "Work", "#3b82f6", null), tag("work-design", "design", "#6366f1", `${userId}-work`),
    tag("work-ops", "ops", "#0ea5e9", `${userId}-work`), tag("work-hiring", "hiring", "#14b8a6", `${userId}-work`),
    tag("home", "Home", "#f97316", null), tag("home-admin", "admin", "#f59e0b", `${userId}-home`),
    tag("side", "Side project", "#a855f7", null),
  ];
  const tasks = Array.from({ length: count }, (_, i) => {
    const kind = random();
    const day = addDays(today, Math.floor(random() * 731) - 365);
    const at = new Date(day.getTime() + (8 + Math.floor(random() * 10)) * 3_600_000).toISOString();
    const past = day < today;
    // A year of use: past days mostly done, a few left behind (the roll-over brings them to today);
    // days ahead planned; a quarter of the tasks waiting in the backlog under a horizon.
    const backlog = kind < 0.25;
    const done = !backlog && past && random() < 0.97;
    const horizon = backlog ? pick(HORIZONS) : null;
    const setAt = backlog ? addDays(today, -Math.floor(random() * 40)).toISOString() : null;
    return {
      id: `${userId}-t${i}`, userId, title: `${pick(VERBS)} ${pick(OBJECTS)}`,
      description: i % 6 === 0 ? "<p>Notes from the last meeting &amp; links</p>" : null,
      status: backlog ? "backlog" : done ? "done" : "planned", type: "normal",
      scheduledDate: backlog ? null : at, deadlineType: horizon, deadlineSetAt: setAt,
      duration: [15, 30, 45, 60, 90, null][i % 6], tagId: random() < 0.8 ? pick(tags).id : null,
      createdAt: at, updatedAt: at, completedAt: done ? at : null, trackedSeconds: done ? 1_800 : 0,
      rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
      externalConfigId: null, externalSyncError: null,
    };
  });
  return { userId, tags, tasks, settings: { timezone: "Europe/Paris", hasCompletedOnboarding: true, calendarViewEnabled: true } };
}

