"use client";

import * as React from "react";
import { addMinutes, format, isValid, parseISO } from "date-fns";
import { Loader2 } from "lucide-react";

import { DEFAULT_DURATION_MINUTES } from "@/lib/calendar/timeline-constants";
import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { Checkbox } from "@/components/ui/checkbox";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { LoadFailure } from "@/components/ui/load-failure";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { useCreateCalendarEvent } from "@/lib/queries/calendar-events";
import { useTasks } from "@/lib/queries/tasks";
import { formatBinding } from "@/lib/shortcuts/keys";
import { htmlToText } from "@/lib/text";

export interface CreateEventDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  prefilledStartTime?: Date;
  prefilledEndTime?: Date;
  onEventCreated?: () => void;
}

const LOCAL_TIME = "yyyy-MM-dd'T'HH:mm";

interface EventForm {
  title: string;
  description: string;
  start: string;
  end: string;
  linkTask: boolean;
  taskId: string;
}

const EMPTY: EventForm = { title: "", description: "", start: "", end: "", linkTask: false, taskId: "" };

/** The form as it opens: empty, with the prefilled times when given (the end 30 minutes on by default). */
export function openingForm(start?: Date, end?: Date): EventForm {
  if (!start || !isValid(start)) return EMPTY;
  const until = end && isValid(end) ? end : addMinutes(start, DEFAULT_DURATION_MINUTES);
  return { ...EMPTY, start: format(start, LOCAL_TIME), end: format(until, LOCAL_TIME) };
}

/** A local "yyyy-MM-dd'T'HH:mm" as an ISO-8601 instant, or null when it is not one. */
function localInstant(value: string): string | null {
  const date = parseISO(value);
  return value !== "" && isValid(date) ? date.toISOString() : null;
}

function Key({ children }: { children: React.ReactNode }) {
  return <kbd className="rounded border bg-secondary px-1.5 py-0.5 font-mono text-[10px] text-secondary-foreground">{children}</kbd>;
}

/** Creates a calendar event, optionally linked to an open task. */
export function CreateEventDialog({ open, onOpenChange, prefilledStartTime, prefilledEndTime, onEventCreated }: CreateEventDialogProps) {
  const [form, setForm] = React.useState<EventForm>(EMPTY);
  // The editor keeps its own state: a new key gives each opening an empty one.
  const [opening, setOpening] = React.useState(0);
  // The times are the form itself: the body opens with the dialog.
  const [expanded, setExpanded] = React.useState(true);
  const createEvent = useCreateCalendarEvent();
  const tasks = useTasks();
  const guard = usePressGuard();
  const sending = guard.pending;

  const startMs = prefilledStartTime?.getTime();
  const endMs = prefilledEndTime?.getTime();
  React.useEffect(() => {
    if (!open) return;
    setForm(openingForm(startMs === undefined ? undefined : new Date(startMs), endMs === undefined ? undefined : new Date(endMs)));
    setOpening((n) => n + 1);
    setExpanded(true);
  }, [open, startMs, endMs]);

  const update = (changes: Partial<EventForm>) => setForm((was) => ({ ...was, ...changes }));
  const startTime = localInstant(form.start);
  const endTime = localInstant(form.end);
  const canSubmit = !sending && form.title.trim() !== "" && startTime !== null && endTime !== null;

  const close = (next: boolean) => {
    if (next) return onOpenChange(true);
    setForm(EMPTY);
    onOpenChange(false);
  };

  const submit = async () => {
    if (!canSubmit) return;
    const description = htmlToText(form.description).trim() === "" ? undefined : form.description.trim();
    try {
      await createEvent.mutateAsync({
        title: form.title.trim(),
        ...(description ? { description } : {}),
        startTime,
        endTime,
        taskId: form.linkTask && form.taskId ? form.taskId : null,
      });
    } catch {
      // The hook's toast says it; the dialog stays with its fields.
      return;
    }
    onEventCreated?.();
    close(false);
  };

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      if (canSubmit) guard.run(submit);
    }
  };

  const openTasks = (tasks.data ?? []).filter((task) => task.status !== "done");

  return (
    <ExpandableDialog
      open={open}
      onOpenChange={close}
      headerValue={form.title}
      headerPlaceholder="Event title"
      onHeaderChange={(title) => update({ title })}
      onKeyDown={onKeyDown}
      showMoreExpanded={expanded}
      onShowMoreToggle={setExpanded}
      actionButtons={
        <Button
          guard={guard}
          onPress={submit}
          disabled={!canSubmit}
          pendingChildren={<><Loader2 className="h-4 w-4 animate-spin" aria-hidden />Create Event</>}
        >
          Create Event
        </Button>
      }
      keyboardHints={
        <span className="flex items-center gap-1.5">
          <Key>esc</Key>
          <span>to cancel</span>
          <span aria-hidden>•</span>
          <Key>{formatBinding({ key: "enter", cmdOrCtrl: true })}</Key>
          <span>or</span>
          <strong className="font-semibold text-foreground">create</strong>
          <span>to save</span>
        </span>
      }
    >
      <div className="flex flex-col gap-4" onKeyDown={onKeyDown}>
        <div className="flex flex-col gap-1.5">
          <Label>Description</Label>
          <RichTextEditor
            key={opening}
            content={form.description}
            onChange={(description) => update({ description })}
            placeholder="Optional description"
            minHeight="60px"
          />
        </div>
        <div className="grid grid-cols-2 gap-3">
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="create-event-start">Start Time</Label>
            <Input id="create-event-start" type="datetime-local" required value={form.start} onChange={(e) => update({ start: e.target.value })} />
          </div>
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="create-event-end">End Time</Label>
            <Input id="create-event-end" type="datetime-local" required value={form.end} onChange={(e) => update({ end: e.target.value })} />
          </div>
        </div>
        <div className="flex items-center gap-2">
          <Checkbox
            id="create-event-link"
            checked={form.linkTask}
            onCheckedChange={(checked) => update({ linkTask: checked === true, ...(checked === true ? {} : { taskId: "" }) })}
          />
          <Label htmlFor="create-event-link">Link to existing task</Label>
        </div>
        {form.linkTask &&
          (tasks.isError && !tasks.data ? (
            <LoadFailure className="py-2" message="The tasks could not be loaded." onRetry={() => tasks.refetch()} retrying={tasks.isFetching} />
          ) : tasks.isPending ? (
            <p className="flex items-center gap-2 text-sm text-muted-foreground">
              <Loader2 className="h-4 w-4 animate-spin" aria-hidden />
              Loading tasks...
            </p>
          ) : openTasks.length > 0 ? (
            <Select value={form.taskId || undefined} onValueChange={(taskId) => update({ taskId })}>
              <SelectTrigger aria-label="Task">
                <SelectValue placeholder="Select a task" />
              </SelectTrigger>
              <SelectContent>
                {openTasks.map((task) => (
                  <SelectItem key={task.id} value={task.id}>
                    {task.title}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          ) : (
            <p className="text-sm text-muted-foreground">No active tasks found</p>
          ))}
      </div>
    </ExpandableDialog>
  );
}
