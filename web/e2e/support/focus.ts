/** A task record for the control API's seed, with every field the service stores. */
export function taskRecord(id: string, fields: Record<string, unknown> = {}) {
  const iso = new Date().toISOString();
  return {
    id, title: id, description: null, status: "planned", type: "normal", scheduledDate: iso, deadlineType: null,
    deadlineSetAt: null, duration: 30, tagId: null, createdAt: iso, updatedAt: iso, completedAt: null, trackedSeconds: 0,
    rollupCount: 0, seriesId: null, externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null,
    externalSyncError: null, ...fields,
  };
}
