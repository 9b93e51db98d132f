"use client";

import * as React from "react";

import { TagSelector } from "@/components/tasks/tag-selector";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { buildProjectRows, type ProjectRow } from "@/lib/integrations/project-rows";
import {
  useIntegrationItems,
  useIntegrationMappings,
  useRemoveProjectMapping,
  useSaveProjectMapping,
} from "@/lib/queries/integrations";
import type { Tag } from "@/lib/types";
import { ProjectAvatar } from "./avatars";
import type { IntegrationProvider as ProviderEntry } from "./providers";

/** One row per project of the user's items and of the stored mappings, each with its channel. */
export function ProjectMappingList({ provider }: { provider: ProviderEntry }) {
  const items = useIntegrationItems(provider.id);
  const mappings = useIntegrationMappings(provider.id);
  const save = useSaveProjectMapping(provider.id);
  const remove = useRemoveProjectMapping(provider.id);

  const rows = React.useMemo(
    () => buildProjectRows(items.data?.items ?? [], mappings.data ?? []),
    [items.data, mappings.data],
  );

  // A failed refetch keeps what the last read answered: only a list never read shows as loading or failed.
  if ((items.isPending && !items.data) || (mappings.isPending && !mappings.data)) {
    return (
      <div className="flex justify-center py-4">
        <LoadingIndicator text="Loading projects" />
      </div>
    );
  }
  if (items.data && items.data.connected !== true) {
    return <p className="py-3 text-sm text-muted-foreground">{`Connect ${provider.title} to map its projects to your channels.`}</p>;
  }
  if (!items.data) {
    return <LoadFailure message={`Your ${provider.title} projects could not be loaded.`} onRetry={() => items.refetch()} retrying={items.isFetching} />;
  }
  if (mappings.isError && !mappings.data) {
    return <LoadFailure message="Your project mappings could not be loaded." onRetry={() => mappings.refetch()} retrying={mappings.isFetching} />;
  }
  if (rows.length === 0) {
    return (
      <p className="py-3 text-sm text-muted-foreground">
        {`No ${provider.title} project found — projects appear once you have assigned ${provider.itemNoun}s.`}
      </p>
    );
  }

  const mappingOf = (key: string) => (mappings.data ?? []).find((mapping) => mapping.projectKey === key);

  const choose = (row: ProjectRow, tag: Tag | null) => {
    if (tag) save.mutate({ projectKey: row.key, projectName: row.name, tagId: tag.id });
    else if (mappingOf(row.key)) remove.mutate(row.key);
  };

  return (
    <ul className="divide-y">
      {rows.map((row) => (
        <li key={row.key} className="flex items-center gap-3 py-2" data-testid="project-row" aria-label={row.name}>
          <ProjectAvatar name={row.name} />
          <span className="min-w-0 flex-1 truncate text-sm">{row.name}</span>
          <span className="font-mono text-xs text-muted-foreground">{row.key}</span>
          <TagSelector
            size="small"
            showNoTagOption
            placeholder="No channel"
            selectedTag={mappingOf(row.key)?.tag ?? null}
            onSelectTag={(tag) => choose(row, tag)}
          />
        </li>
      ))}
    </ul>
  );
}
