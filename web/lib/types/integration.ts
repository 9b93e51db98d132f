import type { Tag } from "./tag";
import type { ExternalSource, TaskCreate } from "./task";

// The records of the Jira and Notion integrations as the service answers them. Fields
// marked optional may be missing; the screens that show them say what they draw.

export type IntegrationProviderId = ExternalSource;

/** One connected account of an outside tool. */
export interface IntegrationConnection {
  id: string;
  provider: IntegrationProviderId;
  displayName: string;
  isActive: boolean;
  /** The outside tool refused the stored authorisation: the user must reconnect. */
  needsReauth: boolean;
  metadata?: { siteName?: string; siteUrl?: string; workspaceName?: string } | null;
}

export interface ExternalSprint {
  /** "active", "closed", or another value for an upcoming sprint. */
  state: string;
  startDate?: string | null;
  endDate?: string | null;
}

/** A table property's value on an item card. */
export interface ExternalItemChip {
  id: string;
  name: string;
  type: string;
  /** A range is two parts joined by " → ". */
  displayValue: string;
  /** The ISO date behind a date value. */
  rawValue?: string;
  values?: { name: string; color?: string }[];
}

/** One outside item: a Jira ticket or a row of a Notion table. `id` with `connectionId` identifies it. */
export interface ExternalItem {
  id: string;
  connectionId: string;
  /** Sent as `externalKey` at import. */
  key: string;
  displayKey?: string;
  url?: string;
  title: string;
  type?: string;
  project?: string;
  projectKey?: string;
  status?: string;
  statusCategory?: "todo" | "in_progress" | "done";
  statusColor?: string;
  priority?: string;
  sprint?: ExternalSprint | null;
  siteName?: string;
  /** The Notion table configuration the item comes from; sent as `externalConfigId`. */
  configId?: string;
  estimateMinutes?: number | null;
  /** The task the item is already imported as. */
  linkedTaskId?: string;
  dueDate?: string | null;
  chips?: ExternalItemChip[];
}

/** GET /api/integrations/<provider>/items, and each page of "Load more". */
export interface ExternalItemList {
  connected: boolean;
  needsReauth: boolean;
  items: ExternalItem[];
  /** Cursor of each table's next page; null or absent when the table has no more. */
  nextCursors?: Record<string, string | null>;
}

export interface ExternalItemDetail extends ExternalItem {
  properties?: ExternalItemChip[];
  assignee?: string;
  reporter?: string;
  labels?: string[];
  /** A document in Atlassian Document Format. */
  descriptionAdf?: unknown;
  descriptionText?: string;
}

export interface ProjectMapping {
  projectKey: string;
  projectName?: string;
  tag?: Tag;
}

export interface PropertyOption {
  id: string;
  name: string;
  color?: string;
}

export interface SourceProperty {
  id: string;
  name: string;
  /** The property type as Notion names it ("title", "select", "people", …). */
  type: string;
  options?: PropertyOption[];
  statusGroups?: { name: string; optionIds: string[] }[];
}

export interface FilterCondition {
  propertyId: string;
  propertyName: string;
  propertyType: string;
  operator: string;
  value?: string | number | boolean;
  valueLabel?: string;
}

export interface PropertyRef {
  propertyId: string;
  propertyName: string;
  propertyType?: string;
}

export interface UnitPropertyRef {
  propertyId: string;
  propertyName: string;
  unit: "hours" | "minutes";
}

export interface StatusPropertyRef extends PropertyRef {
  /** The option written when the task is done; the empty text leaves the status alone. */
  doneValue: string;
  /** The option names that mean the row is done. */
  doneValues: string[];
}

export interface SourceSettings {
  filter?: FilterCondition[];
  displayPropertyIds?: string[];
  channel?: PropertyRef | null;
  estimate?: UnitPropertyRef | null;
  time?: UnitPropertyRef | null;
  status?: StatusPropertyRef | null;
  doneDate?: PropertyRef | null;
}

export interface ValueMapping {
  valueId: string;
  valueName: string;
  tag?: Tag;
}

/** A Notion table the user added. */
export interface SourceConfig {
  id: string;
  sourceId: string;
  parentId?: string | null;
  title: string;
  url?: string;
  connectionId?: string;
  connectionName: string;
  isActive: boolean;
  mode: "sync" | "import";
  defaultTagId: string | null;
  schema: SourceProperty[];
  valueMappings: ValueMapping[];
  settings: SourceSettings;
}

/** One table the add dialog's search found. */
export interface SourceSearchResult {
  id: string;
  parentId?: string | null;
  title: string;
  url?: string;
  /** An emoji, or an image address beginning with "http". */
  icon?: string;
}

/** A person or a page a "people" or "relation" property can hold; {id "@me", name "Me"} is the connected user. */
export interface PropertyValue {
  id: string;
  name: string;
}

export interface PropertyValuePage {
  values: PropertyValue[];
  nextCursor?: string | null;
}

/** The body of an import: POST /api/tasks with the outside item's fields. */
export type ImportItemBody = TaskCreate & {
  externalSource: IntegrationProviderId;
  externalKey: string;
};
