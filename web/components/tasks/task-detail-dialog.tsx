"use client";

import * as React from "react";
import { Expand, Loader2, Pause, Play, Repeat, RotateCcw } from "lucide-react";

import { useFocusModeOptional } from "@/components/focus/focus-mode-context";
import { useAlert } from "@/components/layout/alert-provider";
import { useTimezone } from "@/lib/dates/timezone";
import { Button } from "@/components/ui/button";
import { DatePicker } from "@/components/ui/date-picker";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { isDesktopBuild } from "@/lib/api/platform";
import { useStopTaskSeries } from "@/lib/queries/task-series";
import {
  getTaskEvents, useDeleteTask, useDeleteTaskMutation, useTasks, useUpdateTaskWithReschedule,
} from "@/lib/queries/tasks";
import type { Horizon, Task } from "@/lib/types";
import { cn } from "@/lib/utils";
import { useKeptDraft } from "@/lib/writes/use-kept-draft";

import { DeleteControl } from "./delete-control";
import { ExternalItemPanel } from "./external-item-panel";
import { LinkedEventsList } from "./linked-events-list";
import { TagSelector } from "./tag-selector";
import { usePressGuard } from "@/components/ui/press-guard";
import { canSave, changedTaskFields, rebaseTaskForm, DURATION_OPTIONS, HORIZON_OPTIONS, loadTaskForm, type TaskForm } from "./task-form";
import { TaskTitleInput } from "./task-title-input";

export interface TaskDetailDialogProps {
  /** The task to open, read from the task list; nothing is drawn while it is not there. */
  taskId: string | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onTaskUpdated?: () => void;
  /** Whether the task's calendar events were deleted with it. */
  onTaskDeleted?: (deletedEvents: boolean) => void;
}

export const STOP_SERIES_QUESTION = {
  title: "Arrêter la répétition ?",
  description:
    "Les occurrences à venir non commencées seront supprimées. Les tâches terminées, chronométrées ou passées sont conservées.",
  confirmLabel: "Arrêter",
  cancelLabel: "Annuler",
};

function KeyCap({ children }: { children: React.ReactNode }) {
  return <kbd className="rounded border bg-muted px-1.5 py-0.5 font-mono text-[10px] text-foreground">{children}</kbd>;
}

