"use client";

import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { OfflineNote, onDemand } from "@/components/ui/on-demand";

import type { FullCalendarTimelineProps } from "./full-calendar-timeline";

/**
 * The timeline with its grid library, fetched when a host first shows it and only in the page:
 * it is never rendered into the static export. Both the calendar page and the right panel's
 * "Timeline" use this one.
 */
export const LazyTimeline = onDemand<FullCalendarTimelineProps>(
  () => import("./full-calendar-timeline").then((m) => m.FullCalendarTimeline),
  {
    loading: ({ offline }) => (
      <div className="flex h-full items-center justify-center p-4">
        {offline ? <OfflineNote what="the timeline" /> : <LoadingIndicator showText text="Loading timeline" />}
      </div>
    ),
    failure: "Couldn't load the timeline.",
    failureClassName: "h-full justify-center",
  },
);
