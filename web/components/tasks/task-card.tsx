"use client";

import * as React from "react";
import { flushSync } from "react-dom";
import { AlertTriangle, Calendar, Crown, ExternalLink, Pause, Play, Repeat, RotateCcw } from "lucide-react";

import { useFocusModeOptional, type FocusModeValue } from "@/components/focus/focus-mode-context";
import { TrackedTime } from "@/components/focus/tracked-time";
import { INTEGRATION_PROVIDERS, isIntegrationProviderId } from "@/components/integrations/providers";
import { useTimezone } from "@/lib/dates/timezone";
import { AnimatedCheckbox } from "@/components/ui/animated-checkbox";
import { Badge } from "@/components/ui/badge";
import { Card } from "@/components/ui/card";
import { usePressGuard } from "@/components/ui/press-guard";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { followExternalLink, safeExternalHref } from "@/lib/external-links";
import { formatPlannedDuration, formatTrackedSeconds, plannedMinutes, taskDatePart, type LabelTone } from "@/lib/tasks/card-labels";
import { htmlToText } from "@/lib/text";
import type { Tag, Task } from "@/lib/types";
import { cn } from "@/lib/utils";
import { TagSelector, TagSelectorStandIn } from "./tag-selector";

export interface TaskCardActions {
  onToggleComplete: (taskId: string, checked: boolean) => void;
  onEdit: (taskId: string) => void;
  onUpdateTag: (taskId: string, tagId: string | null) => void;
  /** Passed by the lists; the card itself offers no delete. */
  onDelete?: (taskId: string) => void;
}

export interface TaskCardProps extends TaskCardActions {
  task: Task;
  className?: string;
}

// Marks the card's own controls: a click on one (or in a menu it opened, whose
// React events bubble here through the portal) is not a click on the card.
const CONTROL = { "data-card-control": "" } as const;
const stop = (event: React.SyntheticEvent) => event.stopPropagation();

const TONE_CLASSES: Record<LabelTone, string> = {
  overdue: "font-medium text-destructive",
  urgent: "font-medium text-orange-500",
  plain: "text-muted-foreground",
};

// The height of a card before it is drawn: the padding and border, the title row, the
// description line and the bottom row. The windowed lists place the cards they have not
// measured yet with it, and a card of their margin out of sight is neither laid out nor
// painted (content-visibility), keeping this height until it has been drawn once (then the
// height it had).
const CARD_HEIGHT = 74;
const CARD_HEIGHT_WITH_DESCRIPTION = 94;

export function estimatedCardHeight(task: Task): number {
  return task.description ? CARD_HEIGHT_WITH_DESCRIPTION : CARD_HEIGHT;
}

// The controls that are drawn again when the card is visited (see useVisited), named so
// that a keyboard focus that landed on one can be handed to its successor.
const PART = "data-card-part";

function isCardClick(event: React.MouseEvent<HTMLElement>): boolean {
  const target = event.target as Node | null;
  // Outside the card's own element: a portal's content (a menu, a tooltip) that React bubbled here.
  if (!target || !event.currentTarget.contains(target)) return false;
  return !(target instanceof Element && target.closest("[data-card-control]"));
}

/** Tracks whether the pointer is over the card for focus mode, and lets go when the card goes while under it. */
function useHoverReport(focus: FocusModeValue | null, taskId: string): { onPointerEnter?: () => void; onPointerLeave?: () => void } {
  const hovered = React.useRef(false);
  const setHoveredTask = focus?.setHoveredTask;
  React.useEffect(
    () => () => {
      if (hovered.current) setHoveredTask?.(null);
      hovered.current = false;
    },
    [setHoveredTask],
  );
  if (!setHoveredTask) return {};
  return {
    onPointerEnter: () => {
      hovered.current = true;
      setHoveredTask(taskId);
    },
    onPointerLeave: () => {
      hovered.current = false;
      setHoveredTask(null);
    },
  };
}

