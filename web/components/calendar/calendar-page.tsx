"use client";

import * as React from "react";
import { useRouter } from "next/navigation";
import { addDays } from "date-fns";
import { ChevronLeft, ChevronRight } from "lucide-react";

import { useTimelineDate } from "@/components/layout/timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { Button } from "@/components/ui/button";
import { ButtonGroup } from "@/components/ui/button-group";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { PageHeader } from "@/components/ui/page-header";
import { todayInZone } from "@/lib/dates/day";
import { useUpdateUserSettings, useUserSettings } from "@/lib/queries/user-settings";

import { LazyTimeline } from "./lazy-timeline";
import { loadFailed } from "@/lib/query/load-state";

export const DAY_COUNTS = [1, 3, 5, 7] as const;
const DEFAULT_DAYS = 3;

/** The days the page shows: the setting when it is one of the choices, else three. */
export function daysShown(value: unknown): number {
  return DAY_COUNTS.includes(value as (typeof DAY_COUNTS)[number]) ? (value as number) : DEFAULT_DAYS;
}

/** "/calendar": the timeline over 1, 3, 5 or 7 days, when the calendar view is on. */
export function CalendarPage() {
  const router = useRouter();
  const settings = useUserSettings();
  const updateSettings = useUpdateUserSettings();
  const { selectedDate, setSelectedDate } = useTimelineDate();
  const zone = useTimezone();

  const enabled = settings.data?.calendarViewEnabled === true;
  // Settings that cannot be read leave the page as the first page does, rather than waiting forever.
  const leave = loadFailed(settings) || (settings.data !== undefined && !enabled);
  React.useEffect(() => {
    if (leave) router.replace("/kanban");
  }, [leave, router]);

  if (!enabled) {
    return (
      <div className="flex h-full items-center justify-center">
        <LoadingIndicator showText text="Loading calendar" />
      </div>
    );
  }

  const numDays = daysShown(settings.data?.calendarDaysVisible);
  const move = (days: number) => setSelectedDate(addDays(selectedDate, days));

  return (
    <div className="flex h-full min-h-0 flex-col">
      <PageHeader
        title="Calendar"
        actions={
          <>
            <ButtonGroup>
              {DAY_COUNTS.map((count) => (
                <Button
                  key={count}
                  variant={count === numDays ? "secondary" : "ghost"}
                  size="sm"
                  aria-label={`Show ${count} day${count > 1 ? "s" : ""}`}
                  aria-pressed={count === numDays}
                  onPress={() => count !== numDays && updateSettings.mutateAsync({ calendarDaysVisible: count as 1 | 3 | 5 | 7 })}
                >
                  {count}d
                </Button>
              ))}
            </ButtonGroup>
            <ButtonGroup>
              <Button variant="ghost" size="sm" aria-label="Previous days" onClick={() => move(-numDays)}>
                <ChevronLeft className="h-4 w-4" aria-hidden />
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setSelectedDate(todayInZone(zone))}>
                Today
              </Button>
              <Button variant="ghost" size="sm" aria-label="Next days" onClick={() => move(numDays)}>
                <ChevronRight className="h-4 w-4" aria-hidden />
              </Button>
            </ButtonGroup>
          </>
        }
      />
      <div className="min-h-0 flex-1">
        <LazyTimeline numDays={numDays} showHeader={false} />
      </div>
    </div>
  );
}
