"use client";

import * as React from "react";
import { createPortal } from "react-dom";
import { draggable } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { disableNativeDragPreview } from "@atlaskit/pragmatic-drag-and-drop/element/disable-native-drag-preview";

import { useTimelineDrag } from "@/components/layout/timeline-providers";
import { isTemporaryId } from "@/lib/queries/write";
import { taskDragData } from "@/lib/tasks/drag-data";
import type { Task } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface BacklogDragSourceProps {
  task: Task;
  children: React.ReactNode;
}

/**
 * Makes a backlog card draggable onto the days and the timeline. The browser's drag image
 * is hidden; a preview of our own follows the pointer instead, and gives way to the
 * timeline's preview while the pointer is over it. The drag ends on every drop, also one
 * cancelled with Escape or let go outside any target.
 */
export function BacklogDragSource({ task, children }: BacklogDragSourceProps) {
  const ref = React.useRef<HTMLDivElement | null>(null);
  const { isOverTimeline, setIsOverTimeline } = useTimelineDrag();
  const [pointer, setPointer] = React.useState<{ x: number; y: number } | null>(null);
  const movable = task.status !== "done" && !isTemporaryId(task.id);

  const { id, title, status, duration } = task;
  const tagColor = task.tag?.color ?? null;
  const data = React.useMemo(() => taskDragData(task, "backlog"), [id, title, status, duration, tagColor]);

  React.useEffect(() => {
    const element = ref.current;
    if (!element || !movable) return;
    return draggable({
      element,
      getInitialData: () => ({ ...data }),
      onGenerateDragPreview: ({ nativeSetDragImage }) => disableNativeDragPreview({ nativeSetDragImage }),
      onDragStart: ({ location }) => setPointer({ x: location.current.input.clientX, y: location.current.input.clientY }),
      onDrag: ({ location }) => setPointer({ x: location.current.input.clientX, y: location.current.input.clientY }),
      onDrop: () => {
        setPointer(null);
        setIsOverTimeline(false);
      },
    });
  }, [movable, data, setIsOverTimeline]);

  const dragging = pointer !== null;
  return (
    <div
      ref={ref}
      data-testid="backlog-drag-source"
      data-dragging={dragging ? "true" : undefined}
      className={cn("select-none transition-[opacity,transform] duration-150", movable && "cursor-grab", dragging && "scale-95 opacity-40")}
    >
      {children}
      {dragging &&
        !isOverTimeline &&
        createPortal(
          <div
            data-testid="backlog-drag-preview"
            className="pointer-events-none fixed z-[100] max-w-[18rem] rounded-lg border border-primary bg-card px-3 py-2 text-card-foreground shadow-lg"
            style={{ left: pointer.x + 16, top: pointer.y + 8 }}
          >
            <div className="truncate text-sm font-medium">{title}</div>
            <div className="text-xs text-muted-foreground">Drop on calendar to schedule</div>
          </div>,
          document.body,
        )}
    </div>
  );
}
