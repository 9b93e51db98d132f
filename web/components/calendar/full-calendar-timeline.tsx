"use client";

import * as React from "react";
import FullCalendar from "@fullcalendar/react";
import timeGridPlugin from "@fullcalendar/timegrid";
import interactionPlugin, { type DateClickArg, type EventResizeDoneArg } from "@fullcalendar/interaction";
import type { DayHeaderContentArg, EventClickArg, EventContentArg, EventDropArg } from "@fullcalendar/core";
import { dropTargetForElements } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { useQueryClient } from "@tanstack/react-query";
import { addDays, addMinutes, format } from "date-fns";
import { ChevronLeft, ChevronRight } from "lucide-react";

import { CalendarDisconnectedDialog } from "@/components/calendar/calendar-disconnected-dialog";
import { useAlert } from "@/components/layout/alert-provider";
import {
  DEFAULT_DURATION_MINUTES, END_HOUR, SLOT_MINUTES, START_HOUR,
} from "@/lib/calendar/timeline-constants";
import { useTimelineDate, useTimelineDrag } from "@/components/layout/timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { EventDetailDialog } from "@/components/tasks/event-detail-dialog";
import { TaskDetailDialog } from "@/components/tasks/task-detail-dialog";
import { Button } from "@/components/ui/button";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { importConflictTask } from "@/lib/api/service-errors";
import { authErrorNames, requestCalendarSync, syncMayHaveChanged } from "@/lib/calendar/connections";
import {
  buildTimelineEntries, eventMove, fromGridTime, timeAtPoint, timelineRange, toGridTime, type GridGeometry, type TimelineDropPreview,
} from "@/lib/calendar/timeline";
import { dayFromKey, dayKey, isTodayInZone } from "@/lib/dates/day";
import { useCalendarEvents, useCreateCalendarEvent, useUpdateCalendarEvent } from "@/lib/queries/calendar-events";
import { useActiveFocusSession } from "@/lib/queries/focus-sessions";
import { useImportItem } from "@/lib/queries/integrations";
import { useTasks, useUpdateTask } from "@/lib/queries/tasks";
import { calendarEventKeys, taskKeys } from "@/lib/query/keys";
import { importBodyFromDragData, readExternalItemDragData } from "@/lib/integrations/item-drag-data";
import { readTaskDragData } from "@/lib/tasks/drag-data";
import { toast } from "@/lib/toast";
import type { CalendarEvent } from "@/lib/types";
import { cn } from "@/lib/utils";

import { CreateEventDialog } from "./create-event-dialog";
import { TimelineEntryView } from "./timeline-entry";
import { MULTI_DAY_CLASS, TIMELINE_CLASS, TIMELINE_CSS } from "./timeline-styles";

export interface FullCalendarTimelineProps {
  /** A day the host controls; without it the timeline follows the dashboard's shared day. */
  selectedDate?: Date;
  onDateChange?: (date: Date) => void;
  startHour?: number;
  endHour?: number;
  slotInterval?: number;
  numDays?: number;
  showHeader?: boolean;
}

const twoDigits = (n: number) => String(n).padStart(2, "0");
const hourText = (hour: number) => `${twoDigits(hour)}:00:00`;
const minutesText = (minutes: number) => `${twoDigits(Math.floor(minutes / 60))}:${twoDigits(minutes % 60)}:00`;

/** Reads where the grid's columns and first slot are on screen; null before the grid is drawn. */
function readGeometry(container: HTMLElement | null): GridGeometry | null {
  const slots = container?.querySelector<HTMLElement>(".fc-timegrid-slots");
  if (!container || !slots) return null;
  // The slots' top already moves with the body's scroll: it is the body's top less its offset.
  const columns = [...container.querySelectorAll<HTMLElement>(".fc-timegrid-col[data-date]")].map((col) => {
    const rect = col.getBoundingClientRect();
    return { left: rect.left, right: rect.right, date: col.dataset.date ?? "" };
  });
  // Slots are drawn 32 pixels high, unless the grid stretched its rows to fill a tall host.
  const lane = slots.querySelector<HTMLElement>(".fc-timegrid-slot-lane");
  return { slotsTop: slots.getBoundingClientRect().top, columns, slotHeight: lane?.getBoundingClientRect().height };
}

