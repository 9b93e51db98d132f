"use client";

import * as React from "react";
import { createPortal } from "react-dom";
import { draggable } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { disableNativeDragPreview } from "@atlaskit/pragmatic-drag-and-drop/element/disable-native-drag-preview";

import { useTimelineDrag } from "@/components/layout/timeline-providers";
import { buildExternalItemDragData } from "@/lib/integrations/item-drag-data";
import type { ExternalItem, IntegrationProviderId } from "@/lib/types";
import { cn } from "@/lib/utils";

import { shownItemKey } from "./external-item-card";

export interface ExternalItemDragSourceProps {
  provider: IntegrationProviderId;
  item: ExternalItem;
  children: React.ReactNode;
}

interface Point {
  x: number;
  y: number;
}

/**
 * Makes an item card draggable onto the kanban's days and the timeline. The platform's drag image is
 * replaced by a preview of our own that follows the pointer, so that it looks the same everywhere and
 * the timeline can hide it while it draws the dropped slot itself.
 */
export function ExternalItemDragSource({ provider, item, children }: ExternalItemDragSourceProps) {
  const ref = React.useRef<HTMLDivElement>(null);
  const [pointer, setPointer] = React.useState<Point | null>(null);
  const { isOverTimeline, setIsOverTimeline } = useTimelineDrag();
  // The handlers are registered once per element; they read the item of the latest render.
  const latest = React.useRef({ provider, item, setIsOverTimeline });
  latest.current = { provider, item, setIsOverTimeline };

  React.useEffect(() => {
    const element = ref.current;
    if (!element) return;
    return draggable({
      element,
      getInitialData: () => ({ ...buildExternalItemDragData(latest.current.provider, latest.current.item) }),
      onGenerateDragPreview: ({ nativeSetDragImage }) => disableNativeDragPreview({ nativeSetDragImage }),
      onDragStart: ({ location }) => setPointer({ x: location.current.input.clientX, y: location.current.input.clientY }),
      onDrag: ({ location }) => setPointer({ x: location.current.input.clientX, y: location.current.input.clientY }),
      onDrop: () => {
        setPointer(null);
        latest.current.setIsOverTimeline(false);
      },
    });
  }, []);

  const dragging = pointer !== null;
  const key = shownItemKey(item, provider !== "notion");
  return (
    <>
      <div
        ref={ref}
        data-testid="external-item-drag-source"
        data-dragging={dragging || undefined}
        className={cn("transition-[opacity,transform] duration-150", dragging && "scale-95 opacity-40")}
      >
        {children}
      </div>
      {dragging &&
        !isOverTimeline &&
        createPortal(
          <div
            data-testid="external-item-drag-preview"
            className="pointer-events-none fixed left-0 top-0 z-[10000] w-64 rounded-lg border-2 border-primary bg-card p-3 shadow-lg"
            style={{ transform: `translate(${pointer.x + 16}px, ${pointer.y + 8}px)` }}
          >
            {key && <div className="font-mono text-xs text-muted-foreground">{key}</div>}
            <div className="line-clamp-2 text-sm font-medium text-foreground">{item.title}</div>
            <div className="mt-1 text-xs text-muted-foreground">Drop on calendar to create a task</div>
          </div>,
          document.body,
        )}
    </>
  );
}
