import type { CalendarEvent } from "./calendar-event";
import type { Tag } from "./tag";

export type TaskStatus = "backlog" | "planned" | "done";

/** "highlight" is the Highlight of the Day. */
export type TaskType = "normal" | "highlight";

/** A deadline horizon; it runs from the task's `deadlineSetAt`. */
export type Horizon = "next_3_days" | "next_week" | "next_month" | "next_quarter" | "next_year" | "no_date";

/** The outside tools a task can be imported from. */
export type ExternalSource = "jira" | "notion";

/** Instants are ISO-8601 texts as the service writes them. */
export interface Task {
  /** An optimistic copy carries "temp-" and the time in milliseconds until the service answers. */
  id: string;
  title: string;
  /** Rich-text HTML. */
  description: string | null;
  status: TaskStatus;
  type: TaskType;
  scheduledDate: string | null;
  deadlineType: Horizon | null;
  deadlineSetAt: string | null;
  /** Planned minutes; readers use 30 when it is missing or 0. */
  duration: number | null;
  /** The id of `tag`. */
  tagId?: string | null;
  tag: Tag | null;
  createdAt: string;
  updatedAt: string;
  /** Set while the status is "done". */
  completedAt: string | null;
  /** The task's own events on the calendar. */
  calendarEvents?: CalendarEvent[];
  /** Seconds tracked by focus sessions; 0 when missing. */
  trackedSeconds?: number;
  /** How many times the task was rolled over to a later day; 0 when missing. */
  rollupCount?: number;
  /** The series the task belongs to, made from a recurring calendar event. */
  seriesId: string | null;
  externalSource: ExternalSource | null;
  externalKey: string | null;
  externalUrl: string | null;
  /** The Notion table configuration the task came from. */
  externalConfigId: string | null;
  /** The last failure of writing the task's state back to the outside tool. */
  externalSyncError: string | null;
}

/**
 * The result of writing a task's state back to its outside tool: "ok", "error",
 * or another value when there was nothing to sync.
 */
export interface ExternalSyncResult {
  status: "ok" | "error" | (string & {});
  message: string;
}

/** The answer of PATCH /api/tasks. */
export type UpdatedTask = Task & { externalSync?: ExternalSyncResult };

/** The answer of POST /api/tasks/external-sync. */
export interface ExternalSyncAnswer {
  task?: Task;
  externalSync: ExternalSyncResult;
}

/** Body of POST /api/tasks; the service fills in what is left out. */
export interface TaskCreate {
  title: string;
  description?: string | null;
  deadlineType?: Horizon | null;
  /** An instant, a "yyyy-MM-dd" day, or a zone day start; each screen sends one of them. */
  scheduledDate?: string | null;
  duration?: number;
  tagId?: string | null;
  status?: TaskStatus;
  type?: TaskType;
  externalSource?: ExternalSource;
  externalKey?: string;
  externalUrl?: string;
  externalConfigId?: string | null;
}

/** Body of PATCH /api/tasks: the id and only the changed fields. */
export interface TaskUpdate extends Partial<Omit<TaskCreate, "status" | "duration">> {
  id: string;
  /** Planned minutes; null clears them. */
  duration?: number | null;
  /** The empty text un-completes a task. */
  status?: TaskStatus | "";
  /** Ids of the task's calendar events to delete along with the change. */
  deleteEventIds?: string[];
}
