// What an imported task owes its outside tool: the channel it gets at import (from the
// Jira project mapping, or the Notion table's value mapping and default channel), and the
// write-back of its completion and tracked time to a Notion table in "sync" mode.
import type { TaskRecord } from "../records.ts";
import type { Data } from "../store.ts";
import type { NotionValue } from "./model.ts";

export interface ExternalSyncResult {
  /** "ok", "error", or "skipped" when there was nothing to write. */
  status: "ok" | "error" | "skipped";
  message: string;
}

interface SyncContext {
  data: Data;
}

const tagExists = (data: Data, userId: string, tagId: string | null | undefined) =>
  Boolean(tagId) && data.tags.some((t) => t.id === tagId && t.userId === userId);

/** The channel an import gets when the page sends none; null when nothing maps it. */
export function importChannel(context: SyncContext, userId: string, task: TaskRecord): string | null {
  const { data } = context;
  const key = task.externalKey ?? "";
  if (task.externalSource === "jira") {
    const issue = data.jiraIssues.find((i) => i.key === key
      && data.integrationConnections.some((c) => c.id === i.connectionId && c.userId === userId));
    const projectKey = issue?.projectKey ?? (key.includes("-") ? key.slice(0, key.indexOf("-")) : null);
    const mapping = data.projectMappings.find((m) => m.userId === userId && m.provider === "jira" && m.projectKey === projectKey);
    return mapping && tagExists(data, userId, mapping.tagId) ? mapping.tagId : null;
  }
  const config = data.sourceConfigs.find((c) => c.id === task.externalConfigId && c.userId === userId);
  if (!config) return null;
  const row = data.notionRows.find((r) => r.id === key && r.connectionId === config.connectionId);
  const channel = config.settings.channel;
  if (row && channel) {
    const property = config.schema.find((p) => p.id === channel.propertyId);
    const value: NotionValue = row.values[channel.propertyId] ?? null;
    const chosen = Array.isArray(value) ? value : typeof value === "string" ? [value] : [];
    // Option-typed properties hold option names; the mappings are by option id.
    const ids = chosen.map((v) => property?.options?.find((o) => o.name === v)?.id ?? v);
    for (const id of ids) {
      const mapping = config.valueMappings.find((m) => m.valueId === id);
      if (mapping && tagExists(data, userId, mapping.tagId)) return mapping.tagId;
    }
  }
  return tagExists(data, userId, config.defaultTagId) ? config.defaultTagId : null;
}

/**
 * Writes the task's state to its Notion row: the tracked time, the done status and the
 * day of completion, into the columns the table's settings name. Records the failure on
 * the task (`externalSyncError`) or clears it.
 */
export function syncBack(context: SyncContext, userId: string, task: TaskRecord): ExternalSyncResult {
  const { data } = context;
  const skipped = (message: string): ExternalSyncResult => ({ status: "skipped", message });
  if (task.externalSource !== "notion") {
    return skipped(task.externalSource ? "Jira tickets are not written back" : "The task is not linked to an outside item");
  }
  const config = data.sourceConfigs.find((c) => c.id === task.externalConfigId && c.userId === userId);
  if (!config) return skipped("The Notion table is no longer configured");
  if (config.mode !== "sync") return skipped("The table is set to import only");
  const connection = data.integrationConnections.find((c) => c.id === config.connectionId);
  const failure = connection?.needsReauth ? "The Notion connection needs re-authentication" : config.syncBackError ?? null;
  const row = data.notionRows.find((r) => r.id === task.externalKey && r.connectionId === config.connectionId);
  const error = failure ?? (row ? null : "The Notion page no longer exists");
  if (error) {
    task.externalSyncError = error;
    return { status: "error", message: error };
  }
  const { time, status, doneDate } = config.settings;
  if (time) row!.values[time.propertyId] = time.unit === "hours" ? task.trackedSeconds / 3600 : Math.round(task.trackedSeconds / 60);
  const done = task.status === "done";
  if (status?.doneValue && done) row!.values[status.propertyId] = status.doneValue;
  if (doneDate) row!.values[doneDate.propertyId] = done && task.completedAt ? { start: task.completedAt.slice(0, 10) } : null;
  row!.updatedAt = new Date().toISOString();
  task.externalSyncError = null;
  return { status: "ok", message: "Synced to Notion" };
}
