"use client";

import { addDays, format } from "date-fns";
import { ChevronLeft, ChevronRight } from "lucide-react";

import { useTimelineDate } from "@/components/layout/timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { DayTaskList } from "@/components/boards/day-task-list";
import { NavButton } from "@/components/ui/nav-button";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { dayFromKey, dayKey, isTodayInZone, todayInZone } from "@/lib/dates/day";
import { cn } from "@/lib/utils";

/** The side panel of one day's tasks, on the day the timeline shows. */
export function DailyTasksPanel() {
  const { selectedDate, setSelectedDate } = useTimelineDate();
  const zone = useTimezone();
  // The shared day is a calendar day of the user.
  const isToday = isTodayInZone(selectedDate, zone);
  const day = dayFromKey(dayKey(selectedDate)) as Date;

  return (
    <div data-testid="daily-tasks-panel" className="flex h-full min-h-0 flex-col">
      <div className="flex items-center justify-between border-b px-3 py-2">
        <NavButton size="sm" aria-label="Previous day" onClick={() => setSelectedDate(addDays(day, -1))}>
          <ChevronLeft size={16} />
        </NavButton>
        <SimpleTooltip content="Go to today">
          <button
            type="button"
            aria-label="Go to today"
            onClick={() => setSelectedDate(todayInZone(zone))}
            className={cn(
              "flex flex-col items-center rounded-md px-3 py-0.5 leading-tight transition-colors hover:bg-accent",
              isToday ? "text-primary" : "text-foreground",
            )}
          >
            <span data-testid="daily-tasks-weekday" className="text-xs font-medium uppercase">
              {format(selectedDate, "EEE")}
            </span>
            <span data-testid="daily-tasks-day" className="text-xl font-semibold">
              {format(selectedDate, "d")}
            </span>
          </button>
        </SimpleTooltip>
        <NavButton size="sm" aria-label="Next day" onClick={() => setSelectedDate(addDays(day, 1))}>
          <ChevronRight size={16} />
        </NavButton>
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        <DayTaskList date={day} showDate={false} />
      </div>
    </div>
  );
}
