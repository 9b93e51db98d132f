"use client";

import * as React from "react";
import { monitorForElements } from "@atlaskit/pragmatic-drag-and-drop/element/adapter";
import { AnimatePresence } from "framer-motion";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";

import { cn } from "@/lib/utils";

export interface WindowedListProps<T> {
  items: readonly T[];
  /** A stable key per item; also what `dragKeyOf` answers for the item being dragged. */
  getKey: (item: T) => string;
  renderItem: (item: T, index: number) => React.ReactNode;
  /** The height expected of an item before it has been drawn; drawn items are measured. */
  estimateSize: (item: T) => number;
  /** Pixels between two items. */
  gap?: number;
  /** Items mounted beyond each end of the view. */
  overscan?: number;
  /**
   * Whether the list mounts its items at all. A list out of sight along the other axis (a day of
   * the board scrolled sideways) keeps its height and mounts nothing.
   */
  active?: boolean;
  /** Reads the key of the item a drag carries, so that the item stays mounted while it is dragged. */
  dragKeyOf?: (data: Record<string | symbol, unknown>) => string | null;
  /** Items that leave the list play their exit animation (framer-motion) before they go. */
  exitAnimations?: boolean;
  className?: string;
  itemClassName?: string;
  "data-testid"?: string;
}

const INDEX = "data-index";
const neverAdjust = () => false;

/** The nearest ancestor that scrolls vertically; the document's scroller when none does. */
export function scrollParentOf(element: HTMLElement | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === "auto" || overflowY === "scroll") return node;
  }
  return ((document.scrollingElement ?? document.documentElement) as HTMLElement | null) ?? null;
}

/**
 * Options that make a virtualizer only watch what scrolls: the screens own their scroll
 * positions (the board's strip is shared by every day and scrolled by the board itself), so the
 * virtualizer never writes one, neither when it attaches nor when an item's measured height
 * differs from its estimate.
 */
export function watchOnly(element: () => HTMLElement | null, horizontal = false) {
  return {
    scrollToFn: () => {},
    initialOffset: () => {
      const scroller = element();
      return scroller ? (horizontal ? scroller.scrollLeft : scroller.scrollTop) : 0;
    },
  };
}

/** The indices to mount: the view with its margin, plus the items that hold the focus or are being dragged. */
export function withPinned(range: Range, pinned: readonly number[]): number[] {
  const indices = defaultRangeExtractor(range);
  const extra = pinned.filter((index) => index >= 0 && index < range.count && !indices.includes(index));
  return extra.length === 0 ? indices : [...indices, ...extra].sort((a, b) => a - b);
}

/**
 * Whether the list lies within a screen of the view of what scrolls it. A list far above or
 * below (another bucket of the same page) mounts none of its items; the virtualizer alone
 * would keep the items at its nearer end. Changes only when the answer does.
 */
function useNearView(scroller: HTMLElement | null, top: number, height: number): boolean {
  const [near, setNear] = React.useState(true);
  React.useEffect(() => {
    if (!scroller) return;
    const check = () => {
      const offset = scroller.scrollTop;
      const view = scroller.clientHeight;
      setNear(top + height >= offset - view && top <= offset + 2 * view);
    };
    check();
    scroller.addEventListener("scroll", check, { passive: true });
    return () => scroller.removeEventListener("scroll", check);
  }, [scroller, top, height]);
  return near;
}

/**
 * A list whose items are mounted only while they are in view, plus a margin, inside whatever
 * scrolls it: a page, a panel or the board's strip. The list keeps the height of all its items,
 * so the scroll bar and the drop areas stay as they are; an item that holds the keyboard focus or
 * is being dragged stays mounted when it leaves the view, so neither the focus nor the drag is lost.
 */
