"use client";

import * as React from "react";
import { ExternalLink, RefreshCw } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { followExternalLink, safeExternalHref } from "@/lib/external-links";
import { changedFields } from "@/lib/changed-fields";
import { EMPTY_WORKING_COPY, workingCopyOf, type WorkingCopy } from "@/lib/integrations/source-settings";
import { useRefreshSourceSchema, useUpdateSource } from "@/lib/queries/integrations";
import { useTags } from "@/lib/queries/tags";
import type { SourceConfig, SourceSettings } from "@/lib/types";
import { cn } from "@/lib/utils";
import { ChannelMappingEditor } from "./channel-mapping-editor";
import { DisplayPropertyPicker } from "./display-property-picker";
import { FilterConditionEditor } from "./filter-condition-editor";
import type { IntegrationProvider as ProviderEntry } from "./providers";
import { SyncSettingsEditor } from "./sync-settings-editor";

export interface TableSettingsDialogProps {
  provider: ProviderEntry;
  /** The stored configuration; its schema and value mappings follow every read of the list. */
  config: SourceConfig | null | undefined;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/**
 * A table's filter, channels, display and sync settings. What the dialog edits is a working
 * copy taken once per opening; reads of the list underneath it bring only the schema and the
 * value mappings, so edits not yet saved survive them.
 */
export function TableSettingsDialog({ provider, config, open, onOpenChange }: TableSettingsDialogProps) {
  const [copy, setCopy] = React.useState<WorkingCopy>(EMPTY_WORKING_COPY);
  const loadedFor = React.useRef<string | null>(null);
  // The working copy as the dialog opened on it: what a save is measured against.
  const loaded = React.useRef<WorkingCopy | null>(null);
  const update = useUpdateSource(provider.id);
  const refresh = useRefreshSourceSchema(provider.id);
  const tags = useTags();

  React.useEffect(() => {
    if (!open) {
      loadedFor.current = null;
      return;
    }
    if (config && loadedFor.current !== config.id) {
      loadedFor.current = config.id;
      loaded.current = workingCopyOf(config);
      setCopy(loaded.current);
    }
  }, [open, config]);

  if (!config) return null;
  const ready = loadedFor.current === config.id;
  const schema = config.schema ?? [];
  const tableUrl = safeExternalHref(config.url);
  const Logo = provider.icon;

  const setSettings = (change: Partial<SourceSettings>) =>
    setCopy((current) => ({ ...current, settings: { ...current.settings, ...change } }));

  // Only what the user changed: a dialog opened before another window's save never writes it back.
  const save = () => {
    const changed = changedFields(
      { mode: copy.mode, defaultTagId: copy.defaultTagId, settings: copy.settings },
      loaded.current ?? workingCopyOf(config),
    );
    if (Object.keys(changed).length === 0) return onOpenChange(false);
    return update.mutateAsync({ ...changed, id: config.id }, { onSuccess: () => onOpenChange(false) });
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !update.isPending && onOpenChange(next)}>
      <DialogContent className="flex max-h-[90vh] max-w-[680px] flex-col gap-0 p-0">
        <DialogHeader className="border-b px-6 pb-4 pt-6">
          <DialogTitle className="flex items-center gap-2">
            <Logo size={18} className={provider.brandColorClassName} />
            <span className="truncate">{config.title}</span>
            {tableUrl && (
              <SimpleTooltip content={`Open in ${provider.title}`}>
                <a
                  href={tableUrl}
                  target="_blank"
                  rel="noopener noreferrer"
                  aria-label={`Open in ${provider.title}`}
                  onClick={(event) => followExternalLink(event, tableUrl)}
                  className="text-muted-foreground hover:text-foreground"
                >
                  <ExternalLink className="h-4 w-4" aria-hidden />
                </a>
              </SimpleTooltip>
            )}
          </DialogTitle>
          <DialogDescription className="flex items-center gap-1">
            <span>{config.connectionName}</span>
            <span>{" · "}</span>
            <Button
              variant="ghost"
              size="xs"
              disabled={refresh.isPending}
              onPress={() => refresh.mutateAsync(config.id)}
            >
              <RefreshCw className={cn("h-3.5 w-3.5", refresh.isPending && "animate-spin")} aria-hidden />
              Refresh properties
            </Button>
          </DialogDescription>
        </DialogHeader>
        <div className="min-h-0 flex-1 space-y-6 overflow-y-auto px-6 py-5">
          <Section title="Filter" hint="Only rows matching every condition are listed. Use “Me” to keep just your rows.">
            <FilterConditionEditor
              provider={provider.id}
              configId={config.id}
              schema={schema}
              conditions={copy.settings.filter}
              onChange={(filter) => setSettings({ filter })}
            />
          </Section>
          <Section title="Channels" hint="Imported tasks get the channel mapped to a property value, or the default one.">
            <ChannelMappingEditor
              provider={provider.id}
              config={config}
              schema={schema}
              channel={copy.settings.channel}
              onChannelChange={(channel) => setSettings({ channel })}
              defaultTagId={copy.defaultTagId}
              onDefaultTagChange={(defaultTagId) => setCopy((current) => ({ ...current, defaultTagId }))}
              tags={tags.data}
            />
          </Section>
          <Section title="Display">
            <DisplayPropertyPicker
              schema={schema}
              selectedIds={copy.settings.displayPropertyIds}
              onChange={(displayPropertyIds) => setSettings({ displayPropertyIds })}
            />
          </Section>
          <Section title="Sync">
            <SyncSettingsEditor
              schema={schema}
              mode={copy.mode}
              onModeChange={(mode) => setCopy((current) => ({ ...current, mode }))}
              settings={copy.settings}
              onSettingsChange={setSettings}
            />
          </Section>
        </div>
        <DialogFooter className="border-t px-6 py-4">
          <Button variant="outline" onClick={() => onOpenChange(false)} disabled={update.isPending}>
            Cancel
          </Button>
          <Button onPress={save} disabled={!ready} pendingChildren="Saving…">
            Save
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function Section({ title, hint, children }: { title: string; hint?: string; children: React.ReactNode }) {
  return (
    <section className="space-y-3" aria-label={title}>
      <div>
        <h3 className="text-xs font-semibold uppercase tracking-wide text-muted-foreground">{title}</h3>
        {hint && <p className="text-xs text-muted-foreground">{hint}</p>}
      </div>
      {children}
    </section>
  );
}
