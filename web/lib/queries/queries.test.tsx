import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "@/lib/api/client";
import { useCalendarEvents } from "./calendar-events";
import { useDailyRitual } from "./daily-ritual";
import { useActiveFocusSession } from "./focus-sessions";
import { seedTask, useServiceHarness } from "@/test-support/service-harness";
import { useTags } from "./tags";
import { useHighlightTask, useTasks } from "./tasks";
import { useUserSettings } from "./user-settings";

// The session is a value here: how a window reaches each status is the session's own
// concern and tested there; what matters below is what the settings read does with it.
const session = vi.hoisted(() => ({ status: "loading" as "loading" | "authenticated" | "unauthenticated" }));
vi.mock("@/lib/auth/tauri-session", () => ({ useTauriSession: () => ({ status: session.status, session: null }) }));

const h = useServiceHarness();
const { control, requests, wrapper } = h;

describe("useTasks and useTags", () => {
  it("read the lists under their keys with the bearer token", async () => {
    const tasks = renderHook(() => useTasks(), { wrapper });
    const tags = renderHook(() => useTags(), { wrapper });
    await waitFor(() => expect(tasks.result.current.isSuccess && tags.result.current.isSuccess).toBe(true));

    expect(tasks.result.current.data?.map((t) => t.id)).toContain("task-1");
    expect(tags.result.current.data?.map((t) => [t.name, t.children?.map((c) => c.name)])).toContainEqual(
      ["Work", ["Meetings", "Deep work"]]);
    expect(h.client.getQueryData(["tasks"])).toBe(tasks.result.current.data);
    expect(h.client.getQueryData(["tags"])).toBe(tags.result.current.data);
    const [read] = await requests("/api/tasks");
    expect(read).toMatchObject({ method: "GET", query: "" });
    expect(read.headers.authorization).toBe(`Bearer ${h.token}`);
  });

  it("show the error state of a failed read", async () => {
    await control("fault", { method: "GET", path: "/api/tags", status: 500, body: "boom" });
    const { result } = renderHook(() => useTags(), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.error).toBeInstanceOf(ApiError);
    expect(result.current.error).toMatchObject({ status: 500, message: "Failed to fetch /api/tags: boom" });
  });
});

describe("useHighlightTask", () => {
  // 23:30 in Paris (the zone until the settings say otherwise) is already the next day in UTC
  // and on machines east of Paris: only the user's calendar picks the right one.
  const onThe14th = "2024-01-14T23:30:00+01:00";
  const onThe15th = "2024-01-15T23:30:00+01:00";

  it("finds the first highlight scheduled on the user's day", async () => {
    await control("seed", {
      tasks: [
        seedTask({ id: "unscheduled-highlight", type: "highlight", scheduledDate: null }),
        seedTask({ id: "highlight-of-the-14th", type: "highlight", scheduledDate: onThe14th }),
        seedTask({ id: "normal-of-the-15th", scheduledDate: onThe15th }),
        seedTask({ id: "highlight-of-the-15th", type: "highlight", scheduledDate: onThe15th }),
        seedTask({ id: "second-highlight-of-the-15th", type: "highlight", scheduledDate: onThe15th }),
      ],
    });
    const { result, rerender } = renderHook(({ date }) => useHighlightTask(date), {
      wrapper, initialProps: { date: new Date(2024, 0, 15, 8) },
    });
    expect(result.current).toMatchObject({ data: null, isLoading: true });
    await waitFor(() => expect(result.current.data?.id).toBe("highlight-of-the-15th"));

    rerender({ date: new Date(2024, 0, 14, 0, 0) });
    expect(result.current.data?.id).toBe("highlight-of-the-14th");
    rerender({ date: new Date(2024, 0, 16, 12) });
    expect(result.current.data).toBeNull();
    expect(await requests("/api/tasks")).toHaveLength(1);
  });

  it("passes on the list's error", async () => {
    await control("fault", { method: "GET", path: "/api/tasks", status: 503, body: "down" });
    const { result } = renderHook(() => useHighlightTask(new Date()), { wrapper });
    await waitFor(() => expect(result.current.isError).toBe(true));
    expect(result.current.data).toBeNull();
    expect(result.current.error).toMatchObject({ status: 503 });
  });
});

describe("useDailyRitual", () => {
  it("asks for the date's machine-local day and caches null for a day without a ritual", async () => {
    const ritual = { date: "2024-01-15", highlightId: "task-1", timeline: ["task-1", "task-2"], notes: null, wrapupCompletedAt: null };
    await control("seed", { dailyRituals: [{ userId: "user-demo", ...ritual }] });

    // Late evening on the machine's clock: already the next day in UTC for Los Angeles.
    const planned = renderHook(() => useDailyRitual(new Date(2024, 0, 15, 23, 45)), { wrapper });
    const empty = renderHook(() => useDailyRitual(new Date(2024, 0, 16, 0, 15)), { wrapper });
    await waitFor(() => expect(planned.result.current.isSuccess && empty.result.current.isSuccess).toBe(true));

    expect(planned.result.current.data).toEqual(ritual);
    expect(empty.result.current.data).toBeNull();
    expect(h.client.getQueryData(["daily-rituals", "2024-01-15"])).toEqual(ritual);
    expect(h.client.getQueryState(["daily-rituals", "2024-01-16"])?.status).toBe("success");
    expect((await requests("/api/daily-ritual")).map((r) => r.query).sort()).toEqual(["?date=2024-01-15", "?date=2024-01-16"]);
  });
});

