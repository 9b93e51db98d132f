"use client";

import * as React from "react";
import { format, formatDistanceToNow, isValid, parseISO } from "date-fns";
import { AlertTriangle, Calendar as CalendarIcon, ExternalLink, RefreshCw } from "lucide-react";

import { PersonAvatar } from "@/components/integrations/avatars";
import { AdfDocument } from "@/components/integrations/adf-document";
import { IssueTypeIcon } from "@/components/integrations/issue-type-icon";
import { PriorityIcon } from "@/components/integrations/priority-icon";
import { getIntegrationProvider } from "@/components/integrations/providers";
import { SprintPill } from "@/components/integrations/sprint-pill";
import { StatusPill } from "@/components/integrations/status-pill";
import { Button } from "@/components/ui/button";
import { LoadFailure } from "@/components/ui/load-failure";
import { OptionPillList } from "@/components/ui/option-pill";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { followExternalLink, safeExternalHref } from "@/lib/external-links";
import {
  useIntegrationConnect, useIntegrationConnections, useIntegrationItemDetail, useRetryExternalSync,
} from "@/lib/queries/integrations";
import type { ExternalItemDetail, Task } from "@/lib/types";
import { cn } from "@/lib/utils";

import { findTaskConnection } from "./task-form";
import { loadFailed } from "@/lib/query/load-state";

const MAX_PROPERTIES = 6;

export interface ExternalItemPanelProps {
  task: Pick<Task, "id" | "externalSource" | "externalKey" | "externalUrl" | "externalSyncError">;
}

/** The preview of the Jira ticket or Notion page an imported task stands for. */
export function ExternalItemPanel({ task }: ExternalItemPanelProps) {
  const provider = getIntegrationProvider(task.externalSource);
  const connections = useIntegrationConnections();
  const connection = provider ? findTaskConnection(connections.data, provider.id, task.externalUrl) : null;
  const detail = useIntegrationItemDetail(provider?.id ?? "jira", provider ? task.externalKey : null, connection?.id, {
    taskId: task.id,
  });
  const retry = useRetryExternalSync();
  const { connect, isConnecting } = useIntegrationConnect(provider?.id ?? "jira");

  if (!provider) return null;
  const Icon = provider.icon;
  const item = detail.data;
  const needsReauth = Boolean(connection?.needsReauth) || (detail.isError && detail.error?.message.includes("needs_reauth"));
  const keyText = item?.displayKey || (provider.showKey ? task.externalKey : null) || item?.project || provider.title;
  const href = safeExternalHref(task.externalUrl);
  const siteName = connection?.metadata?.siteName || connection?.metadata?.workspaceName || connection?.displayName;

  let body: React.ReactNode;
  if (needsReauth) {
    body = (
      <div className="space-y-2 text-sm text-muted-foreground">
        <p>
          The connection to {connection?.displayName || provider.title} has expired — the {provider.itemNoun} preview is
          no longer synced.
        </p>
        <Button variant="outline" size="xs" disabled={isConnecting} onClick={() => void connect()}>
          {isConnecting ? "Opening…" : `Reconnect ${provider.title}`}
        </Button>
      </div>
    );
  } else if (loadFailed(connections)) {
    body = <LoadFailure className="py-2" message="Couldn't load your connections." onRetry={() => connections.refetch()} retrying={connections.isFetching} />;
  } else if (!connection && !connections.isPending) {
    body = (
      <p className="text-sm text-muted-foreground">
        No active {provider.title} connection — the {provider.itemNoun} preview is unavailable.
      </p>
    );
  } else if (connections.isPending || detail.isPending) {
    body = (
      <div className="space-y-2" data-testid="external-item-loading">
        <div className="h-3 w-2/3 animate-pulse rounded bg-muted" />
        <div className="h-3 w-1/2 animate-pulse rounded bg-muted" />
      </div>
    );
  } else if (!item) {
    body = (
      <p className="text-sm text-muted-foreground">
        Couldn&apos;t load the {provider.itemNoun} — it may have been deleted or moved.
      </p>
    );
  } else {
    body = <ItemFacts item={item} />;
  }

  return (
    <div className="space-y-3 rounded-lg border p-3" data-testid="external-item-panel">
      <div className="flex items-center gap-2">
        <Icon size={14} className={provider.brandColorClassName} />
        <span className={cn("truncate text-xs font-medium", provider.showKey && "font-mono")}>{keyText}</span>
        {item && !needsReauth && item.status && (
          <StatusPill status={item.status} statusCategory={item.statusCategory} color={item.statusColor} />
        )}
        {href && (
          <a
            href={href}
            target="_blank"
            rel="noopener noreferrer"
            onClick={(event) => followExternalLink(event, href)}
            className="ml-auto inline-flex items-center gap-1 rounded-md border px-2 py-0.5 text-xs text-muted-foreground hover:bg-accent hover:text-accent-foreground"
          >
            Open in {provider.title}
            <ExternalLink className="h-3 w-3" aria-hidden />
          </a>
        )}
      </div>

      {task.externalSyncError && (
        <div role="alert" className="space-y-1 rounded-md border border-amber-500/40 bg-amber-500/10 p-2 text-xs text-amber-800 dark:text-amber-200">
          <div className="flex items-center gap-1.5 font-medium">
            <AlertTriangle className="h-3.5 w-3.5" aria-hidden />
            Not synced to {provider.title}
          </div>
          <p className="break-words">{task.externalSyncError}</p>
          <Button variant="outline" size="xs" className="h-6" onPress={() => retry.mutateAsync(task.id)} pendingChildren="Retrying…">
            Retry
          </Button>
        </div>
      )}

      {body}

      {connection && !needsReauth && (
        <div className="flex items-center gap-1 text-xs text-muted-foreground">
          <span className="truncate">
            {siteName}
            {detail.dataUpdatedAt > 0 && ` · synced ${formatDistanceToNow(detail.dataUpdatedAt, { addSuffix: true })}`}
          </span>
          <SimpleTooltip content="Refresh">
            <Button
              variant="ghost"
              size="xs"
              aria-label="Refresh"
              className="ml-auto h-6 w-6 p-0"
              disabled={detail.isFetching}
              onClick={() => void detail.refetch()}
            >
              <RefreshCw className={cn("h-3.5 w-3.5", detail.isFetching && "animate-spin")} aria-hidden />
            </Button>
          </SimpleTooltip>
        </div>
      )}
    </div>
  );
}

