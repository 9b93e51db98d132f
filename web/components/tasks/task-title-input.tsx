"use client";

import * as React from "react";
import { Hash, Settings } from "lucide-react";
import { useTags } from "@/lib/queries/tags";
import type { Tag } from "@/lib/types";
import { cn } from "@/lib/utils";
import { useManageTags } from "./manage-tags";
import { TagsNotice } from "./tags-notice";
import { flattenTags, stripTagTrigger, tagCandidates, tagTriggerQuery } from "./tag-completion";

export interface TaskTitleInputProps {
  value: string;
  /** Every edit of the text, and the text without its "#" trigger once a tag is chosen. */
  onChange: (value: string) => void;
  selectedTag: Tag | null;
  onSelectTag: (tag: Tag) => void;
  placeholder?: string;
  /** Gets every key the tag list does not take (Enter to save, Escape to close, ...). */
  onKeyDown?: React.KeyboardEventHandler<HTMLInputElement>;
  /** With `focusTrigger`: take the keyboard focus, retried while a panel comes to the front. */
  autoFocus?: boolean;
  focusTrigger?: boolean;
  /** Classes of the text field. */
  className?: string;
}

// A panel that is still coming to the front drops an early focus: try again a little later.
export const FOCUS_RETRY_DELAYS_MS = [50, 150, 300] as const;

/**
 * The one-line title of a task form. Typing "#" and letters at the end opens a
 * list of the user's tags; the chosen tag goes to `onSelectTag` and the "#..."
 * leaves the title. The list lies inside the field's own element (no portal), so a
 * dialog around it counts a click in the list as a click inside the dialog.
 */
