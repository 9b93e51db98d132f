import { act, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { addDays, startOfDay } from "date-fns";
import { describe, expect, it, vi } from "vitest";
import { addDaysToKey, dayStartInstant, todayKeyInZone } from "@/lib/dates/day";

import { toast } from "@/lib/toast";
import type { Task } from "@/lib/types";
import { seedTask, shownToasts, toastTitles, useDialogQuestions, useServiceHarness } from "@/test-support/service-harness";
import { useCreateTaskSeries, useStopTaskSeries } from "./task-series";
import {
  useAutoRollover, useCreateTask, useDeleteTask, useRolloverTasks, useSaveHighlight, useSetHighlight, useTasks,
  useUpdateTask, useUpdateTaskWithReschedule,
} from "./tasks";
import { WriteRefusedError } from "./write";

const h = useServiceHarness();

const render = <T,>(hook: () => T) => renderHook(hook, { wrapper: h.wrapper });
const cached = () => h.client.getQueryData<Task[]>(["tasks"]);
const cachedTask = (id: string) => cached()?.find((t) => t.id === id);
const delay = (method: string, path: string, delayMs = 300, extra: Record<string, unknown> = {}) =>
  h.control("fault", { method, path, delayMs, ...extra });

async function loadTasks(tasks?: ReturnType<typeof seedTask>[]) {
  if (tasks) await h.control("seed", { tasks });
  const list = render(() => useTasks());
  await waitFor(() => expect(list.result.current.isSuccess).toBe(true));
  return list;
}

const seedEvent = (id: string, taskId: string | null, start: Date, end: Date, fields: Record<string, unknown> = {}) => ({
  id, userId: "user-demo", title: id, description: null, startTime: start.toISOString(), endTime: end.toISOString(),
  isAllDay: false, taskId, externalId: null, externalRecurringId: null, source: "quorvel", color: null,
  isTimeTracking: false, isCompleted: false, ...fields,
});

describe("useCreateTask", () => {
  it("shows the row at once, then the service's row in its place and 'Task created'", async () => {
    await loadTasks([]);
    await delay("POST", "/api/tasks$");
    const { result } = render(() => useCreateTask());
    act(() => result.current.mutate({ title: "Buy milk", scheduledDate: "2024-03-10" }));

    await waitFor(() => expect(cached()).toHaveLength(1));
    const [temporary] = cached()!;
    expect(temporary).toMatchObject({ title: "Buy milk", description: "", status: "backlog", scheduledDate: "2024-03-10" });
    expect(temporary.id).toMatch(/^temp-\d+$/);
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "loading", title: "Creating task...", description: null }]));

    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    const [created] = cached()!;
    expect(created.id).not.toMatch(/^temp-/);
    expect(created).toMatchObject({ title: "Buy milk", status: "planned", trackedSeconds: 0 });
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "success", title: "Task created", description: null }]));
    expect(await h.bodies("/api/tasks", "POST")).toEqual([{ title: "Buy milk", scheduledDate: "2024-03-10" }]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks"] } }]);
  });

  it("with a 500 takes the row away, shows 'Failed to create task' and then calls the screen's callback", async () => {
    await loadTasks([seedTask({ id: "kept" })]);
    await delay("POST", "/api/tasks$", 200, { status: 500, body: { error: "boom" } });
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const errorToast = vi.spyOn(toast, "error");
    const onError = vi.fn();
    const { result } = render(() => useCreateTask());
    act(() => result.current.mutate({ title: "Doomed" }, { onError }));
    await waitFor(() => expect(cached()).toHaveLength(2));

    await waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect(errorToast.mock.invocationCallOrder[0]).toBeLessThan(onError.mock.invocationCallOrder[0]);
    expect(cached()!.map((t) => t.id)).toEqual(["kept"]);
    expect(shownToasts()).toEqual([{ type: "error", title: "Failed to create task", description: null }]);
    expect(consoleError).toHaveBeenCalledWith("Failed to create task:", expect.objectContaining({ status: 500 }));
    expect(h.emitted).toEqual([]);
    consoleError.mockRestore();
  });

  it("sends and shows its toasts without touching a task list that was never loaded", async () => {
    const { result } = render(() => useCreateTask());
    await act(() => result.current.mutateAsync({ title: "Unseen" }));
    expect(cached()).toBeUndefined();
    await waitFor(() => expect(toastTitles()).toEqual(["Task created"]));
  });
});

