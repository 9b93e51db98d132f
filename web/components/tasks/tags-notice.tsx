"use client";

import type * as React from "react";
import type { useTags } from "@/lib/queries/tags";
import { cn } from "@/lib/utils";

export interface TagsNoticeProps {
  tags: ReturnType<typeof useTags>;
  /** What to say when the tags are there but none is listed; nothing is shown without it. */
  emptyText?: string;
  className?: string;
  /** Given to the Retry button's press (the title field keeps its focus with it). */
  onRetryMouseDown?: (event: React.MouseEvent) => void;
}

/**
 * The line a tag list shows in place of its rows: a load that failed says so and
 * offers another try (it never looks like an account without tags), one still
 * running says it is loading, otherwise `emptyText`, if any.
 */
export function TagsNotice({ tags, emptyText, className, onRetryMouseDown }: TagsNoticeProps) {
  const line = cn("px-2 py-1.5 text-muted-foreground", className);
  if (tags.isError && tags.data === undefined) {
    return (
      <div className={cn(line, "flex items-center justify-between gap-2")}>
        <span>Couldn&apos;t load tags</span>
        <button
          type="button"
          onMouseDown={onRetryMouseDown}
          onClick={() => void tags.refetch()}
          disabled={tags.isFetching}
          className="rounded-sm px-1.5 font-medium text-foreground underline-offset-2 hover:underline disabled:opacity-50"
        >
          Retry
        </button>
      </div>
    );
  }
  if (tags.isPending) return <div className={line}>Loading tags…</div>;
  return emptyText ? <div className={line}>{emptyText}</div> : null;
}
