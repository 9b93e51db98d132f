import { DEFAULT_DURATION_MINUTES } from "@/lib/calendar/timeline-constants";
import type { ExternalItem, ImportItemBody, IntegrationProviderId } from "@/lib/types";

// The data an outside item carries while it is dragged from the side panel. The kanban's days and the
// timeline read it back through `readExternalItemDragData`, which refuses anything of another shape,
// and import it with the body of `importBodyFromDragData`, as the panel's own import does.

export const EXTERNAL_ITEM_DRAG_SOURCE = "external-item";

export interface ExternalItemDragData {
  source: typeof EXTERNAL_ITEM_DRAG_SOURCE;
  provider: IntegrationProviderId;
  externalId: string;
  externalKey: string;
  externalUrl?: string;
  connectionId: string;
  configId?: string;
  estimateMinutes?: number;
  taskTitle: string;
  /** The estimate, or the default length of a task when the item has none (the timeline's preview). */
  taskDuration: number;
  taskStatus: "backlog";
}

const PROVIDERS: readonly string[] = ["jira", "notion"];

function usableEstimate(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : undefined;
}

export function buildExternalItemDragData(provider: IntegrationProviderId, item: ExternalItem): ExternalItemDragData {
  const estimateMinutes = usableEstimate(item.estimateMinutes);
  return {
    source: EXTERNAL_ITEM_DRAG_SOURCE,
    provider,
    externalId: item.id,
    externalKey: item.key,
    externalUrl: item.url,
    connectionId: item.connectionId,
    configId: item.configId,
    estimateMinutes,
    taskTitle: item.title,
    taskDuration: estimateMinutes ?? DEFAULT_DURATION_MINUTES,
    taskStatus: "backlog",
  };
}

const isText = (value: unknown): value is string => typeof value === "string";
const isOptionalText = (value: unknown) => value === undefined || value === null || typeof value === "string";

/** The drag data of an outside item, or null when the data is anything else or lacks a required field. */
export function readExternalItemDragData(data: unknown): ExternalItemDragData | null {
  if (typeof data !== "object" || data === null || Array.isArray(data)) return null;
  const record = data as Record<string, unknown>;
  if (record.source !== EXTERNAL_ITEM_DRAG_SOURCE) return null;
  if (!isText(record.provider) || !PROVIDERS.includes(record.provider)) return null;
  if (!isText(record.externalId) || record.externalId === "" || !isText(record.externalKey) || record.externalKey === "") return null;
  if (!isText(record.connectionId)) return null;
  if (!isText(record.taskTitle)) return null;
  if (!isOptionalText(record.externalUrl) || !isOptionalText(record.configId)) return null;
  const estimateMinutes = usableEstimate(record.estimateMinutes);
  const duration = usableEstimate(record.taskDuration);
  return {
    source: EXTERNAL_ITEM_DRAG_SOURCE,
    provider: record.provider as IntegrationProviderId,
    externalId: record.externalId,
    externalKey: record.externalKey,
    externalUrl: isText(record.externalUrl) ? record.externalUrl : undefined,
    connectionId: record.connectionId,
    configId: isText(record.configId) ? record.configId : undefined,
    estimateMinutes,
    taskTitle: record.taskTitle,
    taskDuration: duration ?? estimateMinutes ?? DEFAULT_DURATION_MINUTES,
    taskStatus: "backlog",
  };
}

/**
 * The import request of a dragged item (POST /api/tasks), scheduled on `scheduledDate` when given. Absent
 * fields are left out; an item without estimate is imported without duration.
 */
export function importBodyFromDragData(data: ExternalItemDragData, scheduledDate?: string): ImportItemBody {
  return {
    title: data.taskTitle,
    externalSource: data.provider,
    externalKey: data.externalKey,
    ...(data.externalUrl !== undefined && { externalUrl: data.externalUrl }),
    ...(data.configId !== undefined && { externalConfigId: data.configId }),
    ...(data.estimateMinutes !== undefined && { duration: data.estimateMinutes }),
    ...(scheduledDate !== undefined && { scheduledDate }),
  };
}
