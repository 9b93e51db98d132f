"use client";

import { dropTargetForElements } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { ArrowRight, CheckCircle2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";

import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { Textarea } from "@/components/ui/textarea";
import { useHighlightTask, useSaveHighlight, useSetHighlight } from "@/lib/queries/tasks";
import { readMovableTaskDrag } from "@/lib/tasks/drag-data";
import { cn } from "@/lib/utils";

export interface HighlightStepProps {
  day: Date;
  onNext: () => void;
}

/** Names the day's Highlight, by typing it or by dropping a task on the block. */
export function HighlightStep({ day, onNext }: HighlightStepProps) {
  const highlight = useHighlightTask(day);
  const save = useSaveHighlight(day);
  const setAsHighlight = useSetHighlight(day);
  const task = highlight.data;
  const [text, setText] = useState(task?.title ?? "");
  const [dragOver, setDragOver] = useState(false);
  const ref = useRef<HTMLDivElement | null>(null);

  // The text follows the highlight's title whenever that title changes.
  const title = task?.title ?? "";
  useEffect(() => setText(title), [title]);

  const loading = highlight.isLoading;
  const guard = usePressGuard();
  const saving = guard.pending || setAsHighlight.isPending;
  const done = task?.status === "done";

  // Kept in a ref so the drop target is registered once, not on every keystroke.
  const onDropRef = useRef<(taskId: string, title: string) => void>(() => {});
  onDropRef.current = (taskId, droppedTitle) => {
    setText(droppedTitle);
    setAsHighlight.mutate(taskId, { onSuccess: onNext });
  };
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    return dropTargetForElements({
      element,
      canDrop: ({ source }) => readMovableTaskDrag(source.data) !== null,
      onDragEnter: () => setDragOver(true),
      onDragLeave: () => setDragOver(false),
      onDrop: ({ source }) => {
        setDragOver(false);
        const drag = readMovableTaskDrag(source.data);
        if (drag) onDropRef.current(drag.taskId, drag.taskTitle);
      },
    });
  }, []);

  const submit = () => {
    const trimmed = text.trim();
    if (!trimmed || setAsHighlight.isPending) return;
    return save.mutateAsync(trimmed, { onSuccess: onNext });
  };

  return (
    <div
      ref={ref}
      data-testid="highlight-step"
      data-drag-over={dragOver || undefined}
      className={cn("flex flex-col gap-4 rounded-xl p-4 transition-colors", dragOver && "bg-primary/5 ring-2 ring-inset ring-primary/20")}
    >
      <div>
        <h2 className="text-xl font-semibold">Highlight of the Day</h2>
        <p className="text-sm text-muted-foreground">
          Enter your highlight of the day. What do you want to accomplish the most today?
        </p>
      </div>
      <Textarea
        aria-label="Highlight of the Day"
        value={text}
        onChange={(event) => setText(event.target.value)}
        placeholder={loading ? "Loading..." : "What's the one thing you want to accomplish today?"}
        disabled={loading || saving}
        className={cn(done && "text-muted-foreground line-through")}
      />
      <Button
        variant="outline"
        className="w-full"
        disabled={!text.trim() || loading || setAsHighlight.isPending}
        guard={guard}
        onPress={submit}
        pendingChildren={<>Saving...<ArrowRight size={16} /></>}
      >
        {setAsHighlight.isPending ? "Saving..." : "Next"}
        <ArrowRight size={16} />
      </Button>
      {done && (
        <p className="flex items-center gap-2 text-sm font-medium text-green-600">
          <CheckCircle2 size={16} /> Completed!
        </p>
      )}
    </div>
  );
}
