"use client";

import * as React from "react";
import { format } from "date-fns";
import { CheckCircle2, Clock, Loader2, Plus, Repeat, Trash2 } from "lucide-react";

import { useAlert, type ChooseRequest } from "@/components/layout/alert-provider";
import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { useTimezone } from "@/lib/dates/timezone";
import { dayFromKey, dayKeyInZone, dayStartInZone, parseInstant } from "@/lib/dates/day";
import { useDeleteCalendarEvent, useUpdateCalendarEvent } from "@/lib/queries/calendar-events";
import { useCreateTaskSeries, type TaskSeriesScope } from "@/lib/queries/task-series";
import { useCreateTask } from "@/lib/queries/tasks";
import { formatDuration, formatTimeRange, minutesBetween } from "@/lib/text";
import { toast } from "@/lib/toast";
import { OWN_EVENT_SOURCE, type CalendarEvent, type TaskCreate } from "@/lib/types";

import { DeleteControl } from "./delete-control";
import { eventTaskDuration } from "./task-form";

export interface EventDetailDialogProps {
  event: CalendarEvent | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onEventUpdated?: (event: CalendarEvent) => void;
  onEventDeleted?: () => void;
}

export const isImportedEvent = (event: Pick<CalendarEvent, "source">) =>
  Boolean(event.source) && event.source !== OWN_EVENT_SOURCE;

const SUPPORT_HINT = "Please try again or contact support if the problem persists";

export const ADD_SERIES_QUESTION: ChooseRequest = {
  title: "Ajouter aux tâches",
  description: "Cet événement fait partie d'une série récurrente.",
  options: [
    {
      id: "single",
      title: "Cette occurrence seulement",
      description: "Une seule tâche, pour cet événement. Les autres occurrences ne sont pas touchées.",
    },
    {
      id: "following",
      title: "Celle-ci et les suivantes",
      description: "Une tâche pour cette occurrence et chaque occurrence à venir, créée automatiquement 10 jours à l'avance.",
    },
    {
      id: "all",
      title: "Toutes les occurrences",
      description: "Inclut aussi les occurrences passées déjà synchronisées, qui gardent leur date d'origine.",
    },
  ],
};

/** The day an all-day event was stored for: the UTC day of its start. */
const allDayKey = (event: Pick<CalendarEvent, "startTime">) => dayKeyInZone(event.startTime, "UTC");

/**
 * The task an event turns into with "Add to Tasks": scheduled at the event's start, or, for an
 * all-day event, at the start of its own day in the user's zone (its stored UTC midnight is the
 * day before west of Greenwich).
 */
export function taskFromEvent(event: CalendarEvent, zone: string): TaskCreate {
  const allDay = event.isAllDay ? allDayKey(event) : null;
  return {
    title: event.title,
    ...(event.description ? { description: event.description } : {}),
    scheduledDate: allDay ? dayStartInZone(allDay, zone) : parseInstant(event.startTime).toISOString(),
    duration: eventTaskDuration(event),
  };
}

