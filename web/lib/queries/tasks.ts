import { useLayoutEffect, useMemo, useRef } from "react";
import { useQuery, useQueryClient, type MutateOptions, type QueryClient } from "@tanstack/react-query";
import { format, isValid } from "date-fns";

import { ApiClient } from "@/lib/api/client";
import { addDaysToKey, dayKey, dayKeyInZone, dayStartInstant, parseInstant, todayKeyInZone } from "@/lib/dates/day";
import { useTimezone } from "@/lib/dates/timezone";
import { calendarEventKeys, taskKeys } from "@/lib/query/keys";
import type { ChooseRequest, ConfirmRequest, Questions } from "@/lib/questions";
import { sharedRefetchOnFocus } from "@/lib/query/provider";
import { needsRescheduleConfirm, todaysOwnEvents } from "@/lib/tasks/rules";
import type { CalendarEvent, Task, TaskCreate, TaskUpdate, UpdatedTask } from "@/lib/types";

import { NOT_KEPT, type Verdict } from "@/lib/writes/outcome";

import { isTemporaryId, refuseTemporary, useWrite, type WriteContext } from "./write";

// The automatic roll-over on its way, per query cache. The task list is read once it has
// answered: that one read then shows the rolled-over days, and the roll-over's invalidation
// finds the read still on its way, which it joins instead of starting a second one.
const rolloversInFlight = new WeakMap<QueryClient, Promise<unknown>>();

/** The whole task list; every screen filters this one list (the open task's dialog too). */
export function useTasks({ enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: taskKeys.all,
    enabled,
    refetchOnWindowFocus: sharedRefetchOnFocus(),
    queryFn: async ({ client }) => {
      await rolloversInFlight.get(client);
      return ApiClient.get<Task[]>("/api/tasks");
    },
  });
}

function isHighlightOn(task: Task, day: string, zone: string): boolean {
  if (task.type !== "highlight" || !task.scheduledDate) return false;
  return dayKeyInZone(task.scheduledDate, zone) === day;
}

/** The first highlight scheduled on the given user day ("yyyy-MM-dd" in the zone), or null. */
export function findHighlightTask(tasks: readonly Task[] | undefined, day: string, zone: string): Task | null {
  return tasks?.find((task) => isHighlightOn(task, day, zone)) ?? null;
}

/** The Highlight of the Day for a calendar day of the user, with the list's states. */
export function useHighlightTask(date: Date) {
  const tasks = useTasks();
  const zone = useTimezone();
  const day = dayKey(date);
  const highlight = useMemo(() => findHighlightTask(tasks.data, day, zone), [tasks.data, day, zone]);
  return {
    data: highlight,
    isPending: tasks.isPending,
    isLoading: tasks.isLoading,
    isFetching: tasks.isFetching,
    isError: tasks.isError,
    error: tasks.error,
    refetch: tasks.refetch,
  };
}

// ---- Writes ------------------------------------------------------------------------
// Every task write changes the cached list at once and tells the other windows.

const TASKS = taskKeys.all;
const TASK_WRITE = { invalidate: [TASKS], emit: ["tasks"] } as const;
const TASK_AND_EVENT_WRITE = { invalidate: [TASKS, calendarEventKeys.all], emit: ["tasks", "calendar-events"] } as const;

// ---- Checks after a write without an answer: the list is read again and shown as the
// service holds it; each check says whether the write is in it.

/** The task list as the service holds it now, put in the cache. */
export async function readTasksAgain(client: QueryClient): Promise<Task[]> {
  await client.cancelQueries({ queryKey: TASKS });
  return client.fetchQuery({ queryKey: TASKS, queryFn: () => ApiClient.get<Task[]>("/api/tasks"), staleTime: 0 });
}

const knownIds = (tasks: readonly Task[] | undefined) => new Set((tasks ?? []).map((t) => t.id));

/** A task the list did not hold before the write, with the title sent (as the service trims it). */
export function findCreatedTask(fresh: readonly Task[], before: readonly Task[] | undefined, title: string | undefined): Task | null {
  const known = knownIds(before);
  const wanted = (title ?? "").trim();
  return fresh.find((t) => !known.has(t.id) && !isTemporaryId(t.id) && t.title === wanted) ?? null;
}

