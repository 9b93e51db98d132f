import { EXTERNAL_ITEM_DRAG_SOURCE, readExternalItemDragData, type ExternalItemDragData } from "@/lib/integrations/item-drag-data";
import { isTemporaryId } from "@/lib/queries/write";
import type { Task, TaskStatus } from "@/lib/types";
import { effectiveMinutes } from "./card-labels";

// The data that rides on a drag between the planning screens and the timeline.
// Every drop target reads it through this module, so they all agree on which
// drops they take; an outside item's data is that of the integration panel's module.

/** Where a task drag started, when not on a card of the boards. */
export type TaskDragSource = "backlog";

export interface TaskDragData {
  taskId: string;
  taskTitle: string;
  taskStatus: TaskStatus;
  /** Minutes: the task's duration, or 30 when it has none. */
  taskDuration: number;
  /** "#" and six hexadecimal digits, or null without a tag. */
  taskTagColor: string | null;
  source?: TaskDragSource;
}

/** The drag library's view of the data: any record. */
type DragRecord = Record<string | symbol, unknown>;

const TAG_COLOR = /^#[0-9a-fA-F]{6}$/;
const STATUSES = new Set<string>(["backlog", "planned", "done"]);

/** The drag data of a task as the card shows it, fields in their fixed order. */
export function taskDragData(
  task: Pick<Task, "id" | "title" | "status" | "duration" | "tag">,
  source?: TaskDragSource,
): TaskDragData {
  const color = task.tag?.color;
  const data: TaskDragData = {
    taskId: task.id,
    taskTitle: task.title,
    taskStatus: task.status,
    taskDuration: effectiveMinutes(task),
    taskTagColor: typeof color === "string" && TAG_COLOR.test(color) ? color : null,
  };
  if (source) data.source = source;
  return data;
}

/** The task drag data in a drag's record, or null when the record is not one. */
export function readTaskDragData(data: DragRecord): TaskDragData | null {
  if (data.source === EXTERNAL_ITEM_DRAG_SOURCE) return null;
  const { taskId, taskTitle, taskStatus, taskDuration, taskTagColor, source } = data;
  if (typeof taskId !== "string" || taskId === "") return null;
  if (typeof taskStatus !== "string" || !STATUSES.has(taskStatus)) return null;
  return {
    taskId,
    taskTitle: typeof taskTitle === "string" ? taskTitle : "",
    taskStatus: taskStatus as TaskStatus,
    taskDuration: typeof taskDuration === "number" && taskDuration > 0 ? taskDuration : 30,
    taskTagColor: typeof taskTagColor === "string" && TAG_COLOR.test(taskTagColor) ? taskTagColor : null,
    ...(source === "backlog" ? { source } : {}),
  };
}

/**
 * The task a drop may move: refused when it is done (a done task never moves by a
 * drop), or still an optimistic row the service has not created.
 */
export function readMovableTaskDrag(data: DragRecord): TaskDragData | null {
  const drag = readTaskDragData(data);
  if (!drag || drag.taskStatus === "done" || isTemporaryId(drag.taskId)) return null;
  return drag;
}

/** What a drop on a day means. */
export type DayDrop =
  | { kind: "task"; taskId: string; source?: TaskDragSource }
  | { kind: "external"; item: ExternalItemDragData }
  | null;

/** How a day target reads a drop: an outside item, a task that may move, or nothing to do. */
export function readDayDrop(data: DragRecord): DayDrop {
  if (data.source === EXTERNAL_ITEM_DRAG_SOURCE) {
    const item = readExternalItemDragData(data);
    return item ? { kind: "external", item } : null;
  }
  const task = readMovableTaskDrag(data);
  return task ? { kind: "task", taskId: task.taskId, ...(task.source ? { source: task.source } : {}) } : null;
}

/** Whether a drag may be offered to a day target at all (its tint shows only for these). */
export function canDropOnDay(data: DragRecord): boolean {
  return readDayDrop(data) !== null;
}
