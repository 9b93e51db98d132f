"use client";

import * as React from "react";
import { Play, Plus, Timer } from "lucide-react";

import { useFocusModeOptional } from "@/components/focus/focus-mode-context";
import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { useTimezone } from "@/lib/dates/timezone";
import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { DatePicker } from "@/components/ui/date-picker";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { Label } from "@/components/ui/label";
import { RichTextEditor } from "@/components/ui/rich-text-editor";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { isDesktopBuild } from "@/lib/api/client";
import { getWindowLabel } from "@/lib/bridge";
import { BridgeEvents, emit, listenEvent } from "@/lib/bridge/events";
import { useListener } from "@/lib/bridge/use-listener";
import { useTags, useTagsNow } from "@/lib/queries/tags";
import { useCreateTask } from "@/lib/queries/tasks";
import { toast } from "@/lib/toast";
import type { Horizon, Tag } from "@/lib/types";
import { cn } from "@/lib/utils";

import {
  buildNewTask,
  forService,
  defaultContext,
  DURATION_OPTIONS,
  EMPTY_FORM,
  HORIZON_LABELS,
  HORIZONS,
  MAIN_WINDOW_ANSWER_TIMEOUT_MS,
  MAIN_WINDOW_SILENT,
  readTaskCreatedPayload,
  type CreateTaskPayload,
  type QuickAddForm,
} from "./quick-add-task";
import { TagSelector } from "./tag-selector";
import { useKeptDraft } from "@/lib/writes/use-kept-draft";

import { TaskTitleInput } from "./task-title-input";

export interface QuickAddDialogProps {
  /** Called after a creation succeeded. */
  onTaskCreated?: () => void;
  /** No floating plus button. */
  hideButton?: boolean;
  /** No hint strip at the bottom of the screen. */
  hideHints?: boolean;
  /** The date picker's month grid opens in place instead of in a portal. */
  disableDatePickerPortal?: boolean;
}

// The quick-add panel is the "quick-add" window of the desktop build; it never becomes anything else.
function isQuickAddPanel(): boolean {
  return typeof window !== "undefined" && isDesktopBuild() && getWindowLabel() === "quick-add";
}

function Divider() {
  return <div aria-hidden className="mx-1 h-4 w-px bg-border" />;
}

function Key({ children }: { children: React.ReactNode }) {
  return <kbd className="rounded border bg-secondary px-1.5 py-0.5 font-mono text-[10px] text-secondary-foreground">{children}</kbd>;
}

/**
 * Creates a task from a title and a few choices. In the main window (and the web build) it
 * creates the task itself; in the quick-add panel it hands the task to the main window and
 * waits for its answer.
 */
