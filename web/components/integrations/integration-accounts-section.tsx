"use client";

import * as React from "react";
import { AlertTriangle, Trash2 } from "lucide-react";

import { AddRowButton } from "@/components/ui/add-row-button";
import { Button } from "@/components/ui/button";
import { confirmFirst } from "@/components/ui/press-guard";
import { Card, CardContent } from "@/components/ui/card";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { useDisconnectIntegration, useIntegrationConnect, useIntegrationConnections } from "@/lib/queries/integrations";
import type { IntegrationConnection } from "@/lib/types";
import { ProjectMappingList } from "./project-mapping-list";
import type { IntegrationProvider as ProviderEntry } from "./providers";
import { SourceConfigList } from "./source-config-list";

/** One provider's accounts, and once one works, its tables or its project mapping. */
export function IntegrationAccountsSection({ provider }: { provider: ProviderEntry }) {
  const connections = useIntegrationConnections();
  const { connect, isConnecting } = useIntegrationConnect(provider.id);
  const Logo = provider.icon;

  // A failed refetch keeps the accounts it had: a working connection never turns back into "Connect".
  const own = (connections.data ?? []).filter((connection) => connection.provider === provider.id);
  const working = own.some((connection) => !connection.needsReauth);

  let accounts: React.ReactNode;
  if (connections.isPending) {
    accounts = (
      <div className="flex justify-center py-4">
        <LoadingIndicator showText text="Loading integrations" />
      </div>
    );
  } else if (!connections.data) {
    accounts = (
      <LoadFailure message="Your integrations could not be loaded." onRetry={() => connections.refetch()} retrying={connections.isFetching} />
    );
  } else if (own.length === 0) {
    accounts = <p className="py-2 text-sm text-muted-foreground">{`No ${provider.title} account connected`}</p>;
  } else {
    accounts = (
      <div className="space-y-2">
        <h3 className="text-sm font-medium text-muted-foreground">Connected accounts</h3>
        <ul className="space-y-2">
          {own.map((connection) => (
            <AccountCard key={connection.id} provider={provider} connection={connection} onReconnect={connect} isConnecting={isConnecting} />
          ))}
        </ul>
      </div>
    );
  }

  return (
    <section className="space-y-4" aria-labelledby={`integration-${provider.id}`} data-testid={`integration-${provider.id}`}>
      <h2 id={`integration-${provider.id}`} className="flex items-center gap-2 text-lg font-semibold">
        <Logo size={20} className={provider.brandColorClassName} />
        {provider.title}
      </h2>
      <AddRowButton onClick={() => void connect()} disabled={isConnecting}>
        {isConnecting ? "Connecting..." : `Connect ${provider.title}`}
      </AddRowButton>
      {accounts}
      {working &&
        (provider.usesSourceConfigs ? (
          <div className="space-y-2">
            <h3 className="text-sm font-medium">Tables</h3>
            <p className="text-sm text-muted-foreground">
              {`Pick the ${provider.title} tables that hold your tasks. Each table has its own filter, channel mapping and sync settings.`}
            </p>
            <SourceConfigList provider={provider} connections={own} />
          </div>
        ) : (
          <div className="space-y-2">
            <h3 className="text-sm font-medium">Project mapping</h3>
            <p className="text-sm text-muted-foreground">
              {`Imported ${provider.itemNoun}s automatically get the channel mapped to their project.`}
            </p>
            <Card>
              <CardContent className="px-4 py-2">
                <ProjectMappingList provider={provider} />
              </CardContent>
            </Card>
          </div>
        ))}
    </section>
  );
}

interface AccountCardProps {
  provider: ProviderEntry;
  connection: IntegrationConnection;
  onReconnect: () => void;
  isConnecting: boolean;
}

function AccountCard({ provider, connection, onReconnect, isConnecting }: AccountCardProps) {
  const disconnect = useDisconnectIntegration();
  const Logo = provider.icon;
  const detail = connection.needsReauth
    ? "Disconnected — needs re-authentication"
    : connection.metadata?.siteName || connection.metadata?.workspaceName || provider.title;

  const remove = () => {
    if (confirmFirst("Are you sure you want to remove this connection?")) return disconnect.mutateAsync(connection.id);
  };

  return (
    <li className="flex items-center gap-3 rounded-lg border bg-card px-4 py-3" data-testid="integration-account" aria-label={connection.displayName}>
      <Logo size={20} className={provider.brandColorClassName} />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{connection.displayName}</p>
        <p className={connection.needsReauth ? "text-xs text-destructive" : "text-xs text-muted-foreground"} data-testid="account-status">
          {detail}
        </p>
      </div>
      {connection.needsReauth && (
        <>
          <AlertTriangle className="h-4 w-4 text-destructive" aria-hidden />
          <Button variant="destructive" size="xs" onClick={onReconnect} disabled={isConnecting}>
            Reconnect
          </Button>
        </>
      )}
      <Button variant="ghost" size="icon" className="h-8 w-8" aria-label="Remove connection" onPress={remove}>
        <Trash2 className="h-4 w-4" aria-hidden />
      </Button>
    </li>
  );
}