describe("useUpdateTask", () => {
  const doneAt = "2024-03-09T10:00:00.000Z";

  it.each<[string, Partial<Task>, Record<string, unknown>, Partial<Task>]>([
    ["completing an open task sets completedAt now", {}, { status: "done" }, { status: "done", completedAt: "now" }],
    ["completing again keeps completedAt", { status: "done", completedAt: doneAt }, { status: "done" }, { completedAt: doneAt }],
    ["the empty status re-opens and clears it", { status: "done", completedAt: doneAt, scheduledDate: doneAt }, { status: "" },
      { status: "planned", completedAt: null }],
    ["an update without status leaves it", { status: "done", completedAt: doneAt }, { title: "Renamed" },
      { title: "Renamed", status: "done", completedAt: doneAt }],
  ])("%s, in the cache at once and on the service", async (_name, fields, change, expected) => {
    await loadTasks([seedTask({ id: "t", ...fields })]);
    await delay("PATCH", "/api/tasks$");
    const { result } = render(() => useUpdateTask());
    const before = Date.now();
    act(() => result.current.mutate({ id: "t", ...change }));

    const check = (task: Task | undefined) => {
      const { completedAt, ...rest } = expected;
      expect(task).toMatchObject(rest);
      if (completedAt === "now") expect(Date.parse(task!.completedAt!)).toBeGreaterThanOrEqual(before - 1000);
      else if (completedAt !== undefined) expect(task!.completedAt).toBe(completedAt);
    };
    await waitFor(() => expect(toastTitles()).toEqual(["Updating task..."]));
    check(cachedTask("t"));
    await waitFor(() => expect(toastTitles()).toEqual(["Task updated"]));
    check((await h.data()).tasks.find((t) => t.id === "t"));
    expect(await h.bodies("/api/tasks", "PATCH")).toEqual([{ id: "t", ...change }]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks", "calendar-events"] } }]);
  });

  it("warns when the task was saved but its Notion write-back failed", async () => {
    const { sourceConfigs } = await h.data();
    await h.control("seed", { sourceConfigs: sourceConfigs.map((c) => ({ ...(c as object), syncBackError: "Notion is down" })) });
    const { result } = render(() => useUpdateTask());
    await act(() => result.current.mutateAsync({ id: "task-13", status: "done" }));
    await waitFor(() =>
      expect(shownToasts()).toEqual([{ type: "warning", title: "Task updated, but Notion sync failed", description: "Notion is down" }]));
  });

  it("with two writes in flight, the first failing does not wipe the second", async () => {
    await loadTasks([seedTask({ id: "a", title: "A" }), seedTask({ id: "b", title: "B" })]);
    // The first PATCH fails late; the second goes through at once.
    await delay("PATCH", "/api/tasks$", 400, { status: 500, body: "boom" });
    vi.spyOn(console, "error").mockImplementation(() => {});
    const first = render(() => useUpdateTask());
    const second = render(() => useUpdateTask());
    act(() => first.result.current.mutate({ id: "a", title: "A renamed" }));
    await waitFor(() => expect(cachedTask("a")?.title).toBe("A renamed"));
    act(() => second.result.current.mutate({ id: "b", title: "B renamed" }));

    await waitFor(() => expect(first.result.current.isError && second.result.current.isSuccess).toBe(true));
    await waitFor(() => expect(cached()!.map((t) => t.title)).toEqual(["A", "B renamed"]));
    vi.mocked(console.error).mockRestore();
  });

  it("refuses a row the service has not created yet: nothing is sent and the screen hears why", async () => {
    await loadTasks([]);
    await delay("POST", "/api/tasks$", 500);
    const create = render(() => useCreateTask());
    const update = render(() => useUpdateTask());
    act(() => create.result.current.mutate({ title: "Pending" }));
    await waitFor(() => expect(cached()).toHaveLength(1));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const onError = vi.fn();
    act(() => update.result.current.mutate({ id: cached()![0].id, status: "done" }, { onError }));

    await waitFor(() => expect(onError).toHaveBeenCalledTimes(1));
    expect(onError.mock.calls[0][0]).toBeInstanceOf(WriteRefusedError);
    expect(cached()![0].status).toBe("backlog");
    await waitFor(() => expect(create.result.current.isSuccess).toBe(true));
    expect((await h.requests("/api/tasks")).filter((r) => r.method === "PATCH")).toEqual([]);
    expect(toastTitles()).toEqual(["Task created"]);
    warn.mockRestore();
  });
});

describe("useUpdateTaskWithReschedule", () => {
  // The user's today (Paris until the settings say otherwise), on any machine.
  const today = todayKeyInZone("Europe/Paris");
  const tomorrow = addDaysToKey(today, 1);
  const atToday = (hours: number) => new Date(dayStartInstant(today, "Europe/Paris")!.getTime() + hours * 3_600_000);

  async function setup() {
    await h.control("seed", {
      tasks: [seedTask({ id: "t", title: "Write the report", scheduledDate: atToday(9).toISOString() })],
      calendarEvents: [
        seedEvent("own-today", "t", atToday(10), atToday(11)),
        seedEvent("imported-today", "t", atToday(12), atToday(13), { source: "google", externalId: "g" }),
      ],
    });
    await loadTasks();
    return render(() => useUpdateTaskWithReschedule(useDialogQuestions()));
  }

  it.each<[string, string, Record<string, unknown> | null]>([
    ["deleting the events sends their ids", "Supprimer les events", { id: "t", scheduledDate: tomorrow, deleteEventIds: ["own-today"] }],
    ["keeping them sends the move alone", "Garder les events", { id: "t", scheduledDate: tomorrow }],
    ["cancelling sends nothing", "Escape", null],
  ])("asks before a move off today leaves its own events behind: %s", async (_name, answer, sent) => {
    const user = userEvent.setup();
    const { result } = await setup();
    const onSuccess = vi.fn();
    act(() => result.current.mutate({ id: "t", scheduledDate: tomorrow }, { onSuccess }));
    const dialog = await screen.findByRole("dialog", { name: "Events planifies aujourd'hui" });
    expect(dialog).toHaveTextContent('"Write the report"');
    expect(screen.getAllByTestId("reschedule-event")).toHaveLength(1);
    if (answer === "Escape") await user.keyboard("{Escape}");
    else await user.click(screen.getByRole("button", { name: answer }));

    if (sent) await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
    else await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    expect(await h.bodies("/api/tasks", "PATCH")).toEqual(sent ? [sent] : []);
    if (!sent) expect(onSuccess).not.toHaveBeenCalled();
  });

  it("moves at once without a question when nothing is left behind", async () => {
    const { result } = await setup();
    const yesterday = addDaysToKey(today, -1);
    for (const body of [{ id: "t", title: "Renamed" }, { id: "t", scheduledDate: yesterday }, { id: "t", scheduledDate: null }]) {
      await act(() => result.current.mutateAsync(body));
    }
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(await h.bodies("/api/tasks", "PATCH")).toHaveLength(3);
  });
});

describe("useDeleteTask", () => {
  it("asks a plain confirmation for a task without events and deletes it by its encoded id", async () => {
    const user = userEvent.setup();
    await loadTasks([seedTask({ id: "task 1/a", title: "Call the bank" })]);
    const { result } = render(() => useDeleteTask(useDialogQuestions()));
    act(() => result.current.mutate("task 1/a"));
    const dialog = await screen.findByRole("dialog", { name: "Supprimer la tâche ?" });
    expect(dialog).toHaveTextContent("Call the bank");
    expect(screen.getByRole("button", { name: "Annuler" })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Supprimer" }));

    await waitFor(() => expect(toastTitles()).toEqual(["Task deleted"]));
    expect((await h.requests("/api/tasks")).filter((r) => r.method === "DELETE").map((r) => r.query)).toEqual(["?id=task%201%2Fa"]);
    expect(cached()).toEqual([]);
  });

  it("asks about the task's events, listed by start, and deletes them along only when chosen", async () => {
    const user = userEvent.setup();
    const events = [
      seedEvent("timed", "t", new Date(2024, 2, 4, 9), new Date(2024, 2, 4, 10)),
      seedEvent("all-day", "t", new Date(2024, 2, 3), new Date(2024, 2, 4), { isAllDay: true }),
    ];
    const cases: [string, string | null][] = [
      ["Supprimer la tâche et les 2 événements", "&deleteEvents=true"],
      ["Supprimer la tâche seulement", ""],
      ["Annuler", null],
    ];
    for (const [option, suffix] of cases) {
      await h.control("reset");
      await h.control("seed", { tasks: [seedTask({ id: "t", title: "Offsite" })], calendarEvents: events });
      await fetch(`${h.service.url}/__test/requests`, { method: "DELETE" });
      await h.client.resetQueries();
      await loadTasks();
      const { result, unmount } = render(() => useDeleteTask(useDialogQuestions()));
      const onSuccess = vi.fn();
      act(() => result.current.mutate("t", { onSuccess }));
      const dialog = await screen.findByRole("dialog", { name: "Supprimer la tâche ?" });
      expect(dialog).toHaveTextContent(
        "« Offsite » est liée à les 2 événements dans l'agenda (03/03, 04/03 09:00 - 10:00).");
      expect(screen.getByRole("button", { name: /Supprimer la tâche et les 2 événements/ }))
        .toHaveTextContent("Retirés aussi de Google Agenda s'ils y sont synchronisés");
      await user.click(screen.getByRole("button", { name: new RegExp(`^${option}`) }));

      const deletes = async () => (await h.requests("/api/tasks")).filter((r) => r.method === "DELETE").map((r) => r.query);
      if (suffix === null) {
        await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
        expect(await deletes()).toEqual([]);
        expect(onSuccess).not.toHaveBeenCalled();
      } else {
        await waitFor(() => expect(onSuccess).toHaveBeenCalledTimes(1));
        expect(onSuccess.mock.calls[0][1]).toEqual({ id: "t", deleteEvents: suffix !== "" });
        expect(await deletes()).toEqual([`?id=t${suffix}`]);
      }
      unmount();
    }
  });

  it("still asks for a task that is not in the cache, with an empty title", async () => {
    const user = userEvent.setup();
    const { result } = render(() => useDeleteTask(useDialogQuestions()));
    act(() => result.current.mutate("task-6"));
    await screen.findByRole("dialog", { name: "Supprimer la tâche ?" });
    await user.click(screen.getByRole("button", { name: "Supprimer" }));
    await waitFor(() => expect(toastTitles()).toEqual(["Task deleted"]));
    expect((await h.data()).tasks.some((t) => t.id === "task-6")).toBe(false);
  });
});

describe("highlights", () => {
  // The user's day (Paris until the settings say otherwise), sent as its start in UTC.
  const day = new Date(2024, 2, 10);
  const dayStart = "2024-03-09T23:00:00.000Z";

  it("useSaveHighlight creates the day's highlight, then renames it", async () => {
    await loadTasks([seedTask({ id: "other-day", type: "highlight", scheduledDate: "2024-03-09T12:00:00+01:00" })]);
    await delay("POST", "/api/tasks$", 200);
    const { result } = render(() => useSaveHighlight(day));
    act(() => result.current.mutate("Ship the release"));
    await waitFor(() => expect(cached()).toHaveLength(2));
    expect(cached()![1]).toMatchObject({ title: "Ship the release", type: "highlight", status: "planned", scheduledDate: dayStart });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    const created = cached()!.find((t) => t.title === "Ship the release")!;
    expect(created.id).not.toMatch(/^temp-/);

    await act(() => result.current.mutateAsync("Ship the release today"));
    expect(await h.bodies("/api/tasks", "POST")).toEqual([
      { title: "Ship the release", type: "highlight", scheduledDate: dayStart, status: "planned" }]);
    expect(await h.bodies("/api/tasks", "PATCH")).toEqual([{ id: created.id, title: "Ship the release today" }]);
    await waitFor(() => expect(toastTitles()).toEqual(["Highlight saved", "Highlight saved"]));
  });

  it("useSetHighlight makes the task the day's highlight and the former one a normal task", async () => {
    await loadTasks([
      seedTask({ id: "former", type: "highlight", scheduledDate: "2024-03-10T08:00:00+01:00" }),
      seedTask({ id: "chosen" }),
      seedTask({ id: "next-day", type: "highlight", scheduledDate: "2024-03-11T00:30:00+01:00" }),
    ]);
    await delay("PATCH", "/api/tasks$");
    const { result } = render(() => useSetHighlight(day));
    act(() => result.current.mutate("chosen"));
    await waitFor(() => expect(cachedTask("chosen")?.type).toBe("highlight"));
    expect(cached()!.map((t) => [t.id, t.type])).toEqual([["former", "normal"], ["chosen", "highlight"], ["next-day", "highlight"]]);
    expect(cachedTask("chosen")!.scheduledDate).toBe(dayStart);
    await waitFor(() => expect(toastTitles()).toEqual(["Task set as highlight"]));
    expect(await h.bodies("/api/tasks", "PATCH")).toEqual([{ id: "chosen", type: "highlight", scheduledDate: dayStart }]);
  });
});

describe("roll-overs", () => {
  it("useRolloverTasks moves the tasks to the start of the user's tomorrow at once, one more roll-over each", async () => {
    await loadTasks([seedTask({ id: "a", rollupCount: 1 }), seedTask({ id: "b" }), seedTask({ id: "c" })]);
    await delay("POST", "/api/tasks/rollover");
    const { result } = render(() => useRolloverTasks());
    act(() => result.current.mutate({ taskIds: ["a", "b"] }));
    await waitFor(() => expect(cachedTask("a")?.rollupCount).toBe(2));
    const tomorrow = dayStartInstant(addDaysToKey(todayKeyInZone("Europe/Paris"), 1), "Europe/Paris")!;
    expect(cachedTask("a")!.scheduledDate).toBe(tomorrow.toISOString());
    expect([cachedTask("b")!.rollupCount, cachedTask("c")!.scheduledDate]).toEqual([1, null]);
    await waitFor(() => expect(toastTitles()).toEqual(["Tasks rolled over to tomorrow"]));
    expect(await h.bodies("/api/tasks/rollover")).toEqual([{ taskIds: ["a", "b"] }]);
  });

  it("useAutoRollover asks once per mount when enabled, and tells how many tasks came to today", async () => {
    const yesterday = addDays(new Date(), -1).toISOString();
    await h.control("seed", { tasks: [seedTask({ id: "late", scheduledDate: yesterday }), seedTask({ id: "late-too", scheduledDate: yesterday })] });
    const { rerender } = renderHook(({ enabled }) => useAutoRollover({ enabled }), { wrapper: h.wrapper, initialProps: { enabled: false } });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await h.requests("/api/tasks/auto-rollover")).toEqual([]);

    rerender({ enabled: true });
    await waitFor(() => expect(toastTitles()).toEqual(["2 tâches reportées à aujourd'hui"]));
    rerender({ enabled: true });
    rerender({ enabled: false });
    rerender({ enabled: true });
    expect(await h.bodies("/api/tasks/auto-rollover")).toEqual([{}]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks"] } }]);
  });

  it.each<[string, unknown, string[], boolean]>([
    ["one task: the singular words", { count: 1, materializedCount: 0 }, ["1 tâche reportée à aujourd'hui"], true],
    ["only series occurrences: refreshed without a toast", { count: 0, materializedCount: 2 }, [], true],
    ["nothing: silent and nothing refreshed", { count: 0 }, [], false],
  ])("useAutoRollover, %s", async (_name, answer, toasts, refreshed) => {
    await loadTasks();
    await h.control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 200, body: answer });
    const { result } = render(() => useAutoRollover());
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(toastTitles()).toEqual(toasts);
    expect(h.emitted.length > 0).toBe(refreshed);
    await waitFor(async () => expect((await h.requests("/api/tasks")).length).toBe(refreshed ? 2 : 1));
  });

  it("useAutoRollover writes a failure to the console only", async () => {
    await h.control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 503, body: "down" });
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { result } = render(() => useAutoRollover());
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(consoleError).toHaveBeenCalledWith("Auto-rollover failed:", expect.objectContaining({ status: 503 }));
    expect(toastTitles()).toEqual([]);
    consoleError.mockRestore();
  });
});

