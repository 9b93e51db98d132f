import { useState } from "react";
import { useInfiniteQuery, useQuery, type QueryClient } from "@tanstack/react-query";

import { ApiClient, isDesktopBuild } from "@/lib/api/client";
import { withQuery } from "@/lib/api/paths";
import { getServiceErrorText, importConflictTask } from "@/lib/api/service-errors";
import { openUrl } from "@/lib/bridge";
import { safeExternalHref } from "@/lib/external-links";
import { integrationKeys, taskKeys, type IntegrationProvider } from "@/lib/query/keys";
import { toast } from "@/lib/toast";
import type {
  ExternalItemDetail, ExternalItemList, ExternalSyncAnswer, ImportItemBody, IntegrationConnection, ProjectMapping,
  PropertyValuePage, SourceConfig, SourceSearchResult, SourceSettings, Task,
} from "@/lib/types";

import { useWrite } from "./write";

// Jira and Notion through the service: connections, items, an item's detail, Jira project
// mappings, Notion tables with their search, schema and value mappings, the import of an
// item as a task, the retry of a failed write-back and the start of a connection.

const FIVE_MINUTES = 300_000;
const ONE_MINUTE = 60_000;

/** The path of a provider's endpoint; every part of it encoded. */
function providerPath(provider: IntegrationProvider, ...parts: string[]): string {
  return ["/api/integrations", provider, ...parts].map((part, i) => (i === 0 ? part : encodeURIComponent(part))).join("/");
}

// ---- Reads -------------------------------------------------------------------------

export function useIntegrationConnections() {
  return useQuery({
    queryKey: integrationKeys.connections(),
    queryFn: () => ApiClient.get<IntegrationConnection[]>("/api/integrations"),
    staleTime: FIVE_MINUTES,
    retry: false,
  });
}

export function useIntegrationItems(provider: IntegrationProvider, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: integrationKeys.items(provider),
    queryFn: () => ApiClient.get<ExternalItemList>(providerPath(provider, "items")),
    staleTime: ONE_MINUTE,
    refetchOnWindowFocus: true,
    enabled,
  });
}

export interface ItemDetailOptions {
  taskId?: string | null;
  /** False asks for the item without a connection id. */
  requireConnection?: boolean;
}

export function useIntegrationItemDetail(
  provider: IntegrationProvider,
  itemId: string | null | undefined,
  connectionId: string | null | undefined,
  { taskId, requireConnection = true }: ItemDetailOptions = {},
) {
  return useQuery({
    queryKey: integrationKeys.itemDetail(provider, itemId, connectionId, taskId),
    queryFn: () =>
      ApiClient.get<ExternalItemDetail>(withQuery(providerPath(provider, "items", itemId ?? ""), { connectionId, taskId })),
    staleTime: FIVE_MINUTES,
    enabled: Boolean(itemId) && (Boolean(connectionId) || !requireConnection),
  });
}

export function useIntegrationMappings(provider: IntegrationProvider, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: integrationKeys.mappings(provider),
    queryFn: () => ApiClient.get<ProjectMapping[]>(providerPath(provider, "mappings")),
    staleTime: FIVE_MINUTES,
    enabled,
  });
}

export function useIntegrationSources(provider: IntegrationProvider, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: integrationKeys.sources(provider),
    queryFn: () => ApiClient.get<SourceConfig[]>(providerPath(provider, "sources")),
    staleTime: FIVE_MINUTES,
    enabled,
  });
}

/** The tables a connection can see whose title holds the query (every one for the empty query). */
export function useSourceSearch(provider: IntegrationProvider, connectionId: string | null | undefined, query: string) {
  return useQuery({
    queryKey: integrationKeys.sourceSearch(provider, connectionId, query),
    queryFn: () =>
      ApiClient.get<SourceSearchResult[]>(withQuery(providerPath(provider, "sources", "search"), { connectionId, q: query })),
    staleTime: ONE_MINUTE,
    enabled: Boolean(connectionId),
  });
}

/** The people or pages a property can hold, page by page (`fetchNextPage` while `hasNextPage`). */
export function usePropertyValues(
  provider: IntegrationProvider,
  configId: string | null | undefined,
  propertyId: string | null | undefined,
  query: string,
  { enabled = true }: { enabled?: boolean } = {},
) {
  return useInfiniteQuery({
    queryKey: integrationKeys.propertyValues(provider, configId, propertyId, query),
    queryFn: ({ pageParam }) =>
      ApiClient.get<PropertyValuePage>(
        withQuery(providerPath(provider, "sources", configId ?? "", "property-values"), {
          propertyId,
          q: query === "" ? null : query,
          cursor: pageParam,
        }),
      ),
    initialPageParam: null as string | null,
    getNextPageParam: (page) => page.nextCursor ?? null,
    staleTime: ONE_MINUTE,
    enabled: Boolean(configId) && Boolean(propertyId) && enabled,
  });
}

