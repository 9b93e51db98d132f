"use client";

import * as React from "react";
import { X } from "lucide-react";

import { TagSelector } from "@/components/tasks/tag-selector";
import { flattenTags } from "@/components/tasks/tag-completion";
import { Button } from "@/components/ui/button";
import { OPTION_PROPERTY_TYPES } from "@/lib/integrations/filter-operators";
import { MAPPING_PROPERTY_TYPES } from "@/lib/integrations/source-settings";
import { useRemoveValueMapping, useSaveValueMapping } from "@/lib/queries/integrations";
import type { IntegrationProvider } from "@/lib/query/keys";
import type { PropertyRef, SourceConfig, SourceProperty, Tag } from "@/lib/types";
import { PropertySelect } from "./property-select";
import { PropertyValuePicker } from "./property-value-picker";

export interface ChannelMappingEditorProps {
  provider: IntegrationProvider;
  /** The stored configuration: its value mappings are written at once, outside the working copy. */
  config: SourceConfig;
  schema: readonly SourceProperty[];
  channel: PropertyRef | null | undefined;
  onChannelChange: (channel: PropertyRef | null) => void;
  defaultTagId: string | null;
  onDefaultTagChange: (tagId: string | null) => void;
  tags: readonly Tag[] | undefined;
}

interface ValueRow {
  id: string;
  name: string;
}

/** The default channel, the property that picks a channel, and one channel per value of that property. */
export function ChannelMappingEditor({
  provider,
  config,
  schema,
  channel,
  onChannelChange,
  defaultTagId,
  onDefaultTagChange,
  tags,
}: ChannelMappingEditorProps) {
  const saveMapping = useSaveValueMapping(provider);
  const removeMapping = useRemoveValueMapping(provider);
  const tagRows = React.useMemo(() => flattenTags(tags), [tags]);
  const defaultTag = tagRows.find((row) => row.tag.id === defaultTagId)?.tag ?? null;
  const property = channel ? schema.find((candidate) => candidate.id === channel.propertyId) : undefined;
  const mappings = config.valueMappings ?? [];
  const mappingOf = (valueId: string) => mappings.find((mapping) => mapping.valueId === valueId);

  const isOptionTyped = property ? OPTION_PROPERTY_TYPES.includes(property.type) : false;
  const isPicked = property?.type === "relation" || property?.type === "people";
  const rows: ValueRow[] = isOptionTyped
    ? (property?.options ?? []).map((option) => ({ id: option.id, name: option.name }))
    : mappings.map((mapping) => ({ id: mapping.valueId, name: mapping.valueName }));

  const map = (row: ValueRow, tag: Tag | null) => {
    if (tag) saveMapping.mutate({ configId: config.id, valueId: row.id, valueName: row.name, tagId: tag.id });
    else if (mappingOf(row.id)) removeMapping.mutate({ configId: config.id, valueId: row.id });
  };

  const addPicked = (value: ValueRow) => {
    const tagId = defaultTagId ?? tags?.find((tag) => !tag.parentId)?.id;
    if (!tagId) return;
    saveMapping.mutate({ configId: config.id, valueId: value.id, valueName: value.name, tagId });
  };

  return (
    <div className="space-y-3">
      <Row label="Default channel">
        <TagSelector
          size="small"
          showNoTagOption
          placeholder="No channel"
          selectedTag={defaultTag}
          onSelectTag={(tag) => onDefaultTagChange(tag?.id ?? null)}
        />
      </Row>
      <Row label="Map by">
        <PropertySelect
          aria-label="Map by"
          schema={schema}
          types={MAPPING_PROPERTY_TYPES.channel}
          value={channel?.propertyId}
          expectedType={channel?.propertyType}
          placeholder="No property"
          size="sm"
          className="w-[200px]"
          onChange={(next) =>
            onChannelChange(next ? { propertyId: next.id, propertyName: next.name, propertyType: next.type } : null)
          }
        />
      </Row>
      {property && (isOptionTyped || isPicked) && (
        <div className="divide-y rounded-md border" data-testid="value-mappings">
          {rows.length === 0 && (
            <p className="px-3 py-2 text-xs text-muted-foreground">
              {isOptionTyped
                ? "This property has no options yet."
                : `Add the ${property.type === "relation" ? "pages" : "people"} you want to route to a channel.`}
            </p>
          )}
          {rows.map((row) => (
            <div key={row.id} className="flex items-center gap-2 px-3 py-1.5" data-testid="value-mapping">
              <span className="min-w-0 flex-1 truncate text-sm">{row.name}</span>
              <TagSelector
                size="small"
                showNoTagOption
                placeholder="Default"
                selectedTag={mappingOf(row.id)?.tag ?? null}
                onSelectTag={(tag) => map(row, tag)}
              />
              {isPicked && (
                <Button
                  variant="ghost"
                  size="icon"
                  className="h-7 w-7"
                  aria-label="Remove"
                  onClick={() => removeMapping.mutate({ configId: config.id, valueId: row.id })}
                >
                  <X className="h-3.5 w-3.5" aria-hidden />
                </Button>
              )}
            </div>
          ))}
          {isPicked && (
            <div className="px-3 py-1.5">
              <PropertyValuePicker
                provider={provider}
                configId={config.id}
                propertyId={property.id}
                placeholder={property.type === "relation" ? "Add a page…" : "Add a person…"}
                excludeIds={rows.map((row) => row.id)}
                className="w-[200px]"
                onSelect={(value) => addPicked(value)}
              />
            </div>
          )}
        </div>
      )}
    </div>
  );
}

export function Row({ label, hint, children }: { label: string; hint?: string; children: React.ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-3">
      <div className="min-w-0">
        <p className="text-sm">{label}</p>
        {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}