/** The task after an update: written since the copy seen before the write (its updatedAt moved). */
export function findUpdatedTask(fresh: readonly Task[], before: readonly Task[] | undefined, id: string): Task | null {
  const now = fresh.find((t) => t.id === id);
  if (!now) return null;
  const then = before?.find((t) => t.id === id);
  return !then || now.updatedAt !== then.updatedAt ? now : null;
}

const verdict = <T,>(found: T | null | undefined): Verdict<T> => (found === null || found === undefined ? NOT_KEPT : found);

/** The start of a user day (a calendar day or "yyyy-MM-dd") as an ISO instant in UTC: how a highlight's day is sent. */
export function zoneDayStartUtc(day: Date | string, zone: string): string {
  return dayStartInstant(day, zone)?.toISOString() ?? "";
}

/** The optimistic copy of a new task, shown until the service answers. */
export function temporaryTask(body: TaskCreate, id: string, now = new Date()): Task {
  const stamp = now.toISOString();
  return {
    type: "normal", scheduledDate: null, deadlineType: null, deadlineSetAt: null, duration: null, tag: null,
    completedAt: null, calendarEvents: [], trackedSeconds: 0, rollupCount: 0, seriesId: null, externalSource: null,
    externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
    id, title: body.title ?? "", description: body.description ?? "", status: body.status ?? "backlog",
    createdAt: stamp, updatedAt: stamp,
    ...(body as Partial<TaskCreate>),
  } as Task;
}

/** Puts the service's copy in place of the optimistic one, or appends it when that one is gone. */
function replaceTemporary(client: QueryClient, tempId: string, answer: Task | undefined) {
  if (!answer?.id) return;
  const task = { ...answer, trackedSeconds: answer.trackedSeconds ?? 0 };
  client.setQueryData<Task[]>(TASKS, (tasks) => {
    if (!tasks) return tasks;
    if (tasks.some((t) => t.id === tempId)) return tasks.map((t) => (t.id === tempId ? task : t));
    return tasks.some((t) => t.id === task.id) ? tasks : [...tasks, task];
  });
}

/**
 * A task with an update applied as the service will apply it: "done" sets `completedAt`
 * once, any other status clears it (the empty text re-opens the task), and the events
 * named in `deleteEventIds` leave it.
 */
export function applyTaskUpdate(task: Task, update: TaskUpdate, now = new Date()): Task {
  const { id: _id, deleteEventIds, status, ...fields } = update;
  const next: Task = { ...task, ...fields } as Task;
  if (status !== undefined) {
    next.status = status === "" ? (next.scheduledDate ? "planned" : "backlog") : status;
    if (status === "done") next.completedAt = task.completedAt ?? now.toISOString();
    else next.completedAt = null;
  }
  if (deleteEventIds?.length) {
    const doomed = new Set(deleteEventIds);
    next.calendarEvents = (task.calendarEvents ?? []).filter((event) => !doomed.has(event.id));
  }
  return next;
}

export function useCreateTask() {
  return useWrite<Task, TaskCreate, Task[]>({
    request: (body, _client, options) => ApiClient.post<Task>("/api/tasks", body, options),
    keyed: "tasks:create",
    confirm: async (body, client, context) =>
      verdict(findCreatedTask(await readTasksAgain(client), context.previous, body.title)),
    optimistic: { key: TASKS, apply: (tasks, body, context) => [...tasks, temporaryTask(body, context.tempId)] },
    loading: "Creating task...",
    success: "Task created",
    error: "Failed to create task",
    settle: (client, answer, _body, context) => replaceTemporary(client, context.tempId, answer),
    ...TASK_WRITE,
  });
}

export function useUpdateTask() {
  return useWrite<UpdatedTask, TaskUpdate, Task[]>({
    request: (body, _client, options) => ApiClient.patch<UpdatedTask>("/api/tasks", body, options),
    refuse: (body) => refuseTemporary(body.id),
    confirm: async (body, client, context) => verdict(findUpdatedTask(await readTasksAgain(client), context.previous, body.id)),
    optimistic: { key: TASKS, apply: (tasks, body) => tasks.map((t) => (t.id === body.id ? applyTaskUpdate(t, body) : t)) },
    loading: "Updating task...",
    success: (answer) =>
      answer?.externalSync?.status === "error"
        ? { kind: "warning", text: "Task updated, but Notion sync failed", description: answer.externalSync.message }
        : "Task updated",
    error: "Failed to update task",
    ...TASK_AND_EVENT_WRITE,
  });
}

