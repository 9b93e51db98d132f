"use client";

import * as React from "react";
import { Filter, Pencil, Table2, Trash2 } from "lucide-react";

import { AddRowButton } from "@/components/ui/add-row-button";
import { Button } from "@/components/ui/button";
import { confirmFirst } from "@/components/ui/press-guard";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { Switch } from "@/components/ui/switch";
import { filterCount, syncSummary } from "@/lib/integrations/source-settings";
import { useIntegrationSources, useRemoveSource, useUpdateSource } from "@/lib/queries/integrations";
import type { IntegrationConnection, SourceConfig } from "@/lib/types";
import { cn } from "@/lib/utils";
import { AddTableDialog } from "./add-table-dialog";
import type { IntegrationProvider as ProviderEntry } from "./providers";
import { TableSettingsDialog } from "./table-settings-dialog";

export interface SourceConfigListProps {
  provider: ProviderEntry;
  connections: readonly IntegrationConnection[];
}

/**
 * The settings dialog's configuration: the stored copy once the list holds it, else the answer
 * of the addition that made it (so the dialog opens at once).
 */
export function useEditedConfig(configs: readonly SourceConfig[] | undefined) {
  const [edited, setEdited] = React.useState<SourceConfig | null>(null);
  const config = edited ? (configs?.find((candidate) => candidate.id === edited.id) ?? edited) : null;
  return { config, open: (next: SourceConfig) => setEdited(next), close: () => setEdited(null) };
}

/** The tables of a provider: each with its summary, its switch, its settings and its removal. */
export function SourceConfigList({ provider, connections }: SourceConfigListProps) {
  const sources = useIntegrationSources(provider.id);
  const [adding, setAdding] = React.useState(false);
  const edited = useEditedConfig(sources.data);
  const configs = sources.data ?? [];

  return (
    <div className="space-y-3">
      <AddRowButton onClick={() => setAdding(true)}>Add table</AddRowButton>
      {sources.isPending ? (
        <div className="flex justify-center py-4">
          <LoadingIndicator text="Loading tables" />
        </div>
      ) : sources.isError && !sources.data ? (
        <LoadFailure message="Your tables could not be loaded." onRetry={() => sources.refetch()} retrying={sources.isFetching} />
      ) : configs.length === 0 ? (
        <p className="py-3 text-center text-sm text-muted-foreground">
          {`No table yet — add the ${provider.title} tables that hold your tasks.`}
        </p>
      ) : (
        <ul className="space-y-2">
          {configs.map((config) => (
            <SourceConfigCard
              key={config.id}
              provider={provider}
              config={config}
              showConnection={connections.length > 1}
              onEdit={() => edited.open(config)}
            />
          ))}
        </ul>
      )}
      <AddTableDialog
        provider={provider}
        connections={connections}
        existingSourceIds={configs.map((config) => config.sourceId)}
        open={adding}
        onOpenChange={setAdding}
        onCreated={edited.open}
      />
      <TableSettingsDialog
        provider={provider}
        config={edited.config}
        open={edited.config !== null}
        onOpenChange={(open) => !open && edited.close()}
      />
    </div>
  );
}

interface SourceConfigCardProps {
  provider: ProviderEntry;
  config: SourceConfig;
  showConnection: boolean;
  onEdit: () => void;
}

function SourceConfigCard({ provider, config, showConnection, onEdit }: SourceConfigCardProps) {
  const update = useUpdateSource(provider.id);
  const remove = useRemoveSource(provider.id);
  const conditions = filterCount(config);

  const confirmRemove = () => {
    if (confirmFirst(`Remove "${config.title}"? Tasks already imported are kept, but they will stop syncing.`)) {
      return remove.mutateAsync(config.id);
    }
  };

  return (
    <li
      className={cn("flex items-center gap-3 rounded-lg border bg-card px-4 py-3", !config.isActive && "opacity-60")}
      data-testid="source-config"
      aria-label={config.title}
    >
      <Table2 className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{config.title}</p>
        <p className="flex items-center gap-1 text-xs text-muted-foreground" data-testid="source-summary">
          {showConnection && <span>{`${config.connectionName} ·`}</span>}
          <span>{syncSummary(config)}</span>
          {conditions > 0 && (
            <>
              <span>{" · "}</span>
              <Filter className="h-3 w-3" aria-label="Filter conditions" />
              <span>{conditions}</span>
            </>
          )}
        </p>
      </div>
      <Switch
        aria-label="Active"
        checked={config.isActive}
        onPress={(isActive) => update.mutateAsync({ id: config.id, isActive })}
      />
      <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Edit" onClick={onEdit}>
        <Pencil className="h-4 w-4" aria-hidden />
      </Button>
      <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Remove" onPress={confirmRemove}>
        <Trash2 className="h-4 w-4" aria-hidden />
      </Button>
    </li>
  );
}
