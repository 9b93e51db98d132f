"use client";

import * as React from "react";
import { useQueryClient } from "@tanstack/react-query";

import { IntegrationAccountsSection } from "@/components/integrations/integration-accounts-section";
import { PostConnectDialog } from "@/components/integrations/post-connect-dialog";
import { INTEGRATION_PROVIDER_LIST } from "@/components/integrations/providers";
import { integrationKeys } from "@/lib/query/keys";
import { toast } from "@/lib/toast";
import { HowItWorksCard } from "./how-it-works-card";
import { SettingsPageShell } from "./settings-page-shell";

export const INTEGRATIONS_ROUTE = "/settings/integrations";

const HOW_IT_WORKS: [string, string][] = [
  ["Connect", ": Link your Jira account to see the tickets assigned to you in the right sidebar"],
  ["Drag & drop", ": Drag a ticket onto the calendar to turn it into a Quorvel task"],
  ["Detail", ": Click a ticket in the panel to see its description and open it in Jira"],
  [
    "Notion",
    ": Pick your task tables and filter them to your rows. Tracked time, completion status and done date sync back to the columns you choose",
  ],
];

/** What the consent flow's return says: a failure text, a provider just connected, or nothing. */
export function readIntegrationReturn(search: string): { kind: "error"; error: string } | { kind: "connected"; provider: string } | null {
  const params = new URLSearchParams(search);
  const error = params.get("error");
  if (error !== null) return { kind: "error", error };
  const connected = params.get("connected");
  if (connected) return { kind: "connected", provider: connected };
  return null;
}

/** /settings/integrations: the Jira and Notion accounts, Notion's tables and Jira's project mapping. */
export function IntegrationsPage() {
  const client = useQueryClient();
  const [justConnected, setJustConnected] = React.useState<{ provider: string; at: number } | null>(null);

  // The consent's return parameters count once: the address loses them at once.
  const returnRead = React.useRef(false);
  React.useEffect(() => {
    if (returnRead.current) return;
    returnRead.current = true;
    const consentReturn = readIntegrationReturn(window.location.search);
    if (!consentReturn) return;
    window.history.replaceState(window.history.state, "", INTEGRATIONS_ROUTE);
    if (consentReturn.kind === "error") {
      toast.error("Authentication failed", { description: consentReturn.error });
      return;
    }
    const name = consentReturn.provider;
    toast.success(`${name.charAt(0).toUpperCase()}${name.slice(1)} connected`);
    void client.invalidateQueries({ queryKey: integrationKeys.all });
    setJustConnected({ provider: name, at: Date.now() });
  }, [client]);

  const closePostConnect = React.useCallback(() => setJustConnected(null), []);

  return (
    <SettingsPageShell title="Intégrations" subtitle="Connecter vos outils externes" contentClassName="max-w-4xl space-y-8">
      {INTEGRATION_PROVIDER_LIST.map((provider) => (
        <IntegrationAccountsSection key={provider.id} provider={provider} />
      ))}
      <HowItWorksCard points={HOW_IT_WORKS} />
      {justConnected && (
        <PostConnectDialog key={justConnected.at} providerId={justConnected.provider} onClose={closePostConnect} />
      )}
    </SettingsPageShell>
  );
}