// ---- Writes ------------------------------------------------------------------------

/** An item's identity in the list: the connection that reached it and its key. */
const itemIdentity = (item: { connectionId: string; key: string }) => `${item.connectionId}-${item.key}`;

/**
 * The cached items with a further page of one table: its new items appended in their
 * order (an item already listed is not repeated), its cursor replaced, the others kept.
 */
export function mergeItemsPage(
  cached: ExternalItemList | undefined,
  page: ExternalItemList,
  configId: string,
): ExternalItemList {
  if (!cached || cached.items.length === 0) return page;
  const seen = new Set(cached.items.map(itemIdentity));
  const added = page.items.filter((item) => {
    const identity = itemIdentity(item);
    if (seen.has(identity)) return false;
    seen.add(identity);
    return true;
  });
  return {
    ...cached,
    items: [...cached.items, ...added],
    nextCursors: { ...cached.nextCursors, [configId]: page.nextCursors?.[configId] ?? null },
  };
}

export function useImportItem() {
  return useWrite<Task, ImportItemBody>({
    request: (body, _client, options) => ApiClient.post<Task>("/api/tasks", body, options),
    keyed: "tasks:import",
    loading: "Importing...",
    success: (task, body) => `${body.externalSource === "notion" ? task.title : body.externalKey} imported`,
    // An item that already is a task is no failure: the screen offers to move that task.
    error: (error) => (importConflictTask(error) ? null : "Failed to import"),
    recover: (client, error, body) => {
      if (importConflictTask(error)) void client.invalidateQueries({ queryKey: integrationKeys.items(body.externalSource) });
    },
    invalidate: (_task, body) => [taskKeys.all, integrationKeys.items(body.externalSource)],
    emit: ["tasks"],
  });
}

export interface LoadMoreVariables {
  configId: string;
  cursor: string;
}

/**
 * "Load more": the next page of each given table, asked at once. Every page is merged into the
 * cached answer as it arrives, so parallel pages never overwrite each other; a page that fails
 * fails the whole press, with one toast for it.
 */
export function useLoadMoreItems(provider: IntegrationProvider) {
  return useWrite<void, readonly LoadMoreVariables[]>({
    request: async (pages, client) => {
      const results = await Promise.allSettled(pages.map(async ({ configId, cursor }) => {
        const page = await ApiClient.get<ExternalItemList>(withQuery(providerPath(provider, "items"), { configId, cursor }));
        client.setQueryData<ExternalItemList>(integrationKeys.items(provider), (cached) => mergeItemsPage(cached, page, configId));
      }));
      const failure = results.find((result): result is PromiseRejectedResult => result.status === "rejected");
      if (failure) throw failure.reason;
    },
    error: "Failed to load more",
  });
}

export function useSaveProjectMapping(provider: IntegrationProvider) {
  return useWrite<ProjectMapping, { projectKey: string; projectName?: string | null; tagId: string }>({
    request: (body, _client, options) => ApiClient.put<ProjectMapping>(providerPath(provider, "mappings"), body, options),
    error: "Failed to save project mapping",
    invalidate: [integrationKeys.mappings(provider)],
  });
}

/** Takes the project key. */
export function useRemoveProjectMapping(provider: IntegrationProvider) {
  return useWrite<unknown, string>({
    request: (projectKey, _client, options) => ApiClient.delete(withQuery(providerPath(provider, "mappings"), { projectKey }), options),
    error: "Failed to remove project mapping",
    invalidate: [integrationKeys.mappings(provider)],
  });
}

/** Takes the connection id. */
export function useDisconnectIntegration() {
  return useWrite<unknown, string>({
    request: (id, _client, options) => ApiClient.delete(withQuery("/api/integrations", { id }), options),
    success: "Integration disconnected",
    error: "Failed to disconnect",
    invalidate: [integrationKeys.all],
  });
}

/** A table write's error toast: the text, with the service's own reason below it when it gave one. */
const withServiceReason = (text: string) => (error: unknown) => ({ text, description: getServiceErrorText(error, "") || undefined });

export interface AddSourceVariables {
  connectionId: string;
  sourceId: string;
  parentId?: string | null;
  title: string;
  url?: string | null;
}

export function useAddSource(provider: IntegrationProvider) {
  return useWrite<SourceConfig, AddSourceVariables>({
    request: (body, _client, options) => ApiClient.post<SourceConfig>(providerPath(provider, "sources"), body, options),
    keyed: "sources:add",
    error: withServiceReason("Failed to add table"),
    invalidate: [integrationKeys.sources(provider), integrationKeys.items(provider)],
  });
}

