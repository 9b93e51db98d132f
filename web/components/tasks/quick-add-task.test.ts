import { describe, expect, it } from "vitest";

import type { Tag } from "@/lib/types";

import {
  buildNewTask,
  defaultContext,
  EMPTY_FORM,
  forService,
  readCreateTaskPayload,
  readTaskCreatedPayload,
  type QuickAddForm,
} from "./quick-add-task";

const tag = (id: string, extra: Partial<Tag> = {}): Tag => ({
  id, name: id, color: "#112233", isPersonal: false, isDefault: false, parentId: null, ...extra,
});

const PARIS = "Europe/Paris";

const form = (change: Partial<QuickAddForm>): QuickAddForm => ({ ...EMPTY_FORM, title: "  Write report ", ...change });

describe("the task quick add builds", () => {
  it("plain form: the horizon, or the picked day as its own yyyy-MM-dd in any zone", () => {
    expect(buildNewTask(form({ description: " <p>notes</p> ", tag: tag("work") }), false, PARIS)).toEqual({
      title: "Write report", description: "<p>notes</p>", deadlineType: "next_3_days", duration: 30, tagId: "work",
    });
    // 12 May at local midnight: the text is the day the user clicked, not the UTC day of that instant.
    const picked = new Date(2026, 4, 12);
    expect(buildNewTask(form({ dateMode: true, pickedDate: picked, duration: "90" }), false, PARIS)).toEqual({
      title: "Write report", scheduledDate: "2026-05-12", duration: 90, tagId: null,
    });
    // Date mode with no day picked sends neither a day nor a horizon.
    expect(buildNewTask(form({ dateMode: true }), false, PARIS)).toEqual({ title: "Write report", duration: 30, tagId: null });
  });

  it("counts an empty editor as no description", () => {
    for (const description of ["", "   ", "<p></p>", "<p> </p><p></p>"]) {
      expect(buildNewTask(form({ description }), false, PARIS)).not.toHaveProperty("description");
    }
  });

  it.each([
    // The user's today, whatever the machine's calendar says at that moment.
    ["Paris at 23:30", "2026-12-31T22:30:00Z", PARIS, "2026-12-31"],
    ["Paris at 00:30", "2026-12-31T23:30:00Z", PARIS, "2027-01-01"],
    ["Honolulu, a day behind UTC", "2027-01-01T05:00:00Z", "Pacific/Honolulu", "2026-12-31"],
    ["Kiritimati, a day ahead of UTC", "2026-12-31T12:00:00Z", "Pacific/Kiritimati", "2027-01-01"],
  ])("focus form: the user's today (%s), without description or horizon", (_name, now, zone, day) => {
    expect(buildNewTask(form({ description: "<p>x</p>", horizon: "next_week", tag: tag("t") }), true, zone, new Date(now))).toEqual({
      title: "Write report", scheduledDate: day, duration: 30, tagId: "t",
    });
  });

  it.each([
    ["Paris in winter", PARIS, "2026-12-17T00:00:00+01:00"],
    ["Kathmandu", "Asia/Kathmandu", "2026-12-17T00:00:00+05:45"],
    ["Honolulu", "Pacific/Honolulu", "2026-12-17T00:00:00-10:00"],
  ])("posts a day as its start in the user's zone (%s), and leaves anything else alone", (_name, zone, posted) => {
    const task = { title: "Call", duration: 30, tagId: null, scheduledDate: "2026-12-17" };
    expect(forService(task, zone)).toEqual({ ...task, scheduledDate: posted });
    expect(forService({ title: "Call", deadlineType: "next_week" }, zone)).toEqual({ title: "Call", deadlineType: "next_week" });
  });

  it("takes the first top-level default tag as the default context", () => {
    const channel = tag("channel", { isDefault: true, parentId: "home" });
    expect(defaultContext([channel, tag("home"), tag("work", { isDefault: true }), tag("x", { isDefault: true })])?.id).toBe("work");
    expect(defaultContext([tag("home")])).toBeNull();
    expect(defaultContext(undefined)).toBeNull();
  });
});

describe("the main window reads create-task", () => {
  const valid = { title: "Call", duration: 45, tagId: null, startFocus: false };

  it("keeps the day as the yyyy-MM-dd text and drops unknown fields", () => {
    expect(readCreateTaskPayload({ ...valid, title: " Call ", scheduledDate: "2026-05-12", startFocus: true, status: "done" })).toEqual({
      task: { title: "Call", duration: 45, tagId: null, scheduledDate: "2026-05-12" }, startFocus: true,
    });
    expect(readCreateTaskPayload({ title: "Call", duration: 30, description: "<p>d</p>", deadlineType: "no_date", tagId: "t" })).toEqual({
      task: { title: "Call", duration: 30, tagId: "t", description: "<p>d</p>", deadlineType: "no_date" }, startFocus: false,
    });
  });

  it.each([
    ["not an object", null],
    ["a list", [valid]],
    ["an empty title", { ...valid, title: "   " }],
    ["no title", { duration: 30 }],
    ["an instant for a day", { ...valid, scheduledDate: "2026-05-12T00:00:00.000Z" }],
    ["a day that does not exist", { ...valid, scheduledDate: "2026-02-30" }],
    ["a day in another order", { ...valid, scheduledDate: "12/05/2026" }],
    ["a fractional duration", { ...valid, duration: 30.5 }],
    ["a duration as text", { ...valid, duration: "30" }],
    ["no duration", { title: "Call" }],
    ["a tag id that is a number", { ...valid, tagId: 7 }],
    ["an unknown horizon", { ...valid, deadlineType: "someday" }],
    ["a description that is not text", { ...valid, description: { html: "x" } }],
    ["a startFocus that is not a boolean", { ...valid, startFocus: "yes" }],
  ])("refuses %s", (_name, payload) => {
    const read = readCreateTaskPayload(payload);
    expect(read).toHaveProperty("error");
    expect((read as { error: string }).error).toMatch(/^Invalid task: /);
  });
});

describe("the panel reads task-created", () => {
  it.each([
    [{ success: true }, { success: true }],
    [{ success: false, error: "Service down" }, { success: false, error: "Service down" }],
    [{ success: false }, { success: false, error: "Failed to create task" }],
    [{ success: false, error: "" }, { success: false, error: "Failed to create task" }],
    [{ success: "yes" }, null],
    [null, null],
  ])("%j", (payload, expected) => {
    expect(readTaskCreatedPayload(payload)).toEqual(expected);
  });
});
