import { describe, expect, it } from "vitest";
import type { IntegrationConnection, Task } from "@/lib/types";
import { buildTaskUpdate, eventTaskDuration, findTaskConnection, loadTaskForm, scheduledDay } from "./task-form";

// Run under TZ=UTC and TZ=America/Los_Angeles: the days below must not move with the machine's zone.

const task = (fields: Partial<Task> = {}): Task => ({
  id: "t1", title: "Write report", description: "<p>Draft</p>", status: "planned", type: "normal",
  scheduledDate: null, deadlineType: "next_week", deadlineSetAt: null, duration: 45, tag: null,
  createdAt: "2026-03-01T09:00:00Z", updatedAt: "2026-03-01T09:00:00Z", completedAt: null, calendarEvents: [],
  seriesId: null, externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null,
  externalSyncError: null, ...fields,
});

describe("scheduledDay", () => {
  it.each([
    ["a zone day start", "2026-03-04T00:00:00+01:00", "Europe/Paris", "2026-03-04"],
    ["a UTC instant late in the zone's day", "2026-03-04T22:30:00Z", "Europe/Paris", "2026-03-04"],
    ["a UTC instant past the zone's midnight", "2026-03-04T23:30:00Z", "Europe/Paris", "2026-03-05"],
    ["a bare day", "2026-03-04", "America/New_York", "2026-03-04"],
    ["the same instant west of UTC", "2026-03-04T00:00:00+01:00", "America/Los_Angeles", "2026-03-03"],
  ])("%s", (_name, value, zone, day) => {
    const date = scheduledDay(value, zone)!;
    expect([date.getFullYear(), date.getMonth() + 1, date.getDate()].join("-")).toBe(
      day.split("-").map(Number).join("-"),
    );
  });

  it("is nothing for no date or an unreadable one", () => {
    expect(scheduledDay(null, "Europe/Paris")).toBeUndefined();
    expect(scheduledDay("soon", "Europe/Paris")).toBeUndefined();
  });
});

describe("loadTaskForm and buildTaskUpdate", () => {
  it("a dated task is saved back on the same day with no horizon, whatever the machine's zone", () => {
    const form = loadTaskForm(task({ scheduledDate: "2026-03-04T00:00:00+01:00", deadlineType: null }), "Europe/Paris");
    expect(form.dateMode).toBe(true);
    expect(form.horizon).toBe("next_3_days");
    expect(buildTaskUpdate(form, task())).toMatchObject({ scheduledDate: "2026-03-04", deadlineType: null });
  });

  it("a horizon task sends its horizon and no date; the defaults fill what the task lacks", () => {
    const form = loadTaskForm(task({ deadlineType: null, duration: null, description: null }), "Europe/Paris");
    expect(form).toMatchObject({ dateMode: false, horizon: "next_3_days", duration: "30", description: "" });
    expect(buildTaskUpdate(form, task())).toEqual({
      id: "t1", title: "Write report", description: null, deadlineType: "next_3_days", scheduledDate: null,
      duration: 30, status: "planned", tagId: null,
    });
  });

  it('"Set date" without a pick sends neither a date nor a horizon', () => {
    const form = { ...loadTaskForm(task(), "Europe/Paris"), dateMode: true, date: undefined };
    expect(buildTaskUpdate(form, task())).toMatchObject({ scheduledDate: null, deadlineType: null });
  });

  it("keeps a stored 20 minutes, sends null for a cleared duration, trims title and description", () => {
    const form = loadTaskForm(task({ duration: 20 }), "Europe/Paris");
    expect(form.duration).toBe("20");
    expect(buildTaskUpdate({ ...form, title: "  Report  ", description: "  <p>x</p>\n" }, task())).toMatchObject({
      title: "Report", description: "<p>x</p>", duration: 20,
    });
    expect(buildTaskUpdate({ ...form, duration: "" }, task())?.duration).toBeNull();
  });

  it("sends done while ticked, else the task's own status; nothing at all for an empty title", () => {
    const form = loadTaskForm(task({ status: "backlog" }), "Europe/Paris");
    expect(buildTaskUpdate({ ...form, done: true }, task({ status: "backlog" }))?.status).toBe("done");
    expect(buildTaskUpdate(form, task({ status: "backlog" }))?.status).toBe("backlog");
    expect(buildTaskUpdate({ ...form, title: "   " }, task())).toBeNull();
  });
});

describe("eventTaskDuration", () => {
  it.each([
    ["a two-day all-day event", { isAllDay: true, startTime: "2026-03-03T00:00:00Z", endTime: "2026-03-05T00:00:00Z" }, 30],
    ["a 45-minute event", { isAllDay: false, startTime: "2026-03-03T09:00:00Z", endTime: "2026-03-03T09:45:30Z" }, 45],
    ["an event that ends as it starts", { startTime: "2026-03-03T09:00:00Z", endTime: "2026-03-03T09:00:00Z" }, 1],
  ])("%s", (_name, event, minutes) => {
    expect(eventTaskDuration(event)).toBe(minutes);
  });
});

describe("findTaskConnection", () => {
  const connection = (id: string, siteUrl: string | undefined, fields: Partial<IntegrationConnection> = {}): IntegrationConnection => ({
    id, provider: "jira", displayName: id, isActive: true, needsReauth: false, metadata: siteUrl ? { siteUrl } : {}, ...fields,
  });
  const connections = [
    connection("evil", "https://acme.atlassian.net.evil.io"),
    connection("other", "https://other.atlassian.net"),
    connection("acme", "https://acme.atlassian.net/"),
    connection("notion", undefined, { provider: "notion" }),
    connection("off", "https://acme.atlassian.net", { isActive: false }),
  ];

  it("matches the task's site by origin, never by the start of the address", () => {
    expect(findTaskConnection(connections, "jira", "https://acme.atlassian.net/browse/AC-1")?.id).toBe("acme");
    expect(findTaskConnection(connections.slice(0, 2), "jira", "https://acme.atlassian.net/browse/AC-1")?.id).toBe("evil");
    expect(findTaskConnection([connection("acme", "https://acme.atlassian.net")], "jira", "https://acme.atlassian.net.evil.io/browse/AC-1")?.id).toBe("acme");
    expect(findTaskConnection(connections.slice(1), "jira", "https://acme.atlassian.net.evil.io/x")?.id).toBe("other");
  });

  it("falls back to the provider's first active connection, or none", () => {
    expect(findTaskConnection(connections, "jira", null)?.id).toBe("evil");
    expect(findTaskConnection(connections, "notion", "https://www.notion.so/p")?.id).toBe("notion");
    expect(findTaskConnection([connections[4]], "jira", "https://acme.atlassian.net/x")).toBeNull();
    expect(findTaskConnection(undefined, "jira", null)).toBeNull();
  });
});