/**
 * Whether the user has come near the card: the pointer entered it or the focus came into
 * it. Until then the card draws no tooltips: a board shows hundreds of cards that are never
 * touched, and a tooltip costs more to mount than most of a card. The controls that carry
 * one are drawn again with it, so the pointer's entry switches at once (a press always lands
 * on the control that stays), and a focus that landed on one is handed on to its successor.
 */
function useVisited(card: React.RefObject<HTMLElement>) {
  const [visited, setVisited] = React.useState(false);
  const refocus = React.useRef<string | null>(null);
  React.useLayoutEffect(() => {
    const part = refocus.current;
    refocus.current = null;
    const element = card.current;
    if (!visited || part === null || !element || element.contains(document.activeElement)) return;
    const holder = element.querySelector<HTMLElement>(`[${PART}="${part}"]`);
    const control = holder?.matches("button, a[href]") ? holder : holder?.querySelector<HTMLElement>("button, a[href]");
    control?.focus();
  }, [visited, card]);
  if (visited) return { visited };
  return {
    visited,
    onPointerEnter: () => flushSync(() => setVisited(true)),
    onFocus: (event: React.FocusEvent) => {
      refocus.current = (event.target as Element).closest(`[${PART}]`)?.getAttribute(PART) ?? null;
      setVisited(true);
    },
  };
}

/**
 * The card's tag selector. Until it is first used it is its stand-in: the real selector
 * (its menu, its collection of tags, the tags query) is mounted by the press that opens it,
 * open, or by a keyboard focus, which it then receives. A press opens it as the selector
 * itself does: a mouse on the way down, a touch or a pen with the tap.
 */
function CardTagSelector({ tag, onSelectTag }: { tag: Tag | null; onSelectTag: (tag: Tag | null) => void }) {
  const [mounted, setMounted] = React.useState<"closed" | "open" | null>(null);
  const holder = React.useRef<HTMLSpanElement>(null);
  const handFocus = React.useRef(false);
  const tapping = React.useRef(false);
  React.useLayoutEffect(() => {
    if (!mounted || !handFocus.current) return;
    handFocus.current = false;
    holder.current?.querySelector<HTMLElement>("[role=combobox]")?.focus();
  }, [mounted]);

  const standIn = {
    onPointerDown: (event: React.PointerEvent) => {
      if (event.pointerType !== "mouse") {
        tapping.current = true;
        return;
      }
      if (event.button !== 0 || event.ctrlKey) return;
      event.preventDefault();
      setMounted("open");
    },
    onClick: () => {
      if (!tapping.current) return;
      tapping.current = false;
      setMounted("open");
    },
    onFocus: () => {
      if (tapping.current) return;
      handFocus.current = true;
      setMounted("closed");
    },
  };
  return (
    <span
      ref={holder}
      {...CONTROL}
      onClick={stop}
      className={cn("ml-auto min-w-0 transition-opacity", !tag && "opacity-0 focus-within:opacity-80 group-hover/card:opacity-80")}
    >
      {mounted ? (
        <TagSelector size="small" showNoTagOption selectedTag={tag} onSelectTag={onSelectTag} defaultOpen={mounted === "open"} />
      ) : (
        <TagSelectorStandIn size="small" showNoTagOption selectedTag={tag} {...standIn} />
      )}
    </span>
  );
}

interface FocusButtonProps {
  focus: FocusModeValue;
  task: Task;
  focused: boolean;
  running: boolean;
  withTooltip: boolean;
}