export type UpdateSourceVariables =
  | { id: string; isActive: boolean }
  | { id: string; mode?: SourceConfig["mode"]; defaultTagId?: string | null; settings?: SourceSettings };

function replaceSource(client: QueryClient, provider: IntegrationProvider, updated: SourceConfig | undefined) {
  if (!updated?.id) return;
  client.setQueryData<SourceConfig[]>(integrationKeys.sources(provider), (configs) =>
    configs?.map((config) => (config.id === updated.id ? updated : config)),
  );
}

export function useUpdateSource(provider: IntegrationProvider) {
  return useWrite<SourceConfig, UpdateSourceVariables>({
    request: ({ id, ...fields }, _client, options) => ApiClient.patch<SourceConfig>(providerPath(provider, "sources", id), fields, options),
    settle: (client, updated) => replaceSource(client, provider, updated),
    error: withServiceReason("Failed to save table settings"),
    invalidate: [integrationKeys.sources(provider), integrationKeys.items(provider)],
  });
}

/** Takes the configuration id. */
export function useRemoveSource(provider: IntegrationProvider) {
  return useWrite<unknown, string>({
    request: (id, _client, options) => ApiClient.delete(providerPath(provider, "sources", id), options),
    success: "Table removed",
    error: "Failed to remove table",
    invalidate: [integrationKeys.sources(provider), integrationKeys.items(provider)],
  });
}

/** Takes the configuration id; the service reads the table's properties from the tool again. */
export function useRefreshSourceSchema(provider: IntegrationProvider) {
  return useWrite<unknown, string>({
    request: (id) => ApiClient.get(`${providerPath(provider, "sources", id, "schema")}?refresh=1`),
    error: "Failed to refresh table properties",
    invalidate: [integrationKeys.sources(provider)],
  });
}

export function useSaveValueMapping(provider: IntegrationProvider) {
  return useWrite<unknown, { configId: string; valueId: string; valueName: string; tagId: string }>({
    request: ({ configId, ...body }, _client, options) => ApiClient.put(providerPath(provider, "sources", configId, "mappings"), body, options),
    error: "Failed to save channel mapping",
    invalidate: [integrationKeys.sources(provider)],
  });
}

export function useRemoveValueMapping(provider: IntegrationProvider) {
  return useWrite<unknown, { configId: string; valueId: string }>({
    request: ({ configId, valueId }, _client, options) =>
      ApiClient.delete(withQuery(providerPath(provider, "sources", configId, "mappings"), { valueId }), options),
    error: "Failed to remove channel mapping",
    invalidate: [integrationKeys.sources(provider)],
  });
}

/** Takes the task id; writes the task's state back to its outside tool again. */
export function useRetryExternalSync() {
  return useWrite<ExternalSyncAnswer, string>({
    request: (taskId, _client, options) => ApiClient.post<ExternalSyncAnswer>("/api/tasks/external-sync", { taskId }, options),
    success: ({ externalSync }) => {
      if (externalSync?.status === "error") return { kind: "error", text: "Notion sync failed again", description: externalSync.message };
      if (externalSync?.status === "ok") return "Synced to Notion";
      return { kind: "info", text: "Nothing to sync", description: externalSync?.message };
    },
    error: "Failed to retry sync",
    invalidate: [taskKeys.all],
    emit: ["tasks"],
  });
}

// ---- Connecting ------------------------------------------------------------------------

/** Leaves the page for an address of the service (the web build's consent flow). */
function leavePageFor(path: string): void {
  window.location.assign(path);
}

/**
 * Starts the provider's consent flow, which returns to `callbackPath`. The desktop build
 * asks the service for the consent page and opens it in the default browser; the web build
 * navigates there itself.
 */
export function useIntegrationConnect(provider: IntegrationProvider, callbackPath = "/settings/integrations") {
  const [isConnecting, setIsConnecting] = useState(false);

  const connect = async () => {
    setIsConnecting(true);
    const path = withQuery(providerPath(provider, "auth"), { callbackUrl: callbackPath });
    if (!isDesktopBuild()) {
      // The page is leaving: it stays busy until it is gone.
      leavePageFor(path);
      return;
    }
    try {
      const answer = await ApiClient.get<{ authUrl?: unknown }>(path);
      if (answer?.authUrl !== undefined) {
        const authUrl = safeExternalHref(answer.authUrl);
        if (!authUrl) throw new Error("The service answered an address that is not http(s)");
        await openUrl(authUrl);
        toast.info("Browser opened", { description: "Complete the authentication in your browser, then come back here." });
      }
    } catch (error) {
      console.error(`Error initiating ${provider} auth:`, error);
      toast.error("Failed to start authentication");
    } finally {
      setIsConnecting(false);
    }
  };

  return { connect, isConnecting };
}
