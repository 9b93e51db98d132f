import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import type { DailyRitual, UserSettings } from "@/lib/types";
import { useCalendarEvents, useCreateCalendarEvent, useDeleteCalendarEvent, useUpdateCalendarEvent } from "./calendar-events";
import { useDailyRitual, useSaveDailyRitual, useSaveWrapup } from "./daily-ritual";
import { shownToasts, toastTitles, useServiceHarness } from "@/test-support/service-harness";
import { useTasks } from "./tasks";
import { useOnboarding, useUpdateUserSettings, useUserSettings } from "./user-settings";

// How a window reaches each session status is the session's concern, tested there.
const session = vi.hoisted(() => ({ status: "authenticated" as "loading" | "authenticated" | "unauthenticated" }));
vi.mock("@/lib/auth/tauri-session", () => ({ useTauriSession: () => ({ status: session.status, session: null }) }));

const h = useServiceHarness();
const render = <T,>(hook: () => T) => renderHook(hook, { wrapper: h.wrapper });
const fail = (method: string, path: string, extra: Record<string, unknown> = {}) =>
  h.control("fault", { method, path, status: 500, body: "boom", ...extra });
const quietly = () => vi.spyOn(console, "error").mockImplementation(() => {});

describe("useSaveDailyRitual and useSaveWrapup", () => {
  it("post the payload with the date's machine-local day and read that day's ritual again", async () => {
    // Late evening on the machine's clock: already the next day in UTC west of Greenwich.
    const date = new Date(2024, 2, 10, 23, 30);
    const ritual = render(() => useDailyRitual(date));
    await waitFor(() => expect(ritual.result.current.data).toBeNull());
    const plan = render(() => useSaveDailyRitual(date));
    await act(() => plan.result.current.mutateAsync({ highlightId: "task-1", timeline: ["task-1", "task-2"] }));
    await waitFor(() => expect(ritual.result.current.data).toMatchObject({ date: "2024-03-10", timeline: ["task-1", "task-2"] }));

    const wrapup = render(() => useSaveWrapup(date));
    await act(() => wrapup.result.current.mutateAsync({ notes: "<p>Done</p>", wrapupCompletedAt: "2024-03-10T21:00:00.000Z" }));
    await waitFor(() => expect(ritual.result.current.data?.notes).toBe("<p>Done</p>"));
    expect(h.client.getQueryData<DailyRitual>(["daily-rituals", "2024-03-10"])?.highlightId).toBe("task-1");
    expect(await h.bodies("/api/daily-ritual", "POST")).toEqual([
      { highlightId: "task-1", timeline: ["task-1", "task-2"], date: "2024-03-10" },
      { notes: "<p>Done</p>", wrapupCompletedAt: "2024-03-10T21:00:00.000Z", date: "2024-03-10" },
    ]);
    expect(toastTitles()).toEqual([]);
    expect(h.emitted).toEqual([]);
  });

  it.each([
    ["planning", useSaveDailyRitual, "Failed to save daily ritual"],
    ["the wrap-up", useSaveWrapup, "Failed to save wrap-up"],
  ] as const)("show their own error for %s", async (_name, hook, text) => {
    await fail("POST", "/api/daily-ritual");
    const consoleError = quietly();
    const { result } = render(() => hook(new Date(2024, 2, 10)));
    await act(() => result.current.mutateAsync({ notes: null }).catch(() => {}));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "error", title: text, description: null }]));
    consoleError.mockRestore();
  });
});

describe("the calendar event writes", () => {
  it("toast, read the event lists and the tasks again, and send nothing to the other windows", async () => {
    // The lists are read in the render, as a screen reads them: the query only re-renders for what a render read.
    const lists = render(() => {
      const events = useCalendarEvents({ startDate: "2024-03-10", endDate: "2024-03-10" });
      const tasks = useTasks();
      return { ready: events.isSuccess && tasks.isSuccess, events: events.data, tasks: tasks.data };
    });
    await waitFor(() => expect(lists.result.current.ready).toBe(true));
    const create = render(() => useCreateCalendarEvent());
    const update = render(() => useUpdateCalendarEvent());
    const remove = render(() => useDeleteCalendarEvent());

    const event = await act(() => create.result.current.mutateAsync({
      title: "Focus block", startTime: "2024-03-10T09:00:00.000Z", endTime: "2024-03-10T10:00:00.000Z", taskId: "task-4",
    }));
    await waitFor(() => expect(lists.result.current.events?.map((e) => e.id)).toEqual([event.id]));
    await waitFor(() => expect(lists.result.current.tasks?.find((t) => t.id === "task-4")?.calendarEvents?.map((e) => e.id)).toContain(event.id));

    await act(() => update.result.current.mutateAsync({ id: event.id, startTime: "2024-03-10T11:00:00.000Z", endTime: "2024-03-10T12:00:00.000Z" }));
    await waitFor(() => expect(lists.result.current.events?.[0].startTime).toBe("2024-03-10T11:00:00.000Z"));
    await act(() => remove.result.current.mutateAsync(event.id));
    await waitFor(() => expect(lists.result.current.events).toEqual([]));

    expect(toastTitles()).toEqual(["Event created", "Event updated", "Event deleted"]);
    expect((await h.requests("/api/calendar-events")).filter((r) => r.method === "DELETE").map((r) => r.query))
      .toEqual([`?id=${encodeURIComponent(event.id)}`]);
    expect(h.emitted).toEqual([]);
  });

  it.each([
    ["POST", () => useCreateCalendarEvent(), { title: "x", startTime: "2024-03-10T09:00:00Z", endTime: "2024-03-10T10:00:00Z" }, "Failed to create event"],
    ["PATCH", () => useUpdateCalendarEvent(), { id: "event-1", title: "x" }, "Failed to update event"],
    ["DELETE", () => useDeleteCalendarEvent(), "event-1", "Failed to delete event"],
  ] as const)("a failed %s turns its loading toast into its error", async (method, hook, variables, text) => {
    await fail(method, "/api/calendar-events");
    const consoleError = quietly();
    const { result } = render(hook as () => ReturnType<typeof useDeleteCalendarEvent>);
    act(() => result.current.mutate(variables as never));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "error", title: text, description: null }]));
    consoleError.mockRestore();
  });
});