function FocusButton({ focus, task, focused, running, withTooltip }: FocusButtonProps) {
  const label = running ? "Pause" : focused ? "Reprendre" : "Démarrer le focus (Espace)";
  return (
    <SimpleTooltip content={withTooltip ? label : null}>
      <button
        type="button"
        {...CONTROL}
        data-card-part="focus"
        aria-label={label}
        onClick={(event) => {
          event.stopPropagation();
          if (focused) focus.toggleTimer();
          else focus.enterFocus(task.id, { startTimer: true });
        }}
        className={cn(
          "absolute left-0 top-1/2 inline-flex h-5 w-5 -translate-y-1/2 items-center justify-center rounded-full transition-opacity",
          running ? "bg-green-500/15 text-green-600 dark:text-green-400" : "bg-secondary text-muted-foreground hover:text-foreground",
          focused ? "opacity-100" : "opacity-0 focus-visible:opacity-100 group-hover/card:opacity-100",
        )}
      >
        {running ? <Pause aria-hidden className="h-3 w-3" /> : <Play aria-hidden className="h-3 w-3" />}
      </button>
    </SimpleTooltip>
  );
}

function TimeBadge({ task, focus, focused, running }: { task: Task; focus: FocusModeValue | null; focused: boolean; running: boolean }) {
  const planned = formatPlannedDuration(plannedMinutes(task));
  const tracked = task.trackedSeconds ?? 0;
  const showTracked = focus !== null && (focused || tracked > 0);
  return (
    <Badge
      variant="secondary"
      data-testid="task-time"
      className={cn(
        "shrink-0 px-1.5 py-0 text-[10px] font-medium tabular-nums",
        running ? "bg-green-500/15 text-green-700 hover:bg-green-500/15 dark:text-green-400" : "text-muted-foreground",
      )}
    >
      {showTracked &&
        (focused && focus ? (
          <TrackedTime getSeconds={focus.getElapsedSeconds} running={running} format={formatTrackedSeconds} />
        ) : (
          <span>{formatTrackedSeconds(tracked)}</span>
        ))}
      {showTracked && "/"}
      {planned}
    </Badge>
  );
}

function ImportMark({ task, withTooltip }: { task: Task; withTooltip: boolean }) {
  if (!isIntegrationProviderId(task.externalSource)) return null;
  const provider = INTEGRATION_PROVIDERS[task.externalSource];
  const Icon = provider.icon;
  let tooltip = task.externalKey && provider.showKey ? `${task.externalKey} — ${provider.title}` : provider.title;
  if (task.externalSyncError) tooltip += ` — not synced: ${task.externalSyncError}`;
  return (
    <SimpleTooltip content={withTooltip ? tooltip : null}>
      <span data-testid="import-mark" aria-label={tooltip} className={cn("inline-flex items-center gap-0.5", provider.brandColorClassName)}>
        <Icon size={12} />
        {task.externalSyncError && <AlertTriangle aria-hidden className="h-3 w-3 text-amber-500" />}
      </span>
    </SimpleTooltip>
  );
}

function DatePartView({ task }: { task: Task }) {
  const zone = useTimezone();
  const part = taskDatePart(task, zone);
  if (!part) return null;
  if (part.kind === "rollover") {
    return (
      <span data-testid="task-date" data-tone="overdue" className="inline-flex items-center gap-1 font-medium text-destructive">
        <span className="relative inline-flex h-4 w-4 items-center justify-center" aria-label={`Rolled over ${part.count} times`}>
          <RotateCcw aria-hidden className="absolute inset-0 h-4 w-4" />
          <span className="relative text-[7px] font-bold leading-none">{part.count}</span>
        </span>
        {part.text}
      </span>
    );
  }
  const { label, highlight } = part;
  return (
    <span data-testid="task-date" data-tone={label.tone} className={cn("inline-flex items-center gap-1", TONE_CLASSES[label.tone])}>
      {highlight ? (
        <Crown aria-label="Highlight" className="h-3 w-3 text-orange-500" />
      ) : (
        <Calendar aria-hidden className="h-3 w-3" />
      )}
      {label.text}
    </span>
  );
}