function shortDay(value: string | null | undefined): string | null {
  if (!value) return null;
  const day = parseISO(value);
  return isValid(day) ? format(day, "MMM d") : null;
}

const makeInert = (element: HTMLElement | null) => element?.setAttribute("inert", "");

function ItemFacts({ item }: { item: ExternalItemDetail }) {
  const [unfolded, setUnfolded] = React.useState(false);
  const due = shortDay(item.dueDate);
  const properties = (item.properties ?? []).filter((p) => p.displayValue).slice(0, MAX_PROPERTIES);
  const hasAdf = item.descriptionAdf !== null && typeof item.descriptionAdf === "object";
  return (
    <div className="space-y-2">
      <div className="flex flex-wrap items-center gap-x-3 gap-y-1.5 text-xs text-muted-foreground">
        {item.type && (
          <span className="inline-flex items-center gap-1">
            <IssueTypeIcon type={item.type} />
            {item.type}
          </span>
        )}
        {item.priority && (
          <span className="inline-flex items-center gap-1">
            <PriorityIcon priority={item.priority} />
            {item.priority}
          </span>
        )}
        {item.sprint && <SprintPill sprint={item.sprint} />}
        {due && (
          <span className="inline-flex items-center gap-1">
            <CalendarIcon className="h-3.5 w-3.5" aria-hidden />
            {due}
          </span>
        )}
        {item.assignee && (
          <span className="inline-flex items-center gap-1">
            <PersonAvatar name={item.assignee} />
            {item.assignee}
          </span>
        )}
        {properties.map((property) => (
          <SimpleTooltip key={property.id} content={property.name}>
            <span className="inline-flex items-center gap-1">
              <span>{property.name}:</span>
              {property.values?.length ? <OptionPillList options={property.values} /> : <span className="text-foreground">{property.displayValue}</span>}
            </span>
          </SimpleTooltip>
        ))}
      </div>
      {(hasAdf || item.descriptionText) &&
        (unfolded ? (
          <div className="text-sm">
            {hasAdf ? <AdfDocument doc={item.descriptionAdf} /> : <p className="whitespace-pre-line">{item.descriptionText}</p>}
          </div>
        ) : (
          <SimpleTooltip content="Show full description">
            <button
              type="button"
              className="line-clamp-2 w-full text-left text-sm text-muted-foreground hover:text-foreground"
              aria-label={hasAdf ? "Show full description" : undefined}
              onClick={() => setUnfolded(true)}
            >
              {hasAdf ? (
                // The document's first lines; its links are not live while folded, the press unfolds.
                <span ref={makeInert} className="pointer-events-none">
                  <AdfDocument doc={item.descriptionAdf} className="text-muted-foreground" />
                </span>
              ) : (
                item.descriptionText
              )}
            </button>
          </SimpleTooltip>
        ))}
    </div>
  );
}
