// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { IntegrationConnection, Task } from "@/lib/types";
import {
  buildTaskUpdate, changedTaskFields, eventTaskDuration, findTaskConnection, loadTaskForm, rebaseTaskForm, scheduledDay,
} from "./task-form";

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
    expect(buildTaskUpdate(form, task(), "Europe/Paris")).toMatchObject({ scheduledDate: "2026-03-04T00:00:00+01:00", deadlineType: null });
    // Seen from Tokyo, the same instant is already the 4th there too: the day picked is sent as Tokyo's start of it.
    const tokyo = loadTaskForm(task({ scheduledDate: "2026-03-04T00:00:00+01:00", deadlineType: null }), "Asia/Tokyo");
    expect(buildTaskUpdate(tokyo, task(), "Asia/Tokyo")?.scheduledDate).toBe("2026-03-04T00:00:00+09:00");
  });

  it("a horizon task sends its horizon and no date; the defaults fill what the task lacks", () => {
    const form = loadTaskForm(task({ deadlineType: null, duration: null, description: null }), "Europe/Paris");
    expect(form).toMatchObject({ dateMode: false, horizon: "next_3_days", duration: "30", description: "" });
    expect(buildTaskUpdate(form, task(), "Europe/Paris")).toEqual({
      id: "t1", title: "Write report", description: null, deadlineType: "next_3_days", scheduledDate: null,
      duration: 30, status: "planned", tagId: null,
    });
  });

  it('"Set date" without a pick sends neither a date nor a horizon', () => {
    const form = { ...loadTaskForm(task(), "Europe/Paris"), dateMode: true, date: undefined };
    expect(buildTaskUpdate(form, task(), "Europe/Paris")).toMatchObject({ scheduledDate: null, deadlineType: null });
  });

  it("keeps a stored 20 minutes, sends null for a cleared duration, trims title and description", () => {
    const form = loadTaskForm(task({ duration: 20 }), "Europe/Paris");
    expect(form.duration).toBe("20");
    expect(buildTaskUpdate({ ...form, title: "  Report  ", description: "  <p>x</p>\n" }, task(), "Europe/Paris")).toMatchObject({
      title: "Report", description: "<p>x</p>", duration: 20,
    });
    expect(buildTaskUpdate({ ...form, duration: "" }, task(), "Europe/Paris")?.duration).toBeNull();
  });

  it.each(["", "  ", "<p></p>", "<p> </p><p><br></p>", "<p>&nbsp;</p>\n"])(
    "sends null for a description that holds no text: %j", (description) => {
      const form = loadTaskForm(task(), "Europe/Paris");
      expect(buildTaskUpdate({ ...form, description }, task(), "Europe/Paris")?.description).toBeNull();
    });

  it("sends done while ticked, else the task's own status; nothing at all for an empty title", () => {
    const form = loadTaskForm(task({ status: "backlog" }), "Europe/Paris");
    expect(buildTaskUpdate({ ...form, done: true }, task({ status: "backlog" }), "Europe/Paris")?.status).toBe("done");
    expect(buildTaskUpdate(form, task({ status: "backlog" }), "Europe/Paris")?.status).toBe("backlog");
    expect(buildTaskUpdate({ ...form, title: "   " }, task(), "Europe/Paris")).toBeNull();
  });
});

describe("changedTaskFields: what a save sends", () => {
  const loaded = loadTaskForm(task({ duration: 45, deadlineType: "next_week" }), "Europe/Paris");
  it.each([
    ["nothing changed: the id alone", {}, { id: "t1" }],
    ["a new title, trimmed", { title: "  Final report " }, { id: "t1", title: "Final report" }],
    ["a cleared description", { description: "  " }, { id: "t1", description: null }],
    ["another duration", { duration: "90" }, { id: "t1", duration: 90 }],
    ["another horizon", { horizon: "next_month" as const }, { id: "t1", deadlineType: "next_month" }],
    ["a picked day instead of the horizon", { dateMode: true, date: new Date(2026, 2, 20) },
      { id: "t1", deadlineType: null, scheduledDate: "2026-03-20T00:00:00+01:00" }],
    ["ticked in the form", { done: true }, { id: "t1", status: "done" }],
  ])("%s", (_name, edit, body) => {
    expect(changedTaskFields({ ...loaded, ...edit }, loaded, task(), "Europe/Paris")).toEqual(body);
  });

  it("a stale form never sends the fields it did not change, whatever the record holds now", () => {
    // Loaded with 45 minutes; another window has since set 60. Only the title goes.
    const stale = loadTaskForm(task({ duration: 45 }), "Europe/Paris");
    expect(changedTaskFields({ ...stale, title: "Renamed" }, stale, task({ duration: 60 }), "Europe/Paris")).toEqual({ id: "t1", title: "Renamed" });
  });

  it("nothing at all for an empty title", () => {
    expect(changedTaskFields({ ...loaded, title: " " }, loaded, task(), "Europe/Paris")).toBeNull();
  });
});

describe("rebaseTaskForm: a record refetched under an open dialog", () => {
  const zone = "Europe/Paris";
  const before = loadTaskForm(task({ duration: 30, deadlineType: "next_week" }), zone);

  it("takes the new values of the untouched fields and keeps the typed ones", () => {
    const fresh = loadTaskForm(task({ title: "Their title", duration: 60, description: "<p>Theirs</p>" }), zone);
    const typed = { ...before, title: "My title" };
    expect(rebaseTaskForm(typed, before, fresh)).toMatchObject({ title: "My title", duration: "60", description: "<p>Theirs</p>" });
  });

  it("moves the day, the date mode and the horizon together, and keeps them all when one was touched", () => {
    const dated = loadTaskForm(task({ scheduledDate: "2026-03-04T00:00:00+01:00", deadlineType: null }), zone, before.horizon);
    expect(rebaseTaskForm(before, before, dated)).toMatchObject({ dateMode: true, horizon: before.horizon });
    expect(rebaseTaskForm(before, before, dated).date?.getDate()).toBe(4);
    const picked = { ...before, horizon: "next_month" as const };
    expect(rebaseTaskForm(picked, before, dated)).toMatchObject({ dateMode: false, date: undefined, horizon: "next_month" });
  });

  it("compares a tag by id and a day by its time, not by the object", () => {
    const tag = { id: "g1", name: "Work", color: "#000" } as Task["tag"];
    const withTag = loadTaskForm(task({ tag, scheduledDate: "2026-03-04" }), zone);
    // Another window took the tag off and moved the task a day on.
    const theirs = loadTaskForm(task({ tag: null, scheduledDate: "2026-03-05" }), zone);
    // The form holds equal copies of what was loaded (a picker hands back new objects): untouched.
    const rebased = rebaseTaskForm({ ...withTag, tag: { ...tag! }, date: new Date(withTag.date!) }, withTag, theirs);
    expect(rebased.tag).toBeNull();
    expect(rebased.date?.getDate()).toBe(5);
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