export const TaskTitleInput = React.forwardRef<HTMLInputElement, TaskTitleInputProps>(function TaskTitleInput(
  {
    value,
    onChange,
    selectedTag,
    onSelectTag,
    placeholder = "What do you need to do?",
    onKeyDown,
    autoFocus = false,
    focusTrigger = false,
    className,
  },
  forwardedRef,
) {
  const inputRef = React.useRef<HTMLInputElement | null>(null);
  const wrapperRef = React.useRef<HTMLDivElement>(null);
  const listRef = React.useRef<HTMLDivElement>(null);
  const listId = React.useId();
  const [open, setOpen] = React.useState(false);
  const [highlight, setHighlight] = React.useState(0);

  const tags = useTags();
  const manageTags = useManageTags();
  const rows = React.useMemo(() => flattenTags(tags.data), [tags.data]);
  const query = tagTriggerQuery(value);
  const listed = open && query !== null;
  const candidates = React.useMemo(
    () => (listed ? tagCandidates(rows, query, selectedTag?.id) : []),
    [listed, rows, query, selectedTag?.id],
  );
  // The "Gérer mes tags" row comes after the tag rows.
  const manageIndex = candidates.length;
  const active = Math.min(highlight, manageIndex);

  const setRefs = React.useCallback(
    (node: HTMLInputElement | null) => {
      inputRef.current = node;
      if (typeof forwardedRef === "function") forwardedRef(node);
      else if (forwardedRef) forwardedRef.current = node;
    },
    [forwardedRef],
  );

  React.useEffect(() => {
    if (!autoFocus || !focusTrigger) return;
    const timers = FOCUS_RETRY_DELAYS_MS.map((delay) => window.setTimeout(() => inputRef.current?.focus(), delay));
    const stop = () => timers.forEach((timer) => window.clearTimeout(timer));
    // A press of the user's ends the retries: the focus is where they put it (a date picker opened at
    // once would otherwise close again when the title took the focus back).
    document.addEventListener("pointerdown", stop, true);
    return () => {
      stop();
      document.removeEventListener("pointerdown", stop, true);
    };
  }, [autoFocus, focusTrigger]);

  // A text set from outside (a reset, a chosen tag) that no longer ends with the trigger closes the list.
  React.useEffect(() => {
    if (query === null) setOpen(false);
  }, [query]);

  React.useEffect(() => {
    if (!listed) return;
    const onPress = (event: MouseEvent) => {
      if (!wrapperRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [listed]);

  React.useEffect(() => {
    if (!listed) return;
    const row = listRef.current?.querySelector<HTMLElement>(`[data-row="${active}"]`);
    row?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [listed, active]);

  const handleChange = (event: React.ChangeEvent<HTMLInputElement>) => {
    const next = event.target.value;
    const before = tagTriggerQuery(value);
    const after = tagTriggerQuery(next);
    if (after === null) {
      setOpen(false);
    } else if (before === null) {
      // The text has just come to end with a trigger.
      setOpen(true);
      setHighlight(0);
    } else if (after !== before) {
      setHighlight(0);
    }
    onChange(next);
  };

  const chooseTag = (tag: Tag) => {
    onChange(stripTagTrigger(value));
    onSelectTag(tag);
    setOpen(false);
    inputRef.current?.focus();
  };

  const leaveForTagSettings = () => {
    setOpen(false);
    onChange(stripTagTrigger(value));
    manageTags();
  };

  const handleKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (listed && !event.nativeEvent.isComposing) {
      const consume = () => {
        event.preventDefault();
        event.stopPropagation();
      };
      switch (event.key) {
        case "ArrowDown":
          consume();
          setHighlight(Math.min(active + 1, manageIndex));
          return;
        case "ArrowUp":
          consume();
          setHighlight(Math.max(active - 1, 0));
          return;
        case "Enter":
          consume();
          if (active < manageIndex) chooseTag(candidates[active].tag);
          else leaveForTagSettings();
          return;
        case "Escape":
          // Inside a dialog the dialog has already taken this Escape and closes itself.
          consume();
          setOpen(false);
          return;
      }
    }
    onKeyDown?.(event);
  };

  // Rows take the press without moving the focus out of the field.
  const keepFocus = (event: React.MouseEvent) => event.preventDefault();
  const optionId = (index: number) => `${listId}-option-${index}`;

  return (
    <div ref={wrapperRef} className="relative min-w-0 flex-1">
      <input
        ref={setRefs}
        value={value}
        placeholder={placeholder}
        onChange={handleChange}
        onKeyDown={handleKeyDown}
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={listed}
        aria-controls={listed ? listId : undefined}
        aria-activedescendant={listed ? optionId(active) : undefined}
        autoComplete="off"
        spellCheck={false}
        className={cn(
          "block w-full min-w-0 border-0 bg-transparent text-xl font-medium outline-none placeholder:text-muted-foreground/60",
          className,
        )}
      />
      {listed && (
        <div
          ref={listRef}
          id={listId}
          role="listbox"
          aria-label="Tags"
          className="absolute left-0 top-full z-50 mt-2 max-h-60 w-full max-w-sm overflow-y-auto rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
        >
          {candidates.length > 0 ? (
            candidates.map((row, index) => (
              <div
                key={row.tag.id}
                id={optionId(index)}
                role="option"
                aria-selected={index === active}
                data-row={index}
                onMouseDown={keepFocus}
                onClick={() => chooseTag(row.tag)}
                className={cn(
                  "flex cursor-pointer items-center gap-2 rounded-sm py-1.5 pr-2 text-sm text-muted-foreground hover:bg-accent/60",
                  row.depth === 1 ? "pl-6" : "pl-2",
                  index === active && "bg-accent font-medium text-foreground",
                )}
              >
                <Hash aria-hidden className="h-3.5 w-3.5 shrink-0" style={{ color: row.tag.color }} />
                <span className="truncate">{row.displayName}</span>
              </div>
            ))
          ) : (
            <TagsNotice tags={tags} emptyText="No tags found" className="text-sm" onRetryMouseDown={keepFocus} />
          )}
          <div aria-hidden className="-mx-1 my-1 h-px bg-border" />
          <div
            id={optionId(manageIndex)}
            role="option"
            aria-selected={active === manageIndex}
            data-row={manageIndex}
            onMouseDown={keepFocus}
            onClick={leaveForTagSettings}
            className={cn(
              "flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 text-sm text-muted-foreground hover:bg-accent/60",
              active === manageIndex && "bg-accent font-medium text-foreground",
            )}
          >
            <Settings aria-hidden className="h-3.5 w-3.5 shrink-0" />
            <span>Gérer mes tags</span>
          </div>
        </div>
      )}
    </div>
  );
});