describe("the task list beside the automatic roll-over", () => {
  const yesterday = () => addDays(startOfDay(new Date()), -1).toISOString();

  // The list's reader is set up first, as the focus provider around the frame is.
  function rolloverThenList() {
    return renderHook(
      () => {
        const list = useTasks();
        useAutoRollover();
        return list;
      },
      { wrapper: h.wrapper },
    );
  }

  it("is read once, after the roll-over answered, and shows the task it moved", async () => {
    const seeded = yesterday();
    await h.control("seed", { tasks: [seedTask({ id: "late", scheduledDate: seeded })] });
    await delay("POST", "/api/tasks/auto-rollover", 200);
    const { result } = rolloverThenList();
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    await waitFor(() => expect(toastTitles()).toEqual(["1 tâche reportée à aujourd'hui"]));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(await h.requests("/api/tasks")).toHaveLength(1);
    expect(cachedTask("late")!.scheduledDate).not.toBe(seeded);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks"] } }]);
  });

  it("is still read when the roll-over fails", async () => {
    await h.control("fault", { method: "POST", path: "/api/tasks/auto-rollover", status: 503, body: "down" });
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { result } = rolloverThenList();
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(await h.requests("/api/tasks")).toHaveLength(1);
    consoleError.mockRestore();
  });

  it("two readers asking at once share one request", async () => {
    await delay("GET", "/api/tasks$", 200);
    const { result } = render(() => [useTasks(), useTasks()] as const);
    await waitFor(() => expect(result.current.every((list) => list.isSuccess)).toBe(true));
    expect(await h.requests("/api/tasks")).toHaveLength(1);
  });
});