type UpdateTaskMutation = ReturnType<typeof useUpdateTask>;
type UpdateCallbacks = MutateOptions<UpdatedTask, Error, TaskUpdate, WriteContext<Task[]>>;

/**
 * `useUpdateTask` whose `mutate` first asks, when a task moves to a later day while it has
 * its own events today, whether those events go. `mutateAsync` asks the same and resolves
 * to null when the user cancelled. The caller gives the question (the kit's alert dialogs).
 */
export function useUpdateTaskWithReschedule({ confirmRescheduleEvents }: Pick<Questions, "confirmRescheduleEvents">) {
  const update = useUpdateTask();
  const client = useQueryClient();
  const zone = useTimezone();

  const decide = async (body: TaskUpdate): Promise<TaskUpdate | null> => {
    if (!("scheduledDate" in body) || !body.scheduledDate) return body;
    const task = client.getQueryData<Task[]>(TASKS)?.find((t) => t.id === body.id);
    if (!task || !needsRescheduleConfirm(task, body.scheduledDate, zone)) return body;
    const events = todaysOwnEvents(task, zone);
    const answer = await confirmRescheduleEvents({ taskTitle: task.title, events });
    if (!answer.confirmed) return null;
    return answer.deleteEvents ? { ...body, deleteEventIds: events.map((e) => e.id) } : body;
  };

  const mutate = (body: TaskUpdate, callbacks?: UpdateCallbacks) => {
    void decide(body).then((decided) => decided && update.mutate(decided, callbacks));
  };
  const mutateAsync = async (body: TaskUpdate, callbacks?: UpdateCallbacks) => {
    const decided = await decide(body);
    return decided ? update.mutateAsync(decided, callbacks) : null;
  };
  return { ...update, mutate, mutateAsync } as Omit<UpdateTaskMutation, "mutate" | "mutateAsync"> & {
    mutate: typeof mutate;
    mutateAsync: typeof mutateAsync;
  };
}

export interface DeleteTaskVariables {
  id: string;
  /** Delete the task's calendar events with it. */
  deleteEvents?: boolean;
}

export function useDeleteTaskMutation() {
  return useWrite<unknown, DeleteTaskVariables, Task[]>({
    request: ({ id, deleteEvents }, _client, options) =>
      ApiClient.delete(`/api/tasks?id=${encodeURIComponent(id)}${deleteEvents ? "&deleteEvents=true" : ""}`, options),
    refuse: ({ id }) => refuseTemporary(id),
    confirm: async ({ id }, client) => ((await readTasksAgain(client)).some((t) => t.id === id) ? NOT_KEPT : {}),
    optimistic: { key: TASKS, apply: (tasks, { id }) => tasks.filter((t) => t.id !== id) },
    loading: "Deleting task...",
    success: "Task deleted",
    error: "Failed to delete task",
    ...TASK_AND_EVENT_WRITE,
  });
}

/** The task's calendar events, or none. */
export function getTaskEvents(task: Pick<Task, "calendarEvents"> | null | undefined): CalendarEvent[] {
  return task?.calendarEvents ?? [];
}

function eventTimes(event: CalendarEvent): string {
  const start = parseInstant(event.startTime);
  if (event.isAllDay) return format(start, "dd/MM");
  return `${format(start, "dd/MM HH:mm")} - ${format(parseInstant(event.endTime), "HH:mm")}`;
}

/** The question before a task is deleted: a plain confirmation, or a choice for its events. */
export function deleteTaskQuestion(
  title: string,
  events: CalendarEvent[],
): { kind: "confirm"; request: ConfirmRequest } | { kind: "choose"; request: ChooseRequest } {
  const heading = "Supprimer la tâche ?";
  if (events.length === 0) {
    return { kind: "confirm", request: { title: heading, description: title, confirmLabel: "Supprimer", cancelLabel: "Annuler" } };
  }
  const several = events.length > 1;
  const noun = several ? `les ${events.length} événements` : "l'événement";
  const list = [...events]
    .sort((a, b) => parseInstant(a.startTime).getTime() - parseInstant(b.startTime).getTime())
    .map(eventTimes)
    .join(", ");
  return {
    kind: "choose",
    request: {
      title: heading,
      description: `« ${title} » est liée à ${noun} dans l'agenda (${list}).`,
      options: [
        {
          id: "with-events",
          title: `Supprimer la tâche et ${noun}`,
          description: several
            ? "Retirés aussi de Google Agenda s'ils y sont synchronisés"
            : "Retiré aussi de Google Agenda s'il y est synchronisé",
          variant: "destructive",
        },
        {
          id: "task-only",
          title: "Supprimer la tâche seulement",
          description: several ? "Les événements restent dans l'agenda" : "L'événement reste dans l'agenda",
        },
      ],
      cancelLabel: "Annuler",
    },
  };
}