/** The calendar events of one or more days on a time grid, with drops from task cards and outside items. */
export function FullCalendarTimeline({
  selectedDate,
  onDateChange,
  startHour = START_HOUR,
  endHour = END_HOUR,
  slotInterval = SLOT_MINUTES,
  numDays = 1,
  showHeader = true,
}: FullCalendarTimelineProps) {
  const shared = useTimelineDate();
  const { setIsOverTimeline } = useTimelineDrag();
  const zone = useTimezone();
  const queryClient = useQueryClient();
  const { confirm } = useAlert();

  // Days here are calendar days of the user; the grid's columns are those days.
  const followed = selectedDate ?? shared.selectedDate;
  const followedKey = dayKey(followed);
  const [currentDay, setCurrentDay] = React.useState(() => dayFromKey(followedKey) as Date);
  React.useEffect(() => setCurrentDay(dayFromKey(followedKey) as Date), [followedKey]);

  const { rangeStart, rangeEnd } = timelineRange(currentDay, numDays, zone);
  const events = useCalendarEvents({ startDate: rangeStart, endDate: rangeEnd });
  const tasks = useTasks();
  const activeFocus = useActiveFocusSession();
  const createEvent = useCreateCalendarEvent();
  const updateEvent = useUpdateCalendarEvent();
  const importItem = useImportItem();
  const updateTask = useUpdateTask();

  const [preview, setPreview] = React.useState<TimelineDropPreview | null>(null);
  const [createOpen, setCreateOpen] = React.useState(false);
  const [prefilledStart, setPrefilledStart] = React.useState<Date | undefined>();
  const [eventShown, setEventShown] = React.useState<CalendarEvent | null>(null);
  const [eventOpen, setEventOpen] = React.useState(false);
  const [taskShown, setTaskShown] = React.useState<string | null>(null);
  const [taskOpen, setTaskOpen] = React.useState(false);
  const [disconnectedNames, setDisconnectedNames] = React.useState<string[]>([]);

  const containerRef = React.useRef<HTMLDivElement>(null);
  const calendarRef = React.useRef<FullCalendar>(null);

  // Each range shown asks the service to sync the outside calendars for it; each answer that
  // synced something reads the range's events and the tasks again.
  React.useEffect(() => {
    let current = true;
    requestCalendarSync({ startDate: rangeStart, endDate: rangeEnd })
      .then((result) => {
        if (syncMayHaveChanged(result)) {
          void queryClient.invalidateQueries({ queryKey: calendarEventKeys.all });
          void queryClient.invalidateQueries({ queryKey: taskKeys.all });
        }
        if (current && result?.hasAuthErrors) {
          const names = authErrorNames(result);
          if (names.length > 0) setDisconnectedNames(names);
        }
      })
      .catch((error) => console.error("Calendar sync error:", error));
    return () => {
      current = false;
    };
  }, [rangeStart, rangeEnd, queryClient]);

  // The grid follows the current day.
  React.useEffect(() => {
    calendarRef.current?.getApi().gotoDate(currentDay);
  }, [currentDay]);

  // The host may resize or collapse the container: the grid measures itself again.
  const hasGrid = events.data !== undefined || events.isError;
  React.useEffect(() => {
    const container = containerRef.current;
    if (!container || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => calendarRef.current?.getApi().updateSize());
    observer.observe(container);
    return () => observer.disconnect();
  }, [hasGrid]);

  // The grid time under the pointer (where the preview is drawn); the drop turns it into its instant.
  const pointTime = React.useCallback(
    (x: number, y: number) => {
      const geometry = readGeometry(containerRef.current);
      if (!geometry) return toGridTime(new Date(), zone);
      return timeAtPoint(x, y, geometry, { currentDay, numDays, startHour, slotInterval });
    },
    [currentDay, numDays, startHour, slotInterval, zone],
  );

  // Latest values for the drop target, registered once per grid.
  const dropRef = React.useRef({ pointTime, createEvent, importItem, updateTask, confirm, setIsOverTimeline, zone });
  dropRef.current = { pointTime, createEvent, importItem, updateTask, confirm, setIsOverTimeline, zone };

  React.useEffect(() => {
    const element = containerRef.current;
    if (!element) return;
    const previewFor = (data: Record<string | symbol, unknown>, x: number, y: number): TimelineDropPreview | null => {
      const task = readTaskDragData(data);
      const item = readExternalItemDragData(data);
      const duration = task?.taskDuration ?? (typeof data.taskDuration === "number" && data.taskDuration > 0 ? data.taskDuration : DEFAULT_DURATION_MINUTES);
      const id = task?.taskId ?? item?.externalKey;
      if (!id) return null;
      const start = dropRef.current.pointTime(x, y);
      return {
        taskId: id,
        title: task?.taskTitle ?? item?.taskTitle ?? "",
        duration,
        startTime: start,
        endTime: addMinutes(start, duration),
        tagColor: task?.taskTagColor ?? null,
      };
    };
    return dropTargetForElements({
      element,
      getData: () => ({ timeline: true }),
      onDragEnter: ({ source, location }) => {
        const { clientX, clientY } = location.current.input;
        setPreview(previewFor(source.data, clientX, clientY));
        dropRef.current.setIsOverTimeline(true);
      },
      onDrag: ({ location }) => {
        const { clientX, clientY } = location.current.input;
        setPreview((was) => {
          if (!was) return was;
          const start = dropRef.current.pointTime(clientX, clientY);
          if (start.getTime() === was.startTime.getTime()) return was;
          return { ...was, startTime: start, endTime: addMinutes(start, was.duration) };
        });
      },
      onDragLeave: () => {
        setPreview(null);
        dropRef.current.setIsOverTimeline(false);
      },
      onDrop: ({ source, location }) => {
        const current = dropRef.current;
        current.setIsOverTimeline(false);
        setPreview(null);
        const { clientX, clientY } = location.current.input;
        void dropOnTimeline(source.data, fromGridTime(current.pointTime(clientX, clientY), current.zone), current);
      },
    });
  }, [hasGrid]);

  const moveEvent = (info: EventDropArg | EventResizeDoneArg, withAllDay: boolean) => {
    const { event } = info;
    if (!event.start) return info.revert();
    const move = eventMove({ id: event.id, start: event.start, end: event.end, allDay: event.allDay }, zone);
    const body = withAllDay ? move : { id: move.id, startTime: move.startTime, endTime: move.endTime };
    updateEvent.mutateAsync(body).catch(() => info.revert());
  };

  const onEventClick = (info: EventClickArg) => {
    const event = (events.data ?? []).find((e) => e.id === info.event.id);
    if (!event) return;
    if (event.taskId && event.task) {
      setTaskShown(event.taskId);
      setTaskOpen(true);
    } else {
      setEventShown(event);
      setEventOpen(true);
    }
  };

  const onDateClick = (info: DateClickArg) => {
    // In the all-day row the grid reports the column's midnight.
    setPrefilledStart(fromGridTime(info.date, zone));
    setCreateOpen(true);
  };

  const changeDay = (offset: number) => {
    const next = addDays(currentDay, offset);
    setCurrentDay(next);
    if (!selectedDate) shared.setSelectedDate(next);
    onDateChange?.(next);
  };

  const entries = React.useMemo(() => buildTimelineEntries(events.data ?? [], preview, zone), [events.data, preview, zone]);
  // The grid's "now" (its now line and its today) is drawn where the current moment falls in grid time.
  const gridNow = React.useCallback(() => toGridTime(new Date(), zone), [zone]);
  const views = React.useMemo(() => ({ quorvelGrid: { type: "timeGrid", duration: { days: numDays } } }), [numDays]);
  const focus = activeFocus.data;

  const renderEntry = (arg: EventContentArg) => (
    <TimelineEntryView
      props={arg.event.extendedProps as Parameters<typeof TimelineEntryView>[0]["props"]}
      title={arg.event.title}
      start={arg.event.start}
      end={arg.event.end}
      allDay={arg.event.allDay}
      isMoving={arg.isDragging || arg.isResizing}
      activeFocus={focus}
    />
  );

  const renderDayHeader = (arg: DayHeaderContentArg) => {
    const today = isTodayInZone(arg.date, zone);
    return (
      <div className={cn("timeline-day-header", today && "timeline-day-header--today")} data-testid="timeline-day-header">
        <span className="timeline-day-header__weekday">{format(arg.date, "EEE")}</span>
        <span className="timeline-day-header__day">{format(arg.date, "d")}</span>
      </div>
    );
  };

  const isToday = isTodayInZone(currentDay, zone);
  const showLoading = events.data === undefined && !events.isError;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="timeline">
      <style>{TIMELINE_CSS}</style>
      {showHeader && (
        <div className="flex items-center justify-between px-3 py-2">
          <Button variant="ghost" size="icon" aria-label="Previous day" onClick={() => changeDay(-1)}>
            <ChevronLeft className="h-4 w-4" aria-hidden />
          </Button>
          <div className={cn("flex flex-col items-center leading-tight", isToday && "text-primary")}>
            <span className="text-xs">{format(currentDay, "EEE")}</span>
            <span className="text-lg font-semibold">{format(currentDay, "d")}</span>
          </div>
          <Button variant="ghost" size="icon" aria-label="Next day" onClick={() => changeDay(1)}>
            <ChevronRight className="h-4 w-4" aria-hidden />
          </Button>
        </div>
      )}
      {events.isError && (
        <LoadFailure
          className="py-3"
          message="The calendar events could not be loaded."
          onRetry={() => events.refetch()}
          retrying={events.isFetching}
        />
      )}
      {showLoading ? (
        <div className="flex flex-1 items-center justify-center">
          <LoadingIndicator showText text="Loading timeline" />
        </div>
      ) : (
        <div
          ref={containerRef}
          className={cn(TIMELINE_CLASS, numDays > 1 && MULTI_DAY_CLASS, "min-h-0 flex-1")}
          data-testid="timeline-grid"
        >
          <FullCalendar
            key={numDays}
            ref={calendarRef}
            plugins={[timeGridPlugin, interactionPlugin]}
            views={views}
            initialView="quorvelGrid"
            initialDate={currentDay}
            headerToolbar={false}
            timeZone="local"
            slotMinTime={hourText(startHour)}
            slotMaxTime={hourText(endHour)}
            slotDuration={minutesText(slotInterval)}
            snapDuration="00:05:00"
            slotLabelInterval="01:00:00"
            slotLabelFormat={{ hour: "2-digit", minute: "2-digit", hour12: false }}
            allDaySlot
            allDayText=""
            defaultTimedEventDuration="00:30:00"
            nowIndicator
            now={gridNow}
            editable
            eventStartEditable
            eventDurationEditable
            eventResizableFromStart
            height="100%"
            expandRows
            dayHeaders={numDays > 1}
            dayHeaderContent={renderDayHeader}
            events={entries}
            eventContent={renderEntry}
            eventClick={onEventClick}
            dateClick={onDateClick}
            eventDrop={(info) => moveEvent(info, true)}
            eventResize={(info) => moveEvent(info, false)}
          />
        </div>
      )}
      <CreateEventDialog open={createOpen} onOpenChange={setCreateOpen} prefilledStartTime={prefilledStart} />
      <EventDetailDialog
        event={eventShown}
        open={eventOpen}
        onOpenChange={setEventOpen}
        onEventUpdated={() => {}}
        onEventDeleted={() => {}}
      />
      <TaskDetailDialog taskId={taskShown} open={taskOpen} onOpenChange={setTaskOpen} onTaskUpdated={() => {}} onTaskDeleted={() => {}} />
      <CalendarDisconnectedDialog
        open={disconnectedNames.length > 0}
        onOpenChange={(open) => !open && setDisconnectedNames([])}
        disconnectedNames={disconnectedNames}
        callbackUrl={typeof window === "undefined" ? undefined : window.location.pathname}
      />
    </div>
  );
}

