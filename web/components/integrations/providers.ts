import type { ComponentType } from "react";
import { JiraLogo, NotionLogo, type BrandLogoProps } from "@/components/ui/brand-logos";

export type IntegrationProviderId = "jira" | "notion";

/** What the screens need to know of one outside tool. */
export interface IntegrationProvider {
  id: IntegrationProviderId;
  title: string;
  icon: ComponentType<BrandLogoProps>;
  brandColorClassName: string;
  /** What one item of the tool is called ("ticket", "page"). */
  itemNoun: string;
  connectDescription: string;
  panelSubtitle: string;
  /** What the items are grouped by ("project", "table"). */
  groupNoun: string;
  hasSprints: boolean;
  showKey: boolean;
  usesSourceConfigs: boolean;
}

export const INTEGRATION_PROVIDERS: Readonly<Record<IntegrationProviderId, IntegrationProvider>> = {
  jira: {
    id: "jira",
    title: "Jira",
    icon: JiraLogo,
    brandColorClassName: "text-[#1868DB] dark:text-[#4B9BFF]",
    itemNoun: "ticket",
    connectDescription:
      "Connect your Atlassian account to see your assigned Jira tickets and turn them into tasks.",
    panelSubtitle: "Your assigned tickets",
    groupNoun: "project",
    hasSprints: true,
    showKey: true,
    usesSourceConfigs: false,
  },
  notion: {
    id: "notion",
    title: "Notion",
    icon: NotionLogo,
    brandColorClassName: "text-foreground",
    itemNoun: "page",
    connectDescription:
      "Connect your Notion workspace, pick the tables that hold your tasks and turn their rows into Quorvel tasks. Time and status sync back.",
    panelSubtitle: "Pages from your configured tables",
    groupNoun: "table",
    hasSprints: false,
    showKey: false,
    usesSourceConfigs: true,
  },
};

/** The providers in the order the screens list them. */
export const INTEGRATION_PROVIDER_LIST: readonly IntegrationProvider[] = [
  INTEGRATION_PROVIDERS.jira,
  INTEGRATION_PROVIDERS.notion,
];

export function isIntegrationProviderId(id: unknown): id is IntegrationProviderId {
  return typeof id === "string" && Object.prototype.hasOwnProperty.call(INTEGRATION_PROVIDERS, id);
}

/** The registry entry of a provider id; undefined for an id the program does not know. */
export function getIntegrationProvider(id: string | null | undefined): IntegrationProvider | undefined {
  return isIntegrationProviderId(id) ? INTEGRATION_PROVIDERS[id] : undefined;
}
