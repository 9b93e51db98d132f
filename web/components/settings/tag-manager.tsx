"use client";

import * as React from "react";
import { Loader2 } from "lucide-react";

import { AddRowButton } from "@/components/ui/add-row-button";
import { Card } from "@/components/ui/card";
import { LoadFailure } from "@/components/ui/load-failure";
import { useTags } from "@/lib/queries/tags";
import type { TagMode } from "@/lib/tags/form";
import type { Tag } from "@/lib/types";
import { TagDialog } from "./tag-dialog";
import { TagRow } from "./tag-row";
import { loadFailed } from "@/lib/query/load-state";

interface DialogState {
  open: boolean;
  tag: Tag | null;
  parentId: string | null;
  mode: TagMode;
}

const CLOSED: DialogState = { open: false, tag: null, parentId: null, mode: "context" };

/** The tag tree: every context followed by its channels, with the dialog that creates and edits them. */
export function TagManager() {
  const tags = useTags();
  const [dialog, setDialog] = React.useState<DialogState>(CLOSED);

  const createContext = () => setDialog({ open: true, tag: null, parentId: null, mode: "context" });
  const createChannel = (parentId: string) => setDialog({ open: true, tag: null, parentId, mode: "channel" });
  const edit = (tag: Tag) =>
    setDialog({ open: true, tag, parentId: tag.parentId, mode: tag.parentId ? "channel" : "context" });
  const onOpenChange = (open: boolean) =>
    setDialog((current) => (open ? { ...current, open } : { ...current, open, tag: null, parentId: null }));

  if (tags.isPending) {
    return (
      <div className="flex justify-center py-12">
        <Loader2 className="h-8 w-8 animate-spin text-muted-foreground" role="status" aria-label="Loading contexts" />
      </div>
    );
  }

  const contexts = tags.data ?? [];
  return (
    <div className="space-y-4">
      <AddRowButton onClick={createContext}>Create context</AddRowButton>
      {loadFailed(tags) ? (
        <LoadFailure message="Could not load your contexts." onRetry={() => tags.refetch()} retrying={tags.isFetching} />
      ) : contexts.length === 0 ? (
        <p className="py-6 text-center text-sm text-muted-foreground">No contexts created yet</p>
      ) : (
        <Card className="divide-y overflow-hidden">
          {contexts.map((context) => (
            <React.Fragment key={context.id}>
              <TagRow tag={context} onEdit={edit} onCreateChild={createChannel} />
              {context.children?.map((channel) => <TagRow key={channel.id} tag={channel} isChild onEdit={edit} />)}
            </React.Fragment>
          ))}
        </Card>
      )}
      <TagDialog
        open={dialog.open}
        onOpenChange={onOpenChange}
        tag={dialog.tag}
        parentId={dialog.parentId}
        mode={dialog.mode}
      />
    </div>
  );
}
