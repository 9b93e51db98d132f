"use client";

import * as React from "react";
import { AlertTriangle, RefreshCw, Settings } from "lucide-react";
import { useRouter } from "next/navigation";
import { useQueryClient } from "@tanstack/react-query";

import { useTimezone } from "@/lib/dates/timezone";
import { Button } from "@/components/ui/button";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { WindowedList } from "@/components/ui/windowed-list";
import { buildExternalItemDragData, importBodyFromDragData } from "@/lib/integrations/item-drag-data";
import { todayInZone } from "@/lib/dates/day";
import { filterAndSortItems } from "@/lib/integrations/panel-filters";
import { panelBodyState, pendingCursors } from "@/lib/integrations/panel-state";
import { useIntegrationFilters } from "@/lib/integrations/use-integration-filters";
import { useImportItem, useIntegrationConnect, useIntegrationItems, useLoadMoreItems } from "@/lib/queries/integrations";
import { integrationKeys } from "@/lib/query/keys";
import type { ExternalItem } from "@/lib/types";
import { cn } from "@/lib/utils";

import { ExternalItemCard } from "./external-item-card";
import { ExternalItemDetailView } from "./external-item-detail";
import { ExternalItemDragSource } from "./external-item-drag-source";
import { IntegrationFilterMenu, IntegrationSortMenu } from "./integration-panel-menus";
import type { IntegrationProvider } from "./providers";

const SETTINGS_ROUTE = "/settings/integrations";

const itemListKey = (item: ExternalItem) => `${item.connectionId}-${item.id}`;
/** The list key of the item a drag from this panel carries. */
const draggedItemKey = (data: Record<string | symbol, unknown>) =>
  typeof data.connectionId === "string" && typeof data.externalId === "string" ? `${data.connectionId}-${data.externalId}` : null;
// The height of an item card before it is drawn: the key and title rows and the row of properties.
const estimateItemHeight = () => 96;

function Centered({ children }: { children: React.ReactNode }) {
  return <div className="flex flex-col items-center gap-3 px-6 py-10 text-center text-sm text-muted-foreground">{children}</div>;
}

const sameItem = (a: ExternalItem, b: ExternalItem) => a.id === b.id && a.connectionId === b.connectionId;