/** One calendar event: its times and description, deletion of the program's own, and "Add to Tasks". */
export function EventDetailDialog({ event, open, onOpenChange, onEventUpdated, onEventDeleted }: EventDetailDialogProps) {
  const zone = useTimezone();
  const [current, setCurrent] = React.useState(event);
  const [detailsShown, setDetailsShown] = React.useState(true);
  const [confirming, setConfirming] = React.useState(false);
  // The task made for this event whose link step failed: a retry only links it.
  const createdTask = React.useRef<{ eventId: string; taskId: string } | null>(null);

  React.useEffect(() => {
    setCurrent(event);
    setConfirming(false);
  }, [event]);
  React.useEffect(() => {
    if (!open) setConfirming(false);
  }, [open]);

  const { choose } = useAlert();
  const createTask = useCreateTask();
  const linkEvent = useUpdateCalendarEvent();
  const createSeries = useCreateTaskSeries();
  const deleteEvent = useDeleteCalendarEvent();

  if (!current) return null;
  const shown = current;
  const imported = isImportedEvent(shown);
  const recurring = Boolean(shown.externalRecurringId);
  const linked = Boolean(shown.taskId);
  const adding = createTask.isPending || linkEvent.isPending || createSeries.isPending;
  const start = parseInstant(shown.startTime);
  const end = parseInstant(shown.endTime);

  const close = () => onOpenChange(false);

  const link = (taskId: string) =>
    linkEvent.mutateAsync(
      { id: shown.id, taskId },
      {
        onSuccess: (answer) => {
          createdTask.current = null;
          const updated = answer ? { ...shown, ...answer } : { ...shown, taskId };
          setCurrent(updated);
          onEventUpdated?.(updated);
          close();
          toast.success("Task created", { description: "Event is now linked to a task" });
        },
        onError: () => toast.error("Failed to link event to task", { description: SUPPORT_HINT }),
      },
    );

  const addSingle = async () => {
    const made = createdTask.current;
    if (made && made.eventId === shown.id) return link(made.taskId);
    const task = await createTask.mutateAsync(taskFromEvent(shown, zone), {
      onError: () => toast.error("Failed to create task", { description: SUPPORT_HINT }),
    });
    if (!task?.id) return;
    createdTask.current = { eventId: shown.id, taskId: task.id };
    return link(task.id);
  };

  const addToTasks = async () => {
    if (!recurring) return addSingle();
    const choice = await choose(ADD_SERIES_QUESTION);
    if (choice === "single") return addSingle();
    if (choice === "following" || choice === "all") {
      return createSeries.mutateAsync({ eventId: shown.id, scope: choice as TaskSeriesScope }, { onSuccess: close });
    }
  };

  const remove = () =>
    deleteEvent.mutateAsync(shown.id, {
      onSuccess: () => {
        setConfirming(false);
        onEventDeleted?.();
        close();
      },
    });

  const actionButtons = (
    <>
      {!imported && (
        <DeleteControl
          confirming={confirming}
          onConfirmingChange={setConfirming}
          onDelete={remove}
          deleting={deleteEvent.isPending}
        />
      )}
      {!linked && (
        <Button size="sm" className="shadow-lg" disabled={adding} onPress={addToTasks}>
          {adding ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Plus className="h-4 w-4" aria-hidden />}
          Add to Tasks
        </Button>
      )}
    </>
  );

  return (
    <ExpandableDialog
      open={open}
      onOpenChange={onOpenChange}
      headerValue={shown.title}
      headerPlaceholder="Event"
      headerDisabled
      showMoreExpanded={detailsShown}
      onShowMoreToggle={setDetailsShown}
      footerLeftActions={
        <div className="flex flex-wrap items-center gap-1.5 px-2">
          {imported && (
            <Badge variant="secondary" className="capitalize">
              From {shown.source}
            </Badge>
          )}
          {recurring && (
            <Badge variant="secondary" className="gap-1">
              <Repeat className="h-3 w-3" aria-hidden />
              Récurrent
            </Badge>
          )}
          {shown.isCompleted && (
            <Badge variant="secondary" className="gap-1 bg-green-500/15 text-green-700 dark:text-green-300">
              <CheckCircle2 className="h-3 w-3" aria-hidden />
              Completed
            </Badge>
          )}
        </div>
      }
      actionButtons={actionButtons}
    >
      <div className="space-y-3 pb-1" data-testid="event-details">
        {shown.color && <div className="h-1 w-full rounded-full" style={{ backgroundColor: shown.color }} />}
        <div className="flex items-center gap-2 text-sm">
          <Clock className="h-4 w-4 text-muted-foreground" aria-hidden />
          {shown.isAllDay ? (
            <span>All day</span>
          ) : (
            <>
              <span>{formatTimeRange(start, end)}</span>
              <Badge variant="outline">{formatDuration(minutesBetween(start, end))}</Badge>
            </>
          )}
        </div>
        <p className="text-sm text-muted-foreground">
          {format((shown.isAllDay && dayFromKey(allDayKey(shown))) || start, "EEEE, MMMM d, yyyy")}
        </p>
        {shown.description && (
          <div className="space-y-1">
            <h3 className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Description</h3>
            {/* Outside mark-up goes through the editor's schema only. */}
            <RichTextEditor
              key={`${shown.id}:${shown.description}`}
              content={shown.description}
              readOnly
              variant="viewer"
              minHeight="0px"
            />
          </div>
        )}
      </div>
    </ExpandableDialog>
  );
}
