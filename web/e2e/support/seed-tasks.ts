/** The fields of a seeded task that a test does not care about, for `control("seed", …)`. */
export const TASK_SEED_BASE = {
  description: null, status: "planned", type: "normal", scheduledDate: null, deadlineType: null, deadlineSetAt: null,
  duration: 30, tagId: null, createdAt: "2025-02-01T09:00:00Z", updatedAt: "2025-02-01T09:00:00Z", completedAt: null,
  trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null,
  externalConfigId: null, externalSyncError: null,
} as const;