/** One task in the lists and boards: complete it, open it, change its tag, focus on it. */
export const TaskCard = React.memo(function TaskCard({ task, onToggleComplete, onEdit, onUpdateTag, className }: TaskCardProps) {
  const focus = useFocusModeOptional();
  const done = task.status === "done";
  const focused = focus !== null && focus.focusedTaskId === task.id;
  const running = focused && focus.isRunning;
  const showFocusButton = focus !== null && !done;
  const hover = useHoverReport(focus, task.id);
  // The two presses of a double click on the box are one tick, not a tick and its undo.
  const tickGuard = usePressGuard();
  const ref = React.useRef<HTMLDivElement>(null);
  const { visited, onPointerEnter: visit, onFocus } = useVisited(ref);

  const sourceHref = task.externalUrl && !task.externalSource ? safeExternalHref(task.externalUrl) : null;
  const description = task.description ? htmlToText(task.description) : "";
  const pickTag = React.useCallback((tag: Tag | null) => onUpdateTag(task.id, tag?.id ?? null), [onUpdateTag, task.id]);

  return (
    <Card
      ref={ref}
      data-testid="task-card"
      data-task-id={task.id}
      data-status={task.status}
      onClick={(event) => {
        if (isCardClick(event)) onEdit(task.id);
      }}
      onPointerEnter={() => {
        visit?.();
        hover.onPointerEnter?.();
      }}
      onPointerLeave={hover.onPointerLeave}
      onFocus={onFocus}
      style={{ containIntrinsicBlockSize: `auto ${description ? CARD_HEIGHT_WITH_DESCRIPTION : CARD_HEIGHT}px` }}
      className={cn(
        "group/card flex cursor-pointer items-start gap-2.5 p-3 duration-200 animate-in fade-in-0 slide-in-from-bottom-2.5",
        "transition-[box-shadow,transform] hover:-translate-y-0.5 hover:shadow-md",
        "[content-visibility:auto]",
        className,
      )}
    >
      <span {...CONTROL} onClick={stop} className="mt-px inline-flex">
        <AnimatedCheckbox
          checked={done}
          onChange={(checked) => tickGuard.run(() => onToggleComplete(task.id, checked))}
          className="h-5 w-5"
          aria-label={done ? `Mark "${task.title}" as not done` : `Complete "${task.title}"`}
        />
      </span>

      <div className={cn("flex min-w-0 flex-1 flex-col gap-1", done && "opacity-70")}>
        <div className="relative flex min-w-0 items-center gap-1.5">
          {showFocusButton && <FocusButton focus={focus} task={task} focused={focused} running={running} withTooltip={visited} />}
          <span
            data-testid="task-title"
            className={cn(
              "min-w-0 flex-1 truncate text-sm leading-5 transition-[padding]",
              done && "text-muted-foreground line-through",
              showFocusButton && (focused ? "pl-6" : "group-hover/card:pl-6"),
            )}
          >
            {task.title}
          </span>
          {sourceHref && (
            <SimpleTooltip content={visited ? "Open in source tool" : null}>
              <a
                {...CONTROL}
                data-card-part="source"
                href={sourceHref}
                target="_blank"
                rel="noopener noreferrer"
                aria-label="Open in source tool"
                onClick={(event) => {
                  event.stopPropagation();
                  followExternalLink(event, sourceHref);
                }}
                className="inline-flex shrink-0 text-muted-foreground hover:text-foreground"
              >
                <ExternalLink aria-hidden className="h-3 w-3" />
              </a>
            </SimpleTooltip>
          )}
          <TimeBadge task={task} focus={focus} focused={focused} running={running} />
        </div>

        {description && (
          <p data-testid="task-description" className="truncate text-xs text-muted-foreground">
            {description}
          </p>
        )}

        <div className="flex min-w-0 items-center gap-2 text-xs">
          <ImportMark task={task} withTooltip={visited} />
          {task.seriesId && <Repeat role="img" aria-label="Tâche récurrente" className="h-3 w-3 shrink-0 text-muted-foreground" />}
          <DatePartView task={task} />
          <CardTagSelector tag={task.tag} onSelectTag={pickTag} />
        </div>
      </div>
    </Card>
  );
});