describe("useUpdateUserSettings", () => {
  it("shows the change at once, then 'Settings updated', and tells the other windows", async () => {
    const settings = render(() => useUserSettings());
    await waitFor(() => expect(settings.result.current.isSuccess).toBe(true));
    await h.control("fault", { method: "PATCH", path: "/api/user/settings", delayMs: 300 });
    const { result } = render(() => useUpdateUserSettings());
    act(() => result.current.mutate({ ritualMode: "evening" }));
    await waitFor(() => expect(settings.result.current.data).toMatchObject({ ritualMode: "evening", timezone: "Europe/Paris" }));
    expect(toastTitles()).toEqual([]);
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "success", title: "Settings updated", description: null }]));
    expect(await h.bodies("/api/user/settings", "PATCH")).toEqual([{ ritualMode: "evening" }]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["user-settings"] } }]);
  });

  it("keeps the calendar's day count without a toast: a layout choice, not a saved setting", async () => {
    const settings = render(() => useUserSettings());
    await waitFor(() => expect(settings.result.current.isSuccess).toBe(true));
    const { result } = render(() => useUpdateUserSettings());
    await act(() => result.current.mutateAsync({ calendarDaysVisible: 5 }));
    expect(h.client.getQueryData<UserSettings>(["user-settings"])).toMatchObject({ calendarDaysVisible: 5 });
    expect(await h.bodies("/api/user/settings", "PATCH")).toEqual([{ calendarDaysVisible: 5 }]);
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(toastTitles()).toEqual([]);
    expect(h.emitted).toEqual([{ event: "invalidate-queries", payload: { queryKeys: ["user-settings"] } }]);
  });

  it("puts the settings back when the write fails", async () => {
    const settings = render(() => useUserSettings());
    await waitFor(() => expect(settings.result.current.isSuccess).toBe(true));
    await h.control("fault", { method: "PATCH", path: "/api/user/settings", delayMs: 200, status: 500, body: "boom" });
    const consoleError = quietly();
    const { result } = render(() => useUpdateUserSettings());
    act(() => result.current.mutate({ ritualMode: "evening" }));
    await waitFor(() => expect(settings.result.current.data?.ritualMode).toBe("evening"));
    await waitFor(() => expect(settings.result.current.data?.ritualMode).toBe("separate"));
    await waitFor(() => expect(shownToasts()).toEqual([{ type: "error", title: "Failed to update settings", description: null }]));
    expect(h.emitted).toEqual([]);
    consoleError.mockRestore();
  });

  it("sends the change without an optimistic copy when the settings were never loaded", async () => {
    const { result } = render(() => useUpdateUserSettings());
    await act(() => result.current.mutateAsync({ themeMode: "dark" }));
    expect(h.client.getQueryData<UserSettings>(["user-settings"])).toBeUndefined();
    expect(((await h.data()) as unknown as { settings: Record<string, UserSettings> }).settings["user-demo"].themeMode).toBe("dark");
  });
});

describe("useOnboarding", () => {
  it("follows the session and the settings", async () => {
    await h.control("seed", { settings: { "user-demo": { hasCompletedOnboarding: false } } });
    session.status = "loading";
    const { result, rerender } = render(() => useOnboarding());
    expect(result.current).toMatchObject({ isLoading: true, isAuthenticated: false, isUnauthenticated: false, isCompleted: false });
    session.status = "unauthenticated";
    rerender();
    expect(result.current).toMatchObject({ isLoading: false, isUnauthenticated: true, isCompleted: false });
    session.status = "authenticated";
    rerender();
    expect(result.current).toMatchObject({ isLoading: true, isAuthenticated: true });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    expect(result.current).toMatchObject({ isCompleted: false, isError: false });

    act(() => result.current.completeOnboarding());
    await waitFor(() => expect(result.current.isCompleted).toBe(true));
    await waitFor(() => expect(toastTitles()).toEqual(["Settings updated"]));

    let reset: Promise<unknown> | undefined;
    act(() => {
      reset = result.current.resetOnboarding();
    });
    await act(() => reset!);
    expect(((await h.data()) as unknown as { settings: Record<string, UserSettings> }).settings["user-demo"].hasCompletedOnboarding).toBe(false);
    expect(await h.bodies("/api/user/settings", "PATCH")).toEqual([{ hasCompletedOnboarding: true }, { hasCompletedOnboarding: false }]);
  });

  it("reports a settings read that failed", async () => {
    session.status = "authenticated";
    await h.control("fault", { method: "GET", path: "/api/user/settings", status: 503, body: "down" });
    const { result } = render(() => useOnboarding());
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current).toMatchObject({ isLoading: false, isCompleted: false });
  });
});
