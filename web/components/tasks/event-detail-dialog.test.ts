import { describe, expect, it } from "vitest";
import type { CalendarEvent } from "@/lib/types";
import { taskFromEvent } from "./event-detail-dialog";

const event = (fields: Partial<CalendarEvent>): CalendarEvent => ({
  id: "e", title: "Offsite", description: null, startTime: "2026-12-16T18:00:00-10:00", endTime: "2026-12-16T19:00:00-10:00",
  taskId: null, externalId: null, externalRecurringId: null, color: null, ...fields,
});

describe("Add to Tasks", () => {
  it.each([
    ["Honolulu, where the stored UTC midnight is the evening before", "Pacific/Honolulu", "2026-12-16T00:00:00-10:00"],
    ["Kiritimati, where it is already midday", "Pacific/Kiritimati", "2026-12-16T00:00:00+14:00"],
  ])("schedules an all-day event on its own day in the user's zone (%s)", (_name, zone, scheduled) => {
    const allDay = event({ isAllDay: true, startTime: "2026-12-16T00:00:00.000Z", endTime: "2026-12-17T00:00:00.000Z" });
    expect(taskFromEvent(allDay, zone)).toEqual({ title: "Offsite", scheduledDate: scheduled, duration: 30 });
  });

  it("schedules a timed event at its start, whatever the zone", () => {
    expect(taskFromEvent(event({ description: "<p>Bring snacks</p>" }), "Asia/Tokyo")).toEqual({
      title: "Offsite", description: "<p>Bring snacks</p>", scheduledDate: "2026-12-17T04:00:00.000Z", duration: 60,
    });
  });
});