interface DropHandlers {
  createEvent: ReturnType<typeof useCreateCalendarEvent>;
  importItem: ReturnType<typeof useImportItem>;
  updateTask: ReturnType<typeof useUpdateTask>;
  confirm: ReturnType<typeof useAlert>["confirm"];
}

/** What a drop at `start` does: a task gets an event there, an outside item is imported with one. */
async function dropOnTimeline(data: Record<string | symbol, unknown>, start: Date, handlers: DropHandlers): Promise<void> {
  const duration = typeof data.taskDuration === "number" && data.taskDuration > 0 ? data.taskDuration : DEFAULT_DURATION_MINUTES;
  const end = addMinutes(start, duration);
  const item = readExternalItemDragData(data);
  if (item) {
    const event = (taskId: string) =>
      handlers.createEvent.mutateAsync({ title: item.taskTitle, startTime: start.toISOString(), endTime: end.toISOString(), taskId });
    try {
      const task = await handlers.importItem.mutateAsync(importBodyFromDragData(item, start.toISOString()));
      await event(task.id);
    } catch (error) {
      const existing = importConflictTask(error);
      if (!existing) return;
      const move = await handlers.confirm({
        title: "Already in Quorvel",
        description: `${item.externalKey} is already imported as a task. Move it here?`,
        confirmLabel: "Move here",
        cancelLabel: "Cancel",
      });
      if (!move) return;
      try {
        await handlers.updateTask.mutateAsync({ id: existing.id, scheduledDate: start.toISOString() });
        await event(existing.id);
      } catch {
        // The hooks have shown their toasts.
      }
    }
    return;
  }
  const task = readTaskDragData(data);
  if (!task) return;
  try {
    await handlers.createEvent.mutateAsync({
      title: task.taskTitle,
      startTime: start.toISOString(),
      endTime: addMinutes(start, task.taskDuration).toISOString(),
      taskId: task.taskId,
    });
    toast.success("Task successfully planned", { description: "You'll find your task in your calendar view" });
  } catch (error) {
    console.error("Error creating event from task:", error);
  }
}
