"use client";

import dynamic from "next/dynamic";

import { LoadingIndicator } from "@/components/ui/loading-indicator";

/**
 * The timeline with its grid library, fetched when a host first shows it and only in the page:
 * it is never rendered into the static export. Both the calendar page and the right panel's
 * "Timeline" use this one.
 */
export const LazyTimeline = dynamic(() => import("./full-calendar-timeline").then((m) => m.FullCalendarTimeline), {
  ssr: false,
  loading: () => (
    <div className="flex h-full items-center justify-center">
      <LoadingIndicator showText text="Loading timeline" />
    </div>
  ),
});
