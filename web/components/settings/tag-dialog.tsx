"use client";

import * as React from "react";

import { Button } from "@/components/ui/button";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { Label } from "@/components/ui/label";
import { Switch } from "@/components/ui/switch";
import { useCreateTag, useUpdateTag } from "@/lib/queries/tags";
import { isMacPlatform } from "@/lib/shortcuts/keys";
import { initialTagForm, isContextDialog, tagRequestBody, type TagForm, type TagMode } from "@/lib/tags/form";
import type { Tag } from "@/lib/types";
import { TagColorPicker } from "./tag-color-picker";

export interface TagDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The tag to edit; none to create one. */
  tag?: Tag | null;
  parentId?: string | null;
  mode: TagMode;
}

const FLAGS = [
  { field: "isPersonal", label: "Personal context", description: "Categorize tasks in this context as personal." },
  { field: "isDefault", label: "Default channel", description: "Assign new tasks to this context by default." },
] as const;

function FlagSwitch({ id, label, description, checked, onCheckedChange }: {
  id: string;
  label: string;
  description: string;
  checked: boolean;
  onCheckedChange: (checked: boolean) => void;
}) {
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="space-y-1">
        <Label htmlFor={id}>{label}</Label>
        <p className="text-xs text-muted-foreground">{description}</p>
      </div>
      <Switch id={id} checked={checked} onCheckedChange={onCheckedChange} />
    </div>
  );
}

/** Creates or edits a context or a channel. */
export function TagDialog({ open, onOpenChange, tag, parentId, mode }: TagDialogProps) {
  const [form, setForm] = React.useState<TagForm>(() => initialTagForm(tag));
  const createTag = useCreateTag();
  const updateTag = useUpdateTag();
  const saving = createTag.isPending || updateTag.isPending;
  const isContext = isContextDialog(mode, parentId);
  const canSave = form.name.trim() !== "" && !saving;

  // Filled afresh on each opening and for another tag; a refetch of the same tag keeps unsaved edits.
  const tagId = tag?.id ?? null;
  const tagRef = React.useRef(tag);
  tagRef.current = tag;
  React.useEffect(() => {
    if (open) setForm(initialTagForm(tagRef.current));
  }, [open, tagId]);

  const update = (changes: Partial<TagForm>) => setForm((current) => ({ ...current, ...changes }));

  const save = () => {
    if (!canSave) return;
    const body = tagRequestBody(form, tag ? tag.parentId : parentId, isContext);
    const close = { onSuccess: () => onOpenChange(false) };
    if (tag) updateTag.mutate({ ...body, id: tag.id }, close);
    else createTag.mutate(body, close);
  };

  const onKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      save();
    }
  };

  return (
    <ExpandableDialog
      open={open}
      onOpenChange={onOpenChange}
      maxWidth="max-w-[500px]"
      headerValue={form.name}
      headerPlaceholder={isContext ? "Work, Personal..." : "Project name..."}
      onHeaderChange={(name) => update({ name })}
      onKeyDown={onKeyDown}
      showMoreExpanded
      hideFooter
      actionButtons={
        <Button onClick={save} disabled={!canSave} className="shadow-lg">
          {saving ? "Saving..." : tag ? "Save" : "Create"}
        </Button>
      }
      keyboardHints={
        <span className="inline-flex items-center gap-1">
          <kbd className="rounded border bg-secondary px-1 font-sans text-secondary-foreground">{isMacPlatform() ? "⌘" : "Ctrl"}</kbd>
          <kbd className="rounded border bg-secondary px-1 font-sans text-secondary-foreground">Enter</kbd>
          <span>to save</span>
        </span>
      }
    >
      <div className="space-y-2">
        <Label>Color</Label>
        <TagColorPicker selectedColor={form.color} onSelectColor={(color) => update({ color })} />
      </div>
      {isContext && (
        <div className="space-y-3 pt-2">
          {FLAGS.map(({ field, label, description }) => (
            <FlagSwitch
              key={field}
              id={`tag-${field}`}
              label={label}
              description={description}
              checked={form[field]}
              onCheckedChange={(checked) => update({ [field]: checked })}
            />
          ))}
        </div>
      )}
    </ExpandableDialog>
  );
}
