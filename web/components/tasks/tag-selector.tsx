"use client";

import * as React from "react";
import { Settings } from "lucide-react";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectTriggerStandIn } from "@/components/ui/select";
import { TagLabel } from "@/components/ui/tag-label";
import { useTags } from "@/lib/queries/tags";
import type { Tag } from "@/lib/types";
import { cn } from "@/lib/utils";
import { useManageTags } from "./manage-tags";
import { TagsNotice } from "./tags-notice";
import { flattenTags, MANAGE_TAGS_VALUE, NO_TAG_VALUE, resolveTagPick } from "./tag-completion";

export interface TagSelectorProps {
  selectedTag: Tag | null;
  /** The chosen tag, or null for "No tag". Not called for "Gérer mes tags" nor for a tag the list no longer holds. */
  onSelectTag: (tag: Tag | null) => void;
  size?: "base" | "small";
  placeholder?: string;
  disabled?: boolean;
  /** Offers "No tag" at the top of the menu. */
  showNoTagOption?: boolean;
  /** Classes of the trigger. */
  className?: string;
  /** Opens the menu when the selector mounts (a list that mounts it on the press that opens it). */
  defaultOpen?: boolean;
}

// The kit's label draws a 16 px hash at its base size; the selector's is 14 px.
const LABEL_ICON = { base: "[&_svg]:h-3.5 [&_svg]:w-3.5", small: "" } as const;

const triggerClasses = (selectedTag: Tag | null, className?: string) =>
  cn(
    "h-auto w-auto min-w-0 justify-start gap-1 rounded-md border-0 bg-transparent px-1 py-0.5 text-muted-foreground hover:text-foreground focus:ring-0 focus:ring-offset-0 focus-visible:ring-2 focus-visible:ring-ring",
    selectedTag && "text-foreground",
    className,
  );

function TriggerLabel({ selectedTag, placeholder, size }: { selectedTag: Tag | null; placeholder: string; size: "base" | "small" }) {
  // The kit's trigger clamps its direct span to one line; the label keeps its own row inside it.
  return (
    <span className="min-w-0">
      <TagLabel tag={selectedTag} placeholder={placeholder} size={size} className={LABEL_ICON[size]} />
    </span>
  );
}

const selectValue = (selectedTag: Tag | null, showNoTagOption: boolean) => selectedTag?.id ?? (showNoTagOption ? NO_TAG_VALUE : "");

export type TagSelectorStandInProps = Omit<TagSelectorProps, "onSelectTag" | "defaultOpen"> &
  Pick<React.ButtonHTMLAttributes<HTMLButtonElement>, "onPointerDown" | "onClick" | "onFocus">;

/**
 * The selector's closed trigger alone, as the selector draws it, without its menu and
 * without the tags query: what a list of many cards shows until the user uses one (then
 * the card puts the real selector in its place).
 */
export function TagSelectorStandIn({
  selectedTag,
  size = "base",
  placeholder = "Add tag",
  disabled = false,
  showNoTagOption = false,
  className,
  ...handlers
}: TagSelectorStandInProps) {
  return (
    <SelectTriggerStandIn
      className={triggerClasses(selectedTag, className)}
      disabled={disabled}
      showsPlaceholder={selectValue(selectedTag, showNoTagOption) === ""}
      {...handlers}
    >
      <TriggerLabel selectedTag={selectedTag} placeholder={placeholder} size={size} />
    </SelectTriggerStandIn>
  );
}

/** The drop-down that shows a task's tag and changes it; it writes nothing itself. */
export function TagSelector({
  selectedTag,
  onSelectTag,
  size = "base",
  placeholder = "Add tag",
  disabled = false,
  showNoTagOption = false,
  className,
  defaultOpen,
}: TagSelectorProps) {
  const tags = useTags();
  const manageTags = useManageTags();
  const rows = React.useMemo(() => flattenTags(tags.data), [tags.data]);
  const value = selectValue(selectedTag, showNoTagOption);

  const onValueChange = (next: string) => {
    const pick = resolveTagPick(next, rows);
    if (pick.kind === "no-tag") onSelectTag(null);
    else if (pick.kind === "tag") onSelectTag(pick.tag);
    else if (pick.kind === "manage") manageTags();
  };

  const itemText = size === "small" ? "text-xs" : "text-sm";

  return (
    <Select value={value} onValueChange={onValueChange} disabled={disabled} defaultOpen={defaultOpen}>
      <SelectTrigger className={triggerClasses(selectedTag, className)}>
        <TriggerLabel selectedTag={selectedTag} placeholder={placeholder} size={size} />
      </SelectTrigger>
      <SelectContent align="start" className="w-56">
        {showNoTagOption && (
          <SelectItem value={NO_TAG_VALUE} className={cn(itemText, "text-muted-foreground")}>
            No tag
          </SelectItem>
        )}
        {rows.map((row) => (
          <SelectItem key={row.tag.id} value={row.tag.id} className={cn(itemText, row.depth === 1 && "pl-12")}>
            <TagLabel tag={row.tag} size={size} className={LABEL_ICON[size]} />
          </SelectItem>
        ))}
        {rows.length === 0 && <TagsNotice tags={tags} className={cn(itemText, "pl-8")} />}
        <SelectItem value={MANAGE_TAGS_VALUE} className={cn(itemText, "mt-1 rounded-none border-t text-muted-foreground")}>
          <span className="inline-flex items-center gap-1.5">
            <Settings aria-hidden className={size === "small" ? "h-3 w-3" : "h-3.5 w-3.5"} />
            Gérer mes tags
          </span>
        </SelectItem>
      </SelectContent>
    </Select>
  );
}
