"use client";

import * as React from "react";
import { draggable } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { pointerOutsideOfPreview } from "@atlaskit/pragmatic-drag-and-drop/element/pointer-outside-of-preview";
import { setCustomNativeDragPreview } from "@atlaskit/pragmatic-drag-and-drop/element/set-custom-native-drag-preview";

import { isTemporaryId } from "@/lib/queries/write";
import { readMovableTaskDrag, taskDragData, type TaskDragSource } from "@/lib/tasks/drag-data";
import type { Task } from "@/lib/types";
import { cn } from "@/lib/utils";
import { TaskCard, type TaskCardProps } from "./task-card";

export interface DraggableTaskCardProps extends TaskCardProps {
  /** Where the drag starts, when not on a board ("backlog"). */
  dragSource?: TaskDragSource;
}

/** The key of a task in the windowed lists. */
export const taskListKey = (task: Task): string => task.id;
/** The list key of the task a drag carries, so that its card stays mounted while it is dragged. */
export const draggedTaskKey = (data: Record<string | symbol, unknown>): string | null => readMovableTaskDrag(data)?.taskId ?? null;

const PREVIEW_CLASSES =
  "max-w-[20rem] rounded-lg border border-primary bg-card p-3 text-card-foreground shadow-lg";

/**
 * Fills the drag library's preview container: a box in the card's colours holding the
 * title on one line. The title goes in as text, never as mark-up.
 */
export function renderTaskDragPreview(container: HTMLElement, title: string): void {
  const box = document.createElement("div");
  box.className = PREVIEW_CLASSES;
  box.dataset.testid = "task-drag-preview";
  const line = document.createElement("div");
  line.className = "truncate text-sm font-medium";
  line.textContent = title;
  box.append(line);
  container.append(box);
}

/** A task card that can be dragged onto the days, the highlight, the wrap-up zones and the timeline. */
export const DraggableTaskCard = React.memo(
  function DraggableTaskCard({ dragSource, className, ...props }: DraggableTaskCardProps) {
    const { task } = props;
    const ref = React.useRef<HTMLDivElement>(null);
    const done = task.status === "done";
    const movable = !done && !isTemporaryId(task.id);
    const [dragging, setDragging] = React.useState(false);

    // Registered again whenever what the drag carries changes; never for a done task.
    const { id, title, status, duration } = task;
    const tagColor = task.tag?.color ?? null;
    // Made again only when one of the fields it is made of changes.
    const data = React.useMemo(() => taskDragData(task, dragSource), [id, title, status, duration, tagColor, dragSource]);
    React.useEffect(() => {
      const element = ref.current;
      if (!element || !movable) return;
      return draggable({
        element,
        getInitialData: () => ({ ...data }),
        onGenerateDragPreview: ({ nativeSetDragImage }) =>
          setCustomNativeDragPreview({
            nativeSetDragImage,
            getOffset: pointerOutsideOfPreview({ x: "16px", y: "8px" }),
            render: ({ container }) => renderTaskDragPreview(container, data.taskTitle),
          }),
        onDragStart: () => setDragging(true),
        onDrop: () => setDragging(false),
      });
    }, [movable, data]);

    return (
      <div
        ref={ref}
        data-testid="draggable-task-card"
        data-draggable={movable ? "true" : "false"}
        data-dragging={dragging ? "true" : undefined}
        // A press that moves drags the card; it never selects the text of the cards it passes.
        className={cn("select-none", done && "opacity-70 grayscale", movable && "cursor-grab active:cursor-grabbing", className)}
      >
        <TaskCard {...props} className={cn(movable && "cursor-grab active:cursor-grabbing")} />
      </div>
    );
  },
);
