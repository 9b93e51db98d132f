"use client";

import * as React from "react";
import { useQueryClient } from "@tanstack/react-query";

import { Button } from "@/components/ui/button";
import { ExpandableDialog } from "@/components/ui/expandable-dialog";
import { Label } from "@/components/ui/label";
import { usePressGuard } from "@/components/ui/press-guard";
import { Switch } from "@/components/ui/switch";
import { getServiceErrorText } from "@/lib/api/service-errors";
import { useCreateTag, useUpdateTag } from "@/lib/queries/tags";
import { tagKeys } from "@/lib/query/keys";
import { isMacPlatform } from "@/lib/shortcuts/keys";
import { changedTagFields, duplicateNameError, initialTagForm, isContextDialog, tagRequestBody, type TagForm, type TagMode } from "@/lib/tags/form";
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
  const guard = usePressGuard();
  // The tree as the page shows it; read, not watched, so the dialog asks for no list of its own.
  const tree = useQueryClient().getQueryData<Tag[]>(tagKeys.all);
  const isContext = isContextDialog(mode, parentId);
  const siblingsOf = isContext ? null : ((tag ? tag.parentId : parentId) ?? null);
  const duplicate = duplicateNameError(form.name, tree, siblingsOf, tag?.id ?? null);
  // The service's refusal of the last save (a name taken meanwhile), shown until the name changes.
  const [refusal, setRefusal] = React.useState<{ name: string; text: string } | null>(null);
  const refused = refusal && refusal.name === form.name ? refusal.text : null;
  const problem = duplicate ?? refused;
  const canSave = form.name.trim() !== "" && problem === null;

  // Filled afresh on each opening and for another tag; a refetch of the same tag keeps unsaved edits.
  const tagId = tag?.id ?? null;
  const tagRef = React.useRef(tag);
  tagRef.current = tag;
  React.useEffect(() => {
    if (open) setForm(initialTagForm(tagRef.current));
    setRefusal(null);
  }, [open, tagId]);

  const update = (changes: Partial<TagForm>) => setForm((current) => ({ ...current, ...changes }));

  const save = () => {
    if (!canSave) return;
    const sentName = form.name;
    const close = {
      onSuccess: () => onOpenChange(false),
      // The dialog stays open with what was typed; a name the service refuses says why.
      onError: (error: unknown) => {
        const text = getServiceErrorText(error, "");
        if (text && (error as { status?: unknown }).status === 409) setRefusal({ name: sentName, text });
      },
    };
    if (!tag) return createTag.mutateAsync(tagRequestBody(form, parentId, isContext), close);
    // Only what the user changed: a dialog opened before another window's edit never writes it back.
    const changed = changedTagFields(form, tag, isContext);
    if (Object.keys(changed).length === 0) return onOpenChange(false);
    return updateTag.mutateAsync({ ...changed, id: tag.id }, close);
  };

  const onKeyDown = (event: React.KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && (event.metaKey || event.ctrlKey)) {
      event.preventDefault();
      // A key that cannot save takes no guard: the next one, once the name is typed, saves.
      if (canSave) guard.run(save);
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
        <Button guard={guard} onPress={save} disabled={!canSave} pendingChildren="Saving..." className="shadow-lg">
          {tag ? "Save" : "Create"}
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
      {problem && (
        <p role="alert" className="text-sm text-destructive" data-testid="tag-name-error">
          {problem}
        </p>
      )}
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