/** A borderless select of the footer row. */
function FooterSelect({ label, value, options, onChange }: {
  label: string;
  value: string;
  options: readonly { value: string; label: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger aria-label={label} className="h-8 w-auto gap-2 border-0 bg-transparent px-2 text-sm hover:bg-accent">
        <SelectValue placeholder={label} />
      </SelectTrigger>
      <SelectContent>
        {options.map((option) => (
          <SelectItem key={option.value} value={option.value}>
            {option.label}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}

const footerDivider = <div className="mx-1 h-4 w-px bg-border" aria-hidden />;

/** Opens one task to edit it, complete it, delete it, stop its series or focus on it. */
export function TaskDetailDialog({ taskId, open, onOpenChange, onTaskUpdated, onTaskDeleted }: TaskDetailDialogProps) {
  const tasks = useTasks();
  const cached = React.useMemo(() => (taskId ? tasks.data?.find((t) => t.id === taskId) : undefined), [tasks.data, taskId]);
  // A delete removes the row at once; the dialog keeps showing it until the service has answered.
  const lastSeen = React.useRef<Task | null>(null);
  if (cached) lastSeen.current = cached;
  else if (lastSeen.current?.id !== taskId) lastSeen.current = null;
  const task = cached ?? (open ? lastSeen.current : null);

  const zone = useTimezone();
  const focus = useFocusModeOptional();
  const questions = useAlert();
  const { confirm } = questions;
  const save = useUpdateTaskWithReschedule(questions);
  const tick = useUpdateTaskWithReschedule(questions);
  const deleteAsking = useDeleteTask(questions);
  const deleteInline = useDeleteTaskMutation();
  const stopSeries = useStopTaskSeries();

  const [form, setForm] = React.useState<TaskForm | null>(null);
  const [detailsShown, setDetailsShown] = React.useState(true);
  const [confirmingDelete, setConfirmingDelete] = React.useState(false);
  const loadedFor = React.useRef<string | null>(null);
  // The form as the record last gave it: what an edit is measured against.
  const loaded = React.useRef<TaskForm | null>(null);
  const saveGuard = usePressGuard();
  const tickGuard = usePressGuard();

  // The form is filled when the dialog opens or another task comes in. A refetched copy of the
  // same task (another window saved it) brings its new values into the fields the user has not
  // touched; touched ones keep the unsaved edits.
  React.useEffect(() => {
    if (!open) {
      loadedFor.current = null;
      loaded.current = null;
      setConfirmingDelete(false);
      return;
    }
    if (!task) return;
    if (loadedFor.current !== task.id || !loaded.current) {
      loadedFor.current = task.id;
      setForm((previous) => {
        const fresh = loadTaskForm(task, zone, previous?.horizon);
        loaded.current = fresh;
        return fresh;
      });
      setDetailsShown(true);
      setConfirmingDelete(false);
      return;
    }
    const before = loaded.current;
    const fresh = loadTaskForm(task, zone, before.horizon);
    loaded.current = fresh;
    setForm((previous) => (previous ? rebaseTaskForm(previous, before, fresh) : fresh));
  }, [open, task, zone]);

  // The typed title and description, kept if the session ends before they are saved. While a
  // save runs, the cached task already shows it (the optimistic change): what was sent stays
  // unsaved until the service confirms it, under the title the service still holds.
  const [sending, setSending] = React.useState<{ title: string; description: string; shownTitle: string } | null>(null);
  const formShown = open && task !== null && form !== null && loadedFor.current === task.id;
  const typed = !formShown || !form || !task
    ? null
    : sending
      ? { title: sending.title, description: sending.description }
      : form.title !== task.title || (form.description ?? "") !== (task.description ?? "")
        ? { title: form.title, description: form.description }
        : null;
  useKeptDraft<{ title: string; description: string }>({
    id: `task:${taskId ?? ""}`,
    label: `Task "${sending?.shownTitle ?? task?.title ?? ""}"`,
    enabled: formShown,
    unsaved: typed,
    restore: (kept) => setForm((previous) => (previous ? { ...previous, title: kept.title, description: kept.description } : previous)),
  });

  if (!task || !form || loadedFor.current !== task.id) return null;
  const shownTask = task;
  const events = getTaskEvents(shownTask);
  const saving = saveGuard.pending;
  const deleting = deleteAsking.isPending || deleteInline.isPending;
  const change = (fields: Partial<TaskForm>) => setForm((previous) => (previous ? { ...previous, ...fields } : previous));
  const close = () => onOpenChange(false);

  const submit = () => {
    const body = changedTaskFields(form, loaded.current ?? form, shownTask, zone);
    if (!body || deleting) return;
    const done = () => {
      close();
      onTaskUpdated?.();
    };
    // Nothing changed: there is nothing to write back.
    if (Object.keys(body).length === 1) return done();
    setSending({ title: form.title, description: form.description, shownTitle: shownTask.title });
    return save.mutateAsync(body, { onSuccess: done }).finally(() => setSending(null));
  };

  const toggleDone = (checked: boolean) =>
    tickGuard.run(() => {
      change({ done: checked });
      return tick.mutateAsync(
        { id: shownTask.id, status: checked ? "done" : "" },
        { onSuccess: () => onTaskUpdated?.(), onError: () => change({ done: !checked }) },
      );
    });

  const trash = () => {
    if (events.length === 0) {
      setConfirmingDelete(true);
      return;
    }
    deleteAsking.mutate(shownTask, {
      onSuccess: (_answer, variables) => {
        close();
        onTaskDeleted?.(Boolean(variables.deleteEvents));
      },
    });
  };

  const deleteWithoutEvents = () =>
    deleteInline.mutateAsync(
      { id: shownTask.id },
      {
        onSuccess: () => {
          setConfirmingDelete(false);
          close();
          onTaskDeleted?.(false);
        },
      },
    );

  const stopRepeating = async () => {
    const seriesId = shownTask.seriesId;
    if (!seriesId || !(await confirm(STOP_SERIES_QUESTION))) return;
    return stopSeries.mutateAsync(seriesId, { onSuccess: close });
  };

  const showFocus = focus !== null && !form.done;
  const focused = focus?.focusedTaskId === shownTask.id;
  const running = focused && Boolean(focus?.isRunning);
  const focusButton = () => {
    if (!focus) return;
    if (focused) {
      focus.toggleTimer();
      return;
    }
    close();
    focus.enterFocus(shownTask.id, { startTimer: true });
  };
  const openFocusMode = () => {
    if (!focus) return;
    close();
    focus.enterFocus(shownTask.id, { startTimer: false });
  };

  return (
    <ExpandableDialog
      open={open}
      onOpenChange={onOpenChange}
      headerValue={form.title}
      headerPlaceholder="Task title"
      showCheckbox
      checkboxChecked={form.done}
      onCheckboxChange={toggleDone}
      customHeader={
        <TaskTitleInput
          value={form.title}
          onChange={(title) => change({ title })}
          selectedTag={form.tag}
          onSelectTag={(tag) => change({ tag })}
          placeholder="Task title"
          autoFocus
          focusTrigger={open}
          className={cn("text-xl font-semibold", form.done && "text-muted-foreground line-through opacity-60")}
          onKeyDown={(event) => {
            if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
            event.preventDefault();
            if (canSave(form)) saveGuard.run(submit);
          }}
        />
      }
      headerActions={
        showFocus && (
          <SimpleTooltip content={running ? "Pause" : focused ? "Reprendre" : "Démarrer le focus"}>
            <Button
              variant="ghost"
              size="xs"
              aria-label={running ? "Pause" : focused ? "Reprendre" : "Démarrer le focus"}
              className={cn("h-8 w-8 p-0", running && "text-green-600 dark:text-green-400")}
              onClick={focusButton}
            >
              {running ? <Pause className="h-4 w-4" aria-hidden /> : <Play className="h-4 w-4" aria-hidden />}
            </Button>
          </SimpleTooltip>
        )
      }
      topLeftActions={
        showFocus && (
          <Button variant="outline" size="sm" className="bg-background shadow-lg" onClick={openFocusMode}>
            <Expand className="h-4 w-4" aria-hidden />
            Focus mode
          </Button>
        )
      }
      showMoreExpanded={detailsShown}
      onShowMoreToggle={setDetailsShown}
      footerLeftActions={
        <>
          {form.dateMode ? (
            <DatePicker
              date={form.date}
              onDateChange={(date) => change({ date })}
              onClear={() => change({ dateMode: false, date: undefined })}
              placeholder="Pick a date"
              usePortal={!isDesktopBuild()}
            />
          ) : (
            <>
              <FooterSelect
                label="Horizon"
                value={form.horizon}
                options={HORIZON_OPTIONS}
                onChange={(horizon) => change({ horizon: horizon as Horizon })}
              />
              <Button variant="ghost" size="xs" onClick={() => change({ dateMode: true })}>
                Set date
              </Button>
            </>
          )}
          {footerDivider}
          <FooterSelect
            label="Duration"
            value={form.duration}
            options={DURATION_OPTIONS}
            onChange={(duration) => change({ duration })}
          />
          {footerDivider}
          <TagSelector size="small" showNoTagOption selectedTag={form.tag} onSelectTag={(tag) => change({ tag })} />
        </>
      }
      actionButtons={
        <>
          <DeleteControl
            confirming={confirmingDelete}
            onConfirmingChange={setConfirmingDelete}
            onTrash={trash}
            onDelete={deleteWithoutEvents}
            deleting={deleting}
            disabled={saving}
          />
          <Button
            size="sm"
            className="shadow-lg"
            disabled={!canSave(form) || deleting}
            guard={saveGuard}
            onPress={submit}
            pendingChildren="Saving..."
          >
            Save changes
          </Button>
        </>
      }
      keyboardHints={
        <span className="inline-flex items-center gap-1.5">
          <KeyCap>esc</KeyCap> to cancel <span aria-hidden>•</span> <KeyCap>enter</KeyCap> or{" "}
          <strong className="font-semibold text-foreground">save</strong> to update
        </span>
      }
    >
      <div className="space-y-1.5">
        <h3 className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Description</h3>
        <RichTextEditor
          key={shownTask.id}
          content={form.description}
          onChange={(description) => change({ description })}
          placeholder="Add more details..."
          minHeight="60px"
        />
      </div>
      {shownTask.externalSource && shownTask.externalKey && <ExternalItemPanel task={shownTask} />}
      {events.length > 0 && <LinkedEventsList taskId={shownTask.id} events={events} onTaskUpdated={onTaskUpdated} />}
      {shownTask.seriesId ? (
        <div className="flex items-center gap-2 text-sm text-muted-foreground">
          <Repeat className="h-4 w-4" aria-hidden />
          <span>Occurrence d&apos;une tâche récurrente</span>
          <Button
            variant="ghost"
            size="xs"
            className="ml-auto"
            onPress={stopRepeating}
            pendingChildren={<><Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />Arrêter la répétition</>}
          >
            Arrêter la répétition
          </Button>
        </div>
      ) : (
        <div className="flex items-center gap-2 pb-1 text-sm text-muted-foreground">
          <RotateCcw className="h-4 w-4" aria-hidden />
          <span>Reportée {shownTask.rollupCount ?? 0} fois</span>
        </div>
      )}
    </ExpandableDialog>
  );
}
