import { format } from "date-fns";
import { CalendarDays, Check, Timer } from "lucide-react";
import type { CSSProperties } from "react";

import { entryLook, type EntryProps } from "@/lib/calendar/timeline";
import type { ActiveFocus } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface TimelineEntryViewProps {
  props: EntryProps;
  title: string;
  start: Date | null;
  end: Date | null;
  allDay: boolean;
  /** Being dragged or resized: only the times are drawn. */
  isMoving: boolean;
  activeFocus: ActiveFocus | null | undefined;
}

const hhmm = (date: Date) => format(date, "HH:mm");
const colorStyle = (color: string) => ({ "--event-color": color }) as CSSProperties;

/** One entry of the grid: the drop preview, an all-day entry or a timed one. */
export function TimelineEntryView({ props, title, start, end, allDay, isMoving, activeFocus }: TimelineEntryViewProps) {
  const style = colorStyle(props.eventColor);
  if (props.isPreview || isMoving || !props.event) {
    return (
      <div
        className={cn("timeline-entry timeline-entry--compact", props.isPreview && "timeline-entry--preview")}
        style={style}
        data-testid={props.isPreview ? "timeline-preview" : "timeline-entry-moving"}
      >
        <span className="timeline-entry__time">{start && `${hhmm(start)}${end ? ` – ${hhmm(end)}` : ""}`}</span>
      </div>
    );
  }
  const event = props.event;
  const look = entryLook(event, start ?? new Date(), end, activeFocus);
  const faded = (look.done || props.isPastEvent) && (allDay || !look.tracking);
  const icon = (() => {
    if (!allDay && look.tracking)
      return <Timer className={cn("timeline-entry__icon", look.running && "timeline-entry__icon--pulse")} aria-label="Time tracking" />;
    if (look.done) return <Check className="timeline-entry__icon" aria-label="Done" />;
    if (look.outside) return <CalendarDays className="timeline-entry__icon" aria-label="Outside calendar" />;
    return null;
  })();
  const compact = allDay || look.compact;
  return (
    <div
      className={cn(
        "timeline-entry",
        compact && "timeline-entry--compact",
        faded && "timeline-entry--faded",
        !allDay && look.tracking && !look.running && "timeline-entry--tracking",
        look.done && (allDay || !look.tracking) && "timeline-entry--struck",
      )}
      style={style}
      data-testid="timeline-entry"
      data-event-id={event.id}
    >
      <div className="timeline-entry__title">
        {icon}
        <span className="timeline-entry__text">{title}</span>
      </div>
      {!allDay && start && (
        <span className="timeline-entry__time">{look.compact || !end ? hhmm(start) : `${hhmm(start)} – ${hhmm(end)}`}</span>
      )}
    </div>
  );
}