type DeleteCallbacks = MutateOptions<unknown, Error, DeleteTaskVariables, WriteContext<Task[]>>;

/**
 * `useDeleteTaskMutation` whose `mutate` takes a task or its id and asks first, with a
 * choice for the task's events; a cancelled question sends nothing and calls nothing. The
 * caller gives the questions (the kit's alert dialogs).
 */
export function useDeleteTask({ confirm, choose }: Pick<Questions, "confirm" | "choose">) {
  const remove = useDeleteTaskMutation();
  const client = useQueryClient();

  const mutate = (taskOrId: Task | string, callbacks?: DeleteCallbacks) => {
    const id = typeof taskOrId === "string" ? taskOrId : taskOrId.id;
    // A row the service has not created yet is refused by the mutation without a question.
    if (isTemporaryId(id)) {
      remove.mutate({ id }, callbacks);
      return;
    }
    const cached = client.getQueryData<Task[]>(TASKS)?.find((t) => t.id === id);
    const task = cached ?? (typeof taskOrId === "string" ? undefined : taskOrId);
    const question = deleteTaskQuestion(task?.title ?? "", getTaskEvents(task));
    const asked =
      question.kind === "confirm"
        ? confirm(question.request).then((yes) => (yes ? { id } : null))
        : choose(question.request).then((choice) => (choice === null ? null : { id, deleteEvents: choice === "with-events" }));
    void asked.then((variables) => variables && remove.mutate(variables, callbacks));
  };
  return { ...remove, mutate } as Omit<typeof remove, "mutate"> & { mutate: typeof mutate };
}

/** Writes the day's Highlight: renames it when the day has one, else creates it. */
export function useSaveHighlight(date: Date) {
  const zone = useTimezone();
  const day = dayKey(date);
  const dayStart = zoneDayStartUtc(day, zone);
  return useWrite<Task, string, Task[]>({
    request: (title, client, options) => {
      // Decided after the optimistic step, over the rows the service knows.
      const known = client.getQueryData<Task[]>(TASKS)?.filter((t) => !isTemporaryId(t.id));
      const highlight = findHighlightTask(known, day, zone);
      return highlight
        ? ApiClient.patch<Task>("/api/tasks", { id: highlight.id, title }, options)
        : ApiClient.post<Task>("/api/tasks", { title, type: "highlight", scheduledDate: dayStart, status: "planned" }, options);
    },
    keyed: `tasks:highlight:${day}`,
    confirm: async (title, client, context) => {
      const fresh = await readTasksAgain(client);
      const before = findHighlightTask(context.previous, day, zone);
      if (!before) return verdict(findCreatedTask(fresh, context.previous, title));
      return verdict(findUpdatedTask(fresh, context.previous, before.id));
    },
    optimistic: {
      key: TASKS,
      apply: (tasks, title, context) => {
        const highlight = findHighlightTask(tasks, day, zone);
        if (highlight) return tasks.map((t) => (t === highlight ? { ...t, title } : t));
        return [...tasks, temporaryTask({ title, type: "highlight", status: "planned", scheduledDate: dayStart }, context.tempId)];
      },
    },
    loading: "Saving highlight...",
    success: "Highlight saved",
    error: "Failed to save highlight",
    settle: (client, answer, _title, context) => replaceTemporary(client, context.tempId, answer),
    ...TASK_WRITE,
  });
}

