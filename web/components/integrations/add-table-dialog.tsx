"use client";

import * as React from "react";
import { Table2 } from "lucide-react";

import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { Input } from "@/components/ui/input";
import { usePressGuard } from "@/components/ui/press-guard";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { useAddSource, useSourceSearch } from "@/lib/queries/integrations";
import type { IntegrationConnection, SourceConfig, SourceSearchResult } from "@/lib/types";
import { useDebouncedValue } from "@/lib/use-debounced-value";
import { cn } from "@/lib/utils";
import type { IntegrationProvider as ProviderEntry } from "./providers";
import { loadFailed } from "@/lib/query/load-state";

export interface AddTableDialogProps {
  provider: ProviderEntry;
  connections: readonly IntegrationConnection[];
  /** Tables already added: listed as "Added" and not offered again. */
  existingSourceIds: readonly string[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onCreated: (config: SourceConfig) => void;
}

const SEARCH_DELAY_MS = 350;

/** Searches the tables a connection can see and adds the one chosen. */
export function AddTableDialog({ provider, connections, existingSourceIds, open, onOpenChange, onCreated }: AddTableDialogProps) {
  const usable = React.useMemo(() => connections.filter((c) => c.isActive && !c.needsReauth), [connections]);
  const [chosenId, setChosenId] = React.useState<string | null>(null);
  const [text, setText] = React.useState("");
  const query = useDebouncedValue(text.trim(), SEARCH_DELAY_MS);
  const connectionId = usable.some((c) => c.id === chosenId) ? chosenId : (usable[0]?.id ?? null);
  const search = useSourceSearch(provider.id, open ? connectionId : null, query);
  const add = useAddSource(provider.id);
  const guard = usePressGuard();
  const existing = new Set(existingSourceIds);
  const Logo = provider.icon;

  React.useEffect(() => {
    if (!open) {
      setText("");
      setChosenId(null);
    }
  }, [open]);

  const choose = (result: SourceSearchResult) => {
    if (!connectionId) return;
    return add.mutateAsync(
      { connectionId, sourceId: result.id, parentId: result.parentId ?? null, title: result.title, url: result.url ?? null },
      {
        onSuccess: (config) => {
          onOpenChange(false);
          onCreated(config);
        },
      },
    );
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !add.isPending && onOpenChange(next)}>
      <DialogContent className="max-w-[520px]">
        <DialogHeader>
          <DialogTitle className="flex items-center gap-2">
            <Logo size={18} className={provider.brandColorClassName} />
            Add a table
          </DialogTitle>
          <DialogDescription>{`Only tables shared with the Quorvel integration in ${provider.title} appear here.`}</DialogDescription>
        </DialogHeader>
        {usable.length > 1 && (
          <Select value={connectionId ?? ""} onValueChange={setChosenId}>
            <SelectTrigger aria-label="Workspace">
              <SelectValue placeholder="Workspace" />
            </SelectTrigger>
            <SelectContent>
              {usable.map((connection) => (
                <SelectItem key={connection.id} value={connection.id}>
                  {connection.displayName}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        )}
        <Input autoFocus placeholder="Search tables…" value={text} onChange={(event) => setText(event.target.value)} />
        <div className="max-h-[360px] overflow-y-auto" data-testid="table-results">
          {!connectionId ? (
            <Notice>{`No usable ${provider.title} connection.`}</Notice>
          ) : search.isPending ? (
            <div className="flex justify-center py-6">
              <LoadingIndicator text="Searching tables" />
            </div>
          ) : loadFailed(search) ? (
            <Notice>{`Couldn't search ${provider.title}. Check the connection and try again.`}</Notice>
          ) : (search.data ?? []).length === 0 ? (
            <Notice>{`No table found. Share the table with the integration from ${provider.title} (··· → Connections).`}</Notice>
          ) : (
            <ul className="space-y-1">
              {(search.data ?? []).map((result) => {
                const added = existing.has(result.id);
                return (
                  <li key={result.id}>
                    <button
                      type="button"
                      disabled={added || guard.pending}
                      onClick={() => guard.run(() => choose(result))}
                      className={cn(
                        "flex w-full items-center gap-3 rounded-md px-3 py-2 text-left text-sm hover:bg-accent disabled:pointer-events-none",
                        added && "opacity-60",
                      )}
                    >
                      {result.icon && !result.icon.startsWith("http") ? (
                        <span aria-hidden className="w-4 text-center">{result.icon}</span>
                      ) : (
                        <Table2 className="h-4 w-4 text-muted-foreground" aria-hidden />
                      )}
                      <span className="min-w-0 flex-1 truncate">{result.title}</span>
                      {added && <span className="text-xs text-muted-foreground">Added</span>}
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}

function Notice({ children }: { children: React.ReactNode }) {
  return <p className="px-3 py-6 text-center text-sm text-muted-foreground">{children}</p>;
}
