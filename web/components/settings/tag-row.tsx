"use client";

import * as React from "react";
import { Pencil, Plus, Trash2 } from "lucide-react";

import { Badge } from "@/components/ui/badge";
import { Button } from "@/components/ui/button";
import { confirmFirst, usePressGuard } from "@/components/ui/press-guard";
import { ButtonGroup } from "@/components/ui/button-group";
import { TagLabel } from "@/components/ui/tag-label";
import { useDeleteTag } from "@/lib/queries/tags";
import type { Tag } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface TagRowProps {
  tag: Tag;
  isChild?: boolean;
  onEdit: (tag: Tag) => void;
  /** Given for contexts only: channels hold no channels. */
  onCreateChild?: (parentId: string) => void;
}

/** One context or channel: pressing it edits the tag; its actions show while the pointer is over it. */
export function TagRow({ tag, isChild = false, onEdit, onCreateChild }: TagRowProps) {
  const deleteTag = useDeleteTag();
  const guard = usePressGuard();
  const deleting = guard.pending;

  // The actions take their press for themselves, so it never reaches the row's own button.
  const action = (run: () => void) => (event: React.MouseEvent) => {
    event.stopPropagation();
    run();
  };

  // While the first request runs, another press neither asks nor sends.
  const remove = () =>
    guard.run(() => {
      if (!confirmFirst(`Delete "${tag.name}"? This will also delete all sub-channels.`)) return;
      return deleteTag.mutateAsync(tag.id);
    });

  return (
    <div
      data-testid="tag-row"
      data-tag-id={tag.id}
      className={cn("group relative flex items-center", isChild && "pl-10")}
    >
      <button
        type="button"
        onClick={() => onEdit(tag)}
        className="flex w-full min-w-0 items-center gap-2 px-4 py-3 text-left transition-colors hover:bg-surface-hover focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-ring"
      >
        <TagLabel tag={tag} />
        {tag.isPersonal && <Badge variant="secondary">personal</Badge>}
        {tag.isDefault && <Badge variant="secondary">default</Badge>}
      </button>
      <ButtonGroup className="absolute right-3 border-0 opacity-0 transition-opacity focus-within:opacity-100 group-hover:opacity-100 divide-x-0">
        {onCreateChild && (
          <Button variant="ghost" size="xs" title="Add channel" aria-label="Add channel" onClick={action(() => onCreateChild(tag.id))}>
            <Plus className="h-3.5 w-3.5" aria-hidden />
          </Button>
        )}
        <Button variant="ghost" size="xs" title="Edit" aria-label="Edit" onClick={action(() => onEdit(tag))}>
          <Pencil className="h-3.5 w-3.5" aria-hidden />
        </Button>
        <Button
          variant="ghost"
          size="xs"
          title="Delete"
          aria-label="Delete"
          aria-disabled={deleting}
          className={cn("text-destructive hover:text-destructive", deleting && "opacity-50")}
          onClick={action(remove)}
        >
          <Trash2 className="h-3.5 w-3.5" aria-hidden />
        </Button>
      </ButtonGroup>
    </div>
  );
}