describe("task series", () => {
  // The seeded weekly review has occurrences 6 days ago (event-8), tomorrow (event-5) and in 8 days (event-7).
  it.each<[string, "following" | "all", string, string]>([
    ["from the occurrence on", "following", "Série créée · 2 occurrences", "Les prochaines occurrences créeront la tâche automatiquement"],
    ["of every occurrence", "all", "Série créée · 3 occurrences",
      "Occurrences passées incluses ; les prochaines créeront la tâche automatiquement"],
  ])("useCreateTaskSeries makes one %s", async (_name, scope, title, description) => {
    const { result } = render(() => useCreateTaskSeries());
    await act(() => result.current.mutateAsync({ eventId: "event-5", scope }));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "success", title, description }]));
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["tasks", "calendar-events"] } }]);
  });

  it("useStopTaskSeries tells what went and what stayed; a failure says it in French", async () => {
    const create = render(() => useCreateTaskSeries());
    await act(() => create.result.current.mutateAsync({ eventId: "event-5", scope: "all" }));
    const seriesId = (await h.data()).tasks.find((t) => t.seriesId)!.seriesId!;
    const stop = render(() => useStopTaskSeries());
    await act(() => stop.result.current.mutateAsync(seriesId));
    await waitFor(() => expect(shownToasts().at(-1)).toEqual(
      { type: "success", title: "Répétition arrêtée · 2 tâches à venir supprimées", description: "1 tâche conservée" }));

    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await act(() => stop.result.current.mutateAsync(seriesId).catch(() => {}));
    await waitFor(() => expect(toastTitles().at(-1)).toBe("Impossible d'arrêter la répétition"));
    expect(consoleError).toHaveBeenCalledWith("Failed to stop task series:", expect.objectContaining({ status: 404 }));
    expect((await h.requests("/api/task-series")).at(-1)!.query).toBe(`?id=${encodeURIComponent(seriesId)}`);
    consoleError.mockRestore();
  });
});