/** Makes a task the Highlight of the date; the day's former highlight becomes a normal task. */
export function useSetHighlight(date: Date) {
  const zone = useTimezone();
  const day = dayKey(date);
  const dayStart = zoneDayStartUtc(day, zone);
  return useWrite<Task, string, Task[]>({
    request: (id, _client, options) => ApiClient.patch<Task>("/api/tasks", { id, type: "highlight", scheduledDate: dayStart }, options),
    refuse: (id) => refuseTemporary(id),
    confirm: async (id, client, context) => verdict(findUpdatedTask(await readTasksAgain(client), context.previous, id)),
    optimistic: {
      key: TASKS,
      apply: (tasks, id) =>
        tasks.map((t) => {
          if (t.id === id) return { ...t, type: "highlight", scheduledDate: dayStart };
          return isHighlightOn(t, day, zone) ? { ...t, type: "normal" } : t;
        }),
    },
    loading: "Setting as highlight...",
    success: "Task set as highlight",
    error: "Failed to set as highlight",
    ...TASK_WRITE,
  });
}

export interface RolloverVariables {
  taskIds: string[];
  /** "yyyy-MM-dd"; the service picks tomorrow when absent. */
  targetDate?: string;
}

/** The user's tomorrow ("yyyy-MM-dd"): where a roll-over without a target goes. */
export function tomorrowDay(zone: string, now = new Date()): string {
  return addDaysToKey(todayKeyInZone(zone, now), 1);
}

export function useRolloverTasks() {
  const zone = useTimezone();
  return useWrite<unknown, RolloverVariables, Task[]>({
    request: (body, _client, options) => ApiClient.post("/api/tasks/rollover", body, options),
    refuse: ({ taskIds }) => refuseTemporary(...taskIds),
    keyed: "tasks:rollover",
    confirm: async ({ taskIds }, client, context) => {
      const fresh = await readTasksAgain(client);
      const moved = taskIds.every((id) => findUpdatedTask(fresh, context.previous, id) !== null);
      return moved ? {} : NOT_KEPT;
    },
    optimistic: {
      key: TASKS,
      apply: (tasks, { taskIds, targetDate }) => {
        // Shown on the user's day until the service's answer comes.
        const scheduledDate = zoneDayStartUtc(targetDate ?? tomorrowDay(zone), zone);
        const listed = new Set(taskIds);
        return tasks.map((t) => (listed.has(t.id) ? { ...t, scheduledDate, rollupCount: (t.rollupCount ?? 0) + 1 } : t));
      },
    },
    loading: "Rolling over tasks...",
    success: "Tasks rolled over to tomorrow",
    error: "Failed to rollover tasks",
    ...TASK_WRITE,
  });
}

export interface AutoRolloverResult {
  /** Tasks moved to today. */
  count: number;
  /** Tasks created from series; 0 when missing. */
  materializedCount?: number;
}

const plural = (count: number, word: string) => `${word}${count > 1 ? "s" : ""}`;

/**
 * Asks the service once per mount, as soon as `enabled` (the session is signed in), to move
 * the unfinished tasks of past days to today. Silent unless something moved.
 */
export function useAutoRollover({ enabled = true }: { enabled?: boolean } = {}) {
  const changed = (result: AutoRolloverResult | undefined) => (result?.count ?? 0) > 0 || (result?.materializedCount ?? 0) > 0;
  const write = useWrite<AutoRolloverResult, void>({
    request: (_vars, _client, options) => ApiClient.post<AutoRolloverResult>("/api/tasks/auto-rollover", {}, options),
    // Without an answer nothing is said: the list read again shows where the tasks are.
    confirm: async (_vars, client) => {
      await readTasksAgain(client);
      return { count: 0 };
    },
    success: (result) => {
      const count = result?.count ?? 0;
      return count > 0 ? `${count} ${plural(count, "tâche")} ${plural(count, "reportée")} à aujourd'hui` : null;
    },
    error: () => null,
    logLabel: "Auto-rollover failed:",
    invalidate: (result) => (changed(result) ? [TASKS] : []),
    emit: (result) => (changed(result) ? ["tasks"] : []),
  });
  const sent = useRef(false);
  const client = useQueryClient();
  const { mutateAsync } = write;
  // A layout effect: the roll-over is known before any read of the list starts, since those
  // start in the passive effects of the same commit. A failure was logged by the write.
  useLayoutEffect(() => {
    if (!enabled || sent.current) return;
    sent.current = true;
    const settled = mutateAsync().catch(() => undefined).finally(() => rolloversInFlight.delete(client));
    rolloversInFlight.set(client, settled);
  }, [enabled, mutateAsync, client]);
  return write;
}
