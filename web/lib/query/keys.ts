import type { CalendarEventParams, ExternalSource } from "@/lib/types";

// Every cached answer lives under a key whose first element names its collection, so
// invalidating that one-element key (locally, or from another window by name) reaches
// every entry below it.

export type IntegrationProvider = ExternalSource;

export const taskKeys = {
  all: ["tasks"] as const,
};

export const dailyRitualKeys = {
  all: ["daily-rituals"] as const,
  /** `day` is the machine-local "yyyy-MM-dd". */
  day: (day: string) => ["daily-rituals", day] as const,
};

export const calendarEventKeys = {
  all: ["calendar-events"] as const,
  lists: () => ["calendar-events", "list"] as const,
  list: (params: CalendarEventParams = {}) => ["calendar-events", "list", params] as const,
};

export const calendarConnectionKeys = {
  all: ["calendar-connections"] as const,
};

export const focusSessionKeys = {
  all: ["focus-sessions"] as const,
  active: () => ["focus-sessions", "active"] as const,
};

export const tagKeys = {
  all: ["tags"] as const,
};

export const userSettingsKeys = {
  all: ["user-settings"] as const,
};

export const integrationKeys = {
  all: ["integrations"] as const,
  connections: () => ["integrations", "connections"] as const,
  items: (provider: IntegrationProvider) => ["integrations", provider, "items"] as const,
  /** One item's details. The connection and the task belong to the key: one key can name tickets of two Jira sites. */
  itemDetail: (
    provider: IntegrationProvider,
    itemId: string | null | undefined,
    connectionId?: string | null,
    taskId?: string | null,
  ) => ["integrations", provider, "item", itemId ?? "", connectionId ?? "", taskId ?? ""] as const,
  mappings: (provider: IntegrationProvider) => ["integrations", provider, "mappings"] as const,
  sources: (provider: IntegrationProvider) => ["integrations", provider, "sources"] as const,
  sourceSearch: (provider: IntegrationProvider, connectionId: string | null | undefined, query: string) =>
    ["integrations", provider, "sources", "search", connectionId ?? "", query] as const,
  propertyValues: (
    provider: IntegrationProvider,
    configId: string | null | undefined,
    propertyId: string | null | undefined,
    query: string,
  ) => ["integrations", provider, "sources", configId ?? "", "values", propertyId ?? "", query] as const,
};


export const userProfileKeys = {
  all: ["user-profile"] as const,
};