describe("useCalendarEvents", () => {
  it.each<[string, Record<string, string | null | undefined> | undefined, string]>([
    ["no params", undefined, ""],
    ["only null values", { startDate: null, endDate: null }, ""],
    ["a start day and a null end", { startDate: "2024-01-15", endDate: null }, "?startDate=2024-01-15"],
    ["a range of instants, URL-encoded", { startDate: "2024-01-15T08:00:00.000Z", endDate: "2024-01-15T20:59:59.999Z" },
      "?startDate=2024-01-15T08%3A00%3A00.000Z&endDate=2024-01-15T20%3A59%3A59.999Z"],
  ])("%s", async (_name, params, query) => {
    const { result } = renderHook(() => useCalendarEvents(params), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect((await requests("/api/calendar-events")).map((r) => r.query)).toEqual([query]);
    expect(h.client.getQueryData(["calendar-events", "list", params ?? {}])).toBe(result.current.data);
  });

  it("keeps one entry per parameter object and answers the range's events", async () => {
    await control("seed", {
      calendarEvents: [
        { id: "morning", userId: "user-demo", title: "Standup", description: null, startTime: "2024-01-15T09:00:00Z",
          endTime: "2024-01-15T09:15:00Z", isAllDay: false, taskId: "task-2", externalId: null, externalRecurringId: null,
          source: "quorvel", color: null, isTimeTracking: false, isCompleted: false },
        { id: "next-day", userId: "user-demo", title: "Dentist", description: null, startTime: "2024-01-16T09:00:00Z",
          endTime: "2024-01-16T10:00:00Z", isAllDay: false, taskId: null, externalId: "g-1", externalRecurringId: null,
          source: "google", color: "#f97316", isTimeTracking: false, isCompleted: false },
      ],
    });
    const first = { startDate: "2024-01-15T00:00:00.000Z", endDate: "2024-01-15T23:59:59.999Z" };
    const second = { startDate: "2024-01-16T00:00:00.000Z", endDate: "2024-01-16T23:59:59.999Z" };
    const a = renderHook(() => useCalendarEvents(first), { wrapper });
    const b = renderHook(() => useCalendarEvents(second), { wrapper });
    await waitFor(() => expect(a.result.current.isSuccess && b.result.current.isSuccess).toBe(true));

    expect(a.result.current.data?.map((e) => [e.id, e.task?.id])).toEqual([["morning", "task-2"]]);
    expect(b.result.current.data?.map((e) => [e.id, e.source])).toEqual([["next-day", "google"]]);
    expect(h.client.getQueryCache().findAll({ queryKey: ["calendar-events", "list"] })).toHaveLength(2);
  });
});

describe("useActiveFocusSession", () => {
  it("names the session it last saw on each later request", async () => {
    await control("seed", {
      focusSessions: [{ id: "focus 1/a", userId: "user-demo", taskId: "task-2", startedAt: "2024-01-15T09:00:00Z",
        calendarEventId: null, endedAt: null }],
    });
    const { result } = renderHook(() => useActiveFocusSession(), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data).toEqual({
      session: { id: "focus 1/a", taskId: "task-2", startedAt: "2024-01-15T09:00:00Z", calendarEventId: null },
      trackedSeconds: 600,
    });
    expect(h.client.getQueryData(["focus-sessions", "active"])).toBe(result.current.data);

    await control("seed", { focusSessions: [] });
    await act(() => result.current.refetch());
    await waitFor(() => expect(result.current.data).toEqual({ session: null, trackedSeconds: 0 }));
    await act(() => result.current.refetch());

    expect((await requests("/api/focus-sessions/active")).map((r) => r.query)).toEqual(
      ["", "?knownSessionId=focus%201%2Fa", ""]);
  });
});

describe("useUserSettings", () => {
  it("asks for nothing until the session is signed in", async () => {
    session.status = "loading";
    const { result, rerender } = renderHook(() => useUserSettings(), { wrapper });
    session.status = "unauthenticated";
    rerender();
    // A request in flight would have reached the service by now.
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(result.current).toMatchObject({ isPending: true, fetchStatus: "idle", data: undefined });
    expect(await requests("/api/user/settings")).toEqual([]);

    session.status = "authenticated";
    rerender();
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data).toMatchObject({ timezone: "Europe/Paris", hasCompletedOnboarding: true });
    expect(h.client.getQueryData(["user-settings"])).toBe(result.current.data);
    const [read] = await requests("/api/user/settings");
    expect(read.headers.authorization).toBe(`Bearer ${h.token}`);
  });
});