export function WindowedList<T>({
  items,
  getKey,
  renderItem,
  estimateSize,
  gap = 0,
  overscan = 6,
  active = true,
  dragKeyOf,
  exitAnimations = false,
  className,
  itemClassName,
  "data-testid": testId,
}: WindowedListProps<T>) {
  const listRef = React.useRef<HTMLDivElement>(null);
  const [scroller, setScroller] = React.useState<HTMLElement | null>(null);
  const [margin, setMargin] = React.useState(0);
  const [focusedKey, setFocusedKey] = React.useState<string | null>(null);
  const [draggedKey, setDraggedKey] = React.useState<string | null>(null);

  // The items come in a render of their own, after the list's first commit: as a transition,
  // which React builds in slices, so a page whose lists all mount at once never holds the
  // browser for all their items together (an update made here otherwise renders at once,
  // inside the commit that mounted the page).
  React.useLayoutEffect(() => {
    const found = scrollParentOf(listRef.current);
    React.startTransition(() => setScroller(found));
  }, []);

  // The first items placed are those in view; the margin beyond each end comes once they have
  // been painted, in a render of its own, so a page's first screenful costs only what it shows.
  const [widened, setWidened] = React.useState(false);
  React.useEffect(() => {
    if (!scroller || widened) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => React.startTransition(() => setWidened(true)));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [scroller, widened]);

  // Where the list starts inside what scrolls it: whatever stands above it (a header, other
  // lists) moves it, so it is read again after each render and whenever the scrolled content
  // changes size. One read per list, never per item.
  const measureMargin = React.useCallback(() => {
    const list = listRef.current;
    if (!list || !scroller) return;
    const top = Math.round(list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
    setMargin((current) => (current === top ? current : top));
  }, [scroller]);
  React.useLayoutEffect(measureMargin);
  React.useEffect(() => {
    if (!scroller || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => measureMargin());
    observer.observe(scroller);
    for (const child of Array.from(scroller.children)) observer.observe(child);
    return () => observer.disconnect();
  }, [scroller, measureMargin]);

  const latestDragKey = React.useRef(dragKeyOf);
  latestDragKey.current = dragKeyOf;
  const watchesDrags = dragKeyOf !== undefined;
  React.useEffect(() => {
    if (!watchesDrags) return;
    return monitorForElements({
      onDragStart: ({ source }) => setDraggedKey(latestDragKey.current?.(source.data) ?? null),
      onDrop: () => setDraggedKey(null),
    });
  }, [watchesDrags]);

  const keys = React.useMemo(() => items.map(getKey), [items, getKey]);
  const pinned = React.useMemo(
    () => [focusedKey, draggedKey].filter((key): key is string => key !== null).map((key) => keys.indexOf(key)),
    [keys, focusedKey, draggedKey],
  );

  const virtualizer = useVirtualizer<HTMLElement, HTMLDivElement>({
    count: items.length,
    getScrollElement: () => scroller,
    estimateSize: (index) => estimateSize(items[index]!),
    getItemKey: (index) => keys[index] ?? index,
    gap,
    overscan: widened ? overscan : 0,
    scrollMargin: margin,
    rangeExtractor: (range) => withPinned(range, pinned),
    ...watchOnly(() => scroller),
    // Heights come from the size observer, after the browser's own layout: reading one as an
    // item mounts would force a layout of the page for every item.
    measureElement: (element, entry, instance) => {
      const box = entry?.borderBoxSize?.[0];
      if (box) return Math.round(box.blockSize);
      const index = instance.indexFromElement(element);
      return instance.itemSizeCache.get(keys[index] ?? index) ?? estimateSize(items[index]!);
    },
    // The first paint already knows the view's height, before the size observer has reported.
    ...(scroller ? { initialRect: { width: scroller.clientWidth, height: scroller.clientHeight } } : {}),
  });

  virtualizer.shouldAdjustScrollPositionOnItemSizeChange = neverAdjust;
  const total = virtualizer.getTotalSize();
  const near = useNearView(scroller, margin, total);
  const rows = scroller ? virtualizer.getVirtualItems() : [];
  const pinnedKeys = [focusedKey, draggedKey];
  const shown = active && near ? rows : rows.filter((row) => pinnedKeys.includes(String(row.key)));
  return (
    <div
      ref={listRef}
      data-testid={testId}
      // Busy until it has placed its items and their margin, a moment after it first mounts.
      aria-busy={widened ? undefined : true}
      className={cn("relative w-full", className)}
      style={{ height: total }}
      onFocus={(event) => {
        const holder = (event.target as Element).closest<HTMLElement>(`[${INDEX}]`);
        const index = holder ? Number(holder.getAttribute(INDEX)) : -1;
        setFocusedKey(keys[index] ?? null);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedKey(null);
      }}
    >
      <Presence enabled={exitAnimations}>
      {shown.map((row) => (
        <div
          key={row.key}
          ref={virtualizer.measureElement}
          {...{ [INDEX]: row.index }}
          className={cn("absolute left-0 top-0 w-full", itemClassName)}
          style={{ transform: `translateY(${row.start - margin}px)` }}
        >
          {renderItem(items[row.index]!, row.index)}
        </div>
      ))}
      </Presence>
    </div>
  );
}

function Presence({ enabled, children }: { enabled: boolean; children: React.ReactNode }) {
  return enabled ? <AnimatePresence initial={false}>{children}</AnimatePresence> : <>{children}</>;
}