export function QuickAddDialog({ onTaskCreated, hideButton = false, hideHints = false, disableDatePickerPortal = false }: QuickAddDialogProps) {
  const { isOpen, prefilledDate, startFocus, openQuickAdd, closeQuickAdd } = useQuickAddTask();
  const focusMode = useFocusModeOptional();
  const zone = useTimezone();
  const [isPanel] = React.useState(isQuickAddPanel);
  // Only the main window runs focus mode: the panel asks it for the timer, the dashboard
  // offers the focus form only while its focus mode is there.
  const focusForm = startFocus && (isPanel || focusMode !== null);

  const [form, setForm] = React.useState<QuickAddForm>(EMPTY_FORM);
  const update = React.useCallback((change: Partial<QuickAddForm>) => setForm((current) => ({ ...current, ...change })), []);
  const reset = React.useCallback(() => setForm(EMPTY_FORM), []);

  const create = useCreateTask();
  const tags = useTags();
  const tagsNow = useTagsNow();

  // The panel's wait for the main window: set when "create-task" goes out, cleared by the answer
  // (or by giving up), which also gives the press guard back.
  const guard = usePressGuard();
  const [waiting, setWaitingState] = React.useState(false);
  const waitTimer = React.useRef<number | null>(null);
  const waitEnded = React.useRef<(() => void) | null>(null);
  const setWaiting = React.useCallback((next: boolean) => {
    setWaitingState(next);
    if (waitTimer.current !== null) window.clearTimeout(waitTimer.current);
    waitTimer.current = null;
    if (!next) {
      waitEnded.current?.();
      waitEnded.current = null;
    }
  }, []);
  React.useEffect(() => () => {
    if (waitTimer.current !== null) window.clearTimeout(waitTimer.current);
  }, []);

  const busy = waiting || guard.pending;

  // What was typed, kept if the session ends before the task is created (the panel hands
  // its text to the main window, which keeps its own).
  useKeptDraft<string>({
    id: "quick-add",
    label: "Quick add",
    enabled: isOpen && !isPanel,
    unsaved: form.title.trim() === "" ? null : form.title,
    restore: (title) => update({ title }),
  });

  React.useEffect(() => {
    if (isOpen && prefilledDate) update({ dateMode: true, pickedDate: prefilledDate });
  }, [isOpen, prefilledDate, update]);

  React.useEffect(() => {
    if (isOpen && focusForm) setForm((current) => (current.detailsOpen ? { ...current, detailsOpen: false } : current));
  }, [isOpen, focusForm]);

  // While a default context exists, a form without a tag takes it ("No tag" falls back to it).
  React.useEffect(() => {
    if (!isOpen || form.tag) return;
    const fallback = defaultContext(tags.data);
    if (fallback) update({ tag: fallback });
  }, [isOpen, tags.data, form.tag, update]);

  const finishCreated = React.useCallback(() => {
    reset();
    closeQuickAdd();
    onTaskCreated?.();
  }, [reset, closeQuickAdd, onTaskCreated]);
  const finishRef = React.useRef(finishCreated);
  finishRef.current = finishCreated;

  // The panel hears the main window's answer for its whole life.
  const listenAnswers = React.useCallback(
    () =>
      listenEvent<unknown>(BridgeEvents.TASK_CREATED, (payload, { sender }) => {
        // Only the main window creates tasks; anything else that says so is not believed.
        if (sender !== "main") return;
        const answer = readTaskCreatedPayload(payload);
        if (!answer) return;
        setWaiting(false);
        if (answer.success) finishRef.current();
        else toast.error(answer.error);
      }),
    [setWaiting],
  );
  useListener(isPanel ? listenAnswers : null);

  const send = async () => {
    // A press that came before the tags did still files the task under the default context.
    const tag = form.tag ?? defaultContext(await tagsNow());
    const task = buildNewTask({ ...form, tag }, focusForm, zone);

    if (isPanel) {
      console.log("[quick-add] Emitting CREATE_TASK event");
      const ended = new Promise<void>((resolve) => {
        waitEnded.current = resolve;
      });
      setWaiting(true);
      // The main window may not be there to answer: give up after a while, keeping the text.
      waitTimer.current = window.setTimeout(() => {
        setWaiting(false);
        toast.error(MAIN_WINDOW_SILENT);
      }, MAIN_WINDOW_ANSWER_TIMEOUT_MS);
      const payload: CreateTaskPayload = { ...task, startFocus: focusForm };
      void emit(BridgeEvents.CREATE_TASK, payload);
      return ended;
    }

    const focusAfter = focusForm ? focusMode : null;
    return create.mutateAsync(forService(task, zone), {
      onSuccess: (created) => {
        finishRef.current();
        if (focusAfter && created?.id) focusAfter.enterFocus(created.id, { startTimer: true });
      },
    });
  };

  const submit = () => {
    if (form.title.trim() === "") return;
    if (!guard.run(send)) console.log("[quick-add] Already submitting, ignoring");
  };

  const onTitleKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    submit();
  };

  // A close from the dialog itself (Escape, a click outside) also empties the form; a close from
  // elsewhere only changes the quick-add state and keeps what was typed.
  const onOpenChange = (open: boolean) => {
    if (open) return;
    closeQuickAdd();
    reset();
  };

  const datePortal = !disableDatePickerPortal && !isDesktopBuild();
  const canSubmit = form.title.trim() !== "" && !busy;

  const footer = (
    <>
      {!focusForm && (
        <>
          {form.dateMode ? (
            <DatePicker
              date={form.pickedDate ?? undefined}
              onDateChange={(date) => update({ pickedDate: date ?? null })}
              onClear={() => update({ dateMode: false, pickedDate: null })}
              placeholder="Pick a date"
              usePortal={datePortal}
              size="xs"
            />
          ) : (
            <>
              <Select value={form.horizon} onValueChange={(value) => update({ horizon: value as Horizon })}>
                <SelectTrigger aria-label="Horizon" className="h-7 w-auto gap-1 border-0 bg-transparent px-2 text-xs focus:ring-0 focus:ring-offset-0">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {HORIZONS.map((horizon) => (
                    <SelectItem key={horizon} value={horizon} className="text-xs">
                      {HORIZON_LABELS[horizon]}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
              <Button variant="ghost" size="xs" className="text-muted-foreground" onClick={() => update({ dateMode: true })}>
                Set date
              </Button>
            </>
          )}
          <Divider />
        </>
      )}
      <Select value={form.duration} onValueChange={(value) => update({ duration: value })}>
        <SelectTrigger aria-label="Duration" className="h-7 w-auto gap-1 border-0 bg-transparent px-2 text-xs focus:ring-0 focus:ring-offset-0">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {DURATION_OPTIONS.map((option) => (
            <SelectItem key={option.value} value={option.value} className="text-xs">
              {option.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
      <Divider />
      <TagSelector
        selectedTag={form.tag}
        onSelectTag={(tag: Tag | null) => update({ tag })}
        size="small"
        showNoTagOption
      />
    </>
  );

  const details = focusForm ? null : (
    <div className="space-y-1.5">
      <Label className="text-xs text-muted-foreground">Description</Label>
      <RichTextEditor
        content={form.description}
        onChange={(description) => update({ description })}
        placeholder="Add more details..."
        minHeight="60px"
      />
    </div>
  );

  const submitButton = (
    <Button onClick={submit} disabled={!canSubmit} className="shadow-lg">
      {focusForm ? (
        <>
          <Play className="h-4 w-4" />
          {busy ? "Starting..." : "Start focus"}
        </>
      ) : busy ? (
        "Creating..."
      ) : (
        "Create task"
      )}
    </Button>
  );

  const focusPill = focusForm ? (
    <div className="flex items-center gap-1.5 rounded-full border bg-background px-3 py-1.5 text-xs font-medium shadow-sm">
      <Timer className="h-3.5 w-3.5 text-primary" />
      <span>Focus mode</span>
      <span className="text-muted-foreground">· ↵ starts the timer</span>
    </div>
  ) : null;

  const hints = hideHints ? null : (
    <span className="flex items-center gap-1.5">
      <Key>esc</Key>
      <span>or click outside to cancel</span>
      <span aria-hidden>•</span>
      <Key>enter</Key>
      {focusForm ? (
        <>
          <span>to</span>
          <strong className="font-semibold text-foreground">create &amp; start timer</strong>
        </>
      ) : (
        <>
          <span>or</span>
          <strong className="font-semibold text-foreground">create</strong>
          <span>to save</span>
        </>
      )}
    </span>
  );

  return (
    <>
      {!hideButton && (
        <Button
          aria-label="Quick add task"
          size="icon"
          className={cn("fixed bottom-6 right-6 z-40 h-14 w-14 rounded-full shadow-lg")}
          onClick={() => openQuickAdd()}
        >
          <Plus className="h-6 w-6" />
        </Button>
      )}
      <ExpandableDialog
        open={isOpen}
        onOpenChange={onOpenChange}
        headerPlaceholder={focusForm ? "What are you focusing on?" : "What do you need to do?"}
        headerValue={form.title}
        customHeader={
          <TaskTitleInput
            value={form.title}
            onChange={(title) => update({ title })}
            selectedTag={form.tag}
            onSelectTag={(tag) => update({ tag })}
            placeholder={focusForm ? "What are you focusing on?" : "What do you need to do?"}
            onKeyDown={onTitleKeyDown}
            autoFocus
            focusTrigger={isOpen}
          />
        }
        showMoreExpanded={focusForm ? false : form.detailsOpen}
        onShowMoreToggle={(detailsOpen) => update({ detailsOpen })}
        footerLeftActions={footer}
        actionButtons={submitButton}
        topLeftActions={focusPill}
        keyboardHints={hints}
      >
        {details}
      </ExpandableDialog>
    </>
  );
}