/** One outside tool's items beside the board: browsed, filtered, sorted, opened, imported and dragged. */
export function IntegrationPanel({ provider }: { provider: IntegrationProvider }) {
  const router = useRouter();
  const client = useQueryClient();
  const items = useIntegrationItems(provider.id);
  const { filters, setFilters, toggleProject, setDateFilter, resetFilters } = useIntegrationFilters(provider.id);
  const { connect, isConnecting } = useIntegrationConnect(provider.id);
  const importItem = useImportItem();
  const loadMore = useLoadMoreItems(provider.id);
  const [loadingMore, setLoadingMore] = React.useState(false);
  const [selected, setSelected] = React.useState<ExternalItem | null>(null);

  const answerItems = React.useMemo(() => items.data?.items ?? [], [items.data]);
  const zone = useTimezone();
  // Items' dates are days: "today" is the user's.
  const shown = React.useMemo(() => filterAndSortItems(answerItems, filters, todayInZone(zone)), [answerItems, filters, zone]);
  const state = panelBodyState(items, shown.length, provider.usesSourceConfigs);
  const showSiteName = React.useMemo(() => new Set(answerItems.map((item) => item.connectionId)).size > 1, [answerItems]);
  const cursors = pendingCursors(items.data);

  const refresh = () => void client.invalidateQueries({ queryKey: integrationKeys.items(provider.id) });

  const addToBacklog = (item: ExternalItem) => {
    if (importItem.isPending) return;
    importItem.mutate(importBodyFromDragData(buildExternalItemDragData(provider.id, item)));
  };

  const loadNextPages = async () => {
    if (loadingMore || cursors.length === 0) return;
    setLoadingMore(true);
    // One press, one request of all the tables' pages, and one toast when any of them fails.
    await loadMore.mutateAsync(cursors).catch(() => {});
    setLoadingMore(false);
  };

  if (selected) {
    const current = answerItems.find((item) => sameItem(item, selected)) ?? selected;
    return (
      <ExternalItemDetailView
        provider={provider}
        item={current}
        onBack={() => setSelected(null)}
        onAddToBacklog={() => addToBacklog(current)}
        isImporting={importItem.isPending}
      />
    );
  }

  const Icon = provider.icon;
  const connected = Boolean(items.data?.connected);
  const noun = provider.itemNoun;

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid={`integration-panel-${provider.id}`}>
      <header className="flex items-start gap-2 border-b px-3 py-2.5">
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-sm font-semibold">{provider.title}</h2>
          <p className="truncate text-xs text-muted-foreground">{provider.panelSubtitle}</p>
        </div>
        {connected && (
          <div className="flex shrink-0 items-center gap-1">
            <IntegrationSortMenu sort={filters.sort} onChange={(sort) => setFilters({ sort })} provider={provider} items={answerItems} />
            <IntegrationFilterMenu
              provider={provider}
              items={answerItems}
              filters={filters}
              onChange={setFilters}
              onToggleProject={toggleProject}
              onSetDateFilter={setDateFilter}
              onReset={resetFilters}
            />
            <SimpleTooltip content="Refresh">
              <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Refresh" onClick={refresh} disabled={items.isFetching}>
                <RefreshCw className={cn("h-3.5 w-3.5", items.isFetching && "animate-spin")} />
              </Button>
            </SimpleTooltip>
            <SimpleTooltip content="Manage integrations">
              <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Manage integrations" onClick={() => router.push(SETTINGS_ROUTE)}>
                <Settings className="h-3.5 w-3.5" />
              </Button>
            </SimpleTooltip>
          </div>
        )}
      </header>

      <div className="min-h-0 flex-1 overflow-y-auto" data-testid="integration-panel-body" data-state={state}>
        {state === "loading" && (
          <Centered>
            <LoadingIndicator showText text={`Loading ${noun}s`} />
          </Centered>
        )}
        {state === "failed" && <LoadFailure message={`Your ${noun}s could not be loaded.`} onRetry={() => items.refetch()} retrying={items.isFetching} />}
        {state === "connect" && (
          <Centered>
            <Icon className={cn("h-10 w-10", provider.brandColorClassName)} />
            <p>{provider.connectDescription}</p>
            <Button onClick={() => void connect()} disabled={isConnecting}>
              {isConnecting ? "Connecting..." : `Connect ${provider.title}`}
            </Button>
          </Centered>
        )}
        {state === "reconnect" && (
          <Centered>
            <AlertTriangle className="h-8 w-8 text-amber-500" aria-hidden />
            <p>{`Your ${provider.title} connection expired. Please reconnect.`}</p>
            <Button variant="destructive" onClick={() => void connect()} disabled={isConnecting}>
              {isConnecting ? "Connecting..." : "Reconnect"}
            </Button>
          </Centered>
        )}
        {state === "configure" && (
          <Centered>
            <Icon className={cn("h-10 w-10", provider.brandColorClassName)} />
            <p>{`No table configured yet. Pick the ${provider.title} tables that hold your tasks and filter them to your rows.`}</p>
            <Button variant="outline" onClick={() => router.push(SETTINGS_ROUTE)}>
              Configure tables
            </Button>
          </Centered>
        )}
        {state === "empty" && (
          <Centered>
            <p>{provider.usesSourceConfigs ? `No ${noun} matches your table filters` : `No ${noun}s assigned to you`}</p>
          </Centered>
        )}
        {state === "filtered-out" && (
          <Centered>
            <p>{`No ${noun} matches the current filters`}</p>
            <Button variant="outline" size="xs" onClick={resetFilters}>
              Reset filters
            </Button>
          </Centered>
        )}
        {state === "list" && (
          <div className="flex flex-col gap-2 p-3">
            {items.data?.needsReauth && (
              <Button variant="link" className="h-auto w-full justify-center gap-1.5 py-1 text-amber-600 dark:text-amber-400" onClick={() => void connect()} disabled={isConnecting}>
                <AlertTriangle className="h-3.5 w-3.5" aria-hidden />
                One connection needs re-authentication
              </Button>
            )}
            {/* Only the items in view are mounted. */}
            <WindowedList
              items={shown}
              getKey={itemListKey}
              estimateSize={estimateItemHeight}
              gap={8}
              dragKeyOf={draggedItemKey}
              exitAnimations
              renderItem={(item) => (
                <ExternalItemDragSource provider={provider.id} item={item}>
                  <ExternalItemCard item={item} showSiteName={showSiteName} showKey={provider.showKey} onClick={() => setSelected(item)} />
                </ExternalItemDragSource>
              )}
            />
            {cursors.length > 0 && (
              <Button variant="outline" size="sm" onClick={() => void loadNextPages()} disabled={loadingMore}>
                {loadingMore ? "Loading…" : "Load more"}
              </Button>
            )}
            <p className="pt-1 text-center text-xs text-muted-foreground">{`Drag a ${noun} to the calendar to create a task`}</p>
          </div>
        )}
      </div>
    </div>
  );
}
