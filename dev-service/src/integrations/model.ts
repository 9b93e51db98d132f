// The stand-in for Jira and Notion. Two halves, kept apart on purpose:
// - what the service keeps for the user: the connections, the Jira project mappings and
//   the Notion table configurations (`SourceConfigRecord`);
// - what the outside tools themselves hold, reached through a connection: Jira issues,
//   Notion databases ("tables") with their rows, and the people of a Notion workspace.
// Every record names the connection that reaches it. A new connection made through the
// consent page gets an outside world of its own (`outsideWorld`), so every screen has
// something real to list, search and import.

export type Provider = "jira" | "notion";
export const PROVIDERS: readonly Provider[] = ["jira", "notion"];

export interface IntegrationConnectionRecord {
  id: string;
  userId: string;
  provider: Provider;
  displayName: string;
  isActive: boolean;
  /** The outside tool refused the stored authorisation; reconnecting clears it. */
  needsReauth: boolean;
  metadata: { siteName?: string; siteUrl?: string; workspaceName?: string };
  /** The user's own account in the outside tool: who "@me" is in a Notion filter. */
  accountId: string;
}

export interface JiraIssueRecord {
  connectionId: string;
  /** Jira's own id (digits); the key is what the user sees. */
  id: string;
  key: string;
  title: string;
  url: string;
  type?: string;
  project?: string;
  projectKey?: string;
  status?: string;
  statusCategory?: "todo" | "in_progress" | "done";
  priority?: string;
  sprint?: { state: string; startDate?: string | null; endDate?: string | null } | null;
  dueDate?: string | null;
  estimateMinutes?: number | null;
  assignee?: string | null;
  reporter?: string | null;
  labels?: string[];
  /** Atlassian Document Format. */
  descriptionAdf?: unknown;
  descriptionText?: string | null;
  updatedAt: string;
}

export interface PropertyOption {
  id: string;
  name: string;
  color?: string;
}

/** A column of a Notion table, as Notion describes it. */
export interface SourceProperty {
  id: string;
  name: string;
  type: string;
  options?: PropertyOption[];
  statusGroups?: { name: string; optionIds: string[] }[];
  /** For a "relation": the table whose rows it links to. */
  relationTableId?: string;
}

export interface NotionTableRecord {
  connectionId: string;
  /** Notion's database id: the `sourceId` of a configuration. */
  id: string;
  parentId: string | null;
  title: string;
  url: string;
  /** An emoji, or an image address. */
  icon?: string | null;
  schema: SourceProperty[];
}

/**
 * A row's value of one property, by the property's type: a text for "title", "rich_text",
 * "url", "email", "phone_number"; a number for "number" and "unique_id"; the option's name
 * for "select" and "status"; option names for "multi_select"; a boolean for "checkbox";
 * {start, end?} ("yyyy-MM-dd" or an instant) for "date"; person ids for "people"; row ids
 * for "relation"; an instant for "created_time" and "last_edited_time"; a person id for
 * "created_by" and "last_edited_by"; file names for "files". Null or absent when empty.
 */
export type NotionValue = string | number | boolean | string[] | { start: string; end?: string | null } | null;

export interface NotionRowRecord {
  connectionId: string;
  tableId: string;
  id: string;
  url: string;
  /** Last edited: the items are listed newest first. */
  updatedAt: string;
  values: Record<string, NotionValue>;
  /** The page's text, shown as the item's description. */
  descriptionText?: string | null;
}

export interface NotionPersonRecord {
  connectionId: string;
  id: string;
  name: string;
}

export interface FilterCondition {
  propertyId: string;
  propertyName?: string;
  propertyType?: string;
  operator: string;
  value?: unknown;
  valueLabel?: string;
}

/** Filter, display and sync settings of a table; every field optional. */
export interface SourceSettings {
  filter?: FilterCondition[];
  displayPropertyIds?: string[];
  channel?: { propertyId: string; propertyName?: string; propertyType?: string } | null;
  estimate?: { propertyId: string; propertyName?: string; unit: "hours" | "minutes" } | null;
  time?: { propertyId: string; propertyName?: string; unit: "hours" | "minutes" } | null;
  status?: { propertyId: string; propertyName?: string; propertyType?: string; doneValue?: string; doneValues?: string[] } | null;
  doneDate?: { propertyId: string; propertyName?: string } | null;
}

export interface SourceConfigRecord {
  id: string;
  userId: string;
  provider: Provider;
  connectionId: string;
  /** The outside table's id. */
  sourceId: string;
  parentId: string | null;
  title: string;
  url: string | null;
  isActive: boolean;
  mode: "sync" | "import";
  defaultTagId: string | null;
  /** The table's properties as last read from Notion ("Refresh properties" reads them again). */
  schema: SourceProperty[];
  valueMappings: { valueId: string; valueName: string; tagId: string }[];
  settings: SourceSettings;
  /** For tests: writing a task back to this table fails with this text while it is set. */
  syncBackError?: string | null;
}

export interface ProjectMappingRecord {
  userId: string;
  provider: Provider;
  projectKey: string;
  projectName: string | null;
  tagId: string;
}

/** Every collection of the stand-in, as the store holds them and `/__test/seed` replaces them. */
export interface IntegrationData {
  integrationConnections: IntegrationConnectionRecord[];
  jiraIssues: JiraIssueRecord[];
  notionTables: NotionTableRecord[];
  notionRows: NotionRowRecord[];
  notionPeople: NotionPersonRecord[];
  sourceConfigs: SourceConfigRecord[];
  projectMappings: ProjectMappingRecord[];
}

export const INTEGRATION_COLLECTIONS = [
  "integrationConnections", "jiraIssues", "notionTables", "notionRows", "notionPeople", "sourceConfigs", "projectMappings",
] as const satisfies readonly (keyof IntegrationData)[];

const HOUR_MS = 3_600_000;
const DAY_MS = 24 * HOUR_MS;

const adf = (...paragraphs: (string | string[])[]) => ({
  type: "doc",
  version: 1,
  content: paragraphs.map((p) =>
    typeof p === "string"
      ? { type: "paragraph", content: [{ type: "text", text: p }] }
      : {
        type: "bulletList",
        content: p.map((item) => ({ type: "listItem", content: [{ type: "paragraph", content: [{ type: "text", text: item }] }] })),
      }),
});

/**
 * The outside data behind one connection. `prefix` keeps the ids of two connections'
 * worlds apart (Notion page ids are the imported tasks' keys).
 */
export function outsideWorld(connection: IntegrationConnectionRecord, now: Date, prefix: string): Omit<IntegrationData, "integrationConnections" | "sourceConfigs" | "projectMappings"> {
  const at = (offsetMs: number) => new Date(now.getTime() + offsetMs).toISOString();
  const dayOf = (offsetDays: number) => at(offsetDays * DAY_MS).slice(0, 10);
  const connectionId = connection.id;
  if (connection.provider === "jira") {
    const site = connection.metadata.siteUrl ?? "https://acme.atlassian.net";
    const issue = (fields: Omit<JiraIssueRecord, "connectionId" | "url">): JiraIssueRecord => ({
      connectionId, url: `${site}/browse/${fields.key}`, ...fields,
    });
    const activeSprint = { state: "active", startDate: dayOf(-4), endDate: dayOf(10) };
    return {
      jiraIssues: [
        issue({ id: "10012", key: "WEB-12", title: "Fix the sign-up form validation", type: "Bug", project: "Website",
          projectKey: "WEB", status: "In Progress", statusCategory: "in_progress", priority: "High", sprint: activeSprint,
          estimateMinutes: 120, assignee: "Demo User", reporter: "Sam Lee", labels: ["frontend", "forms"],
          descriptionAdf: adf("The e-mail field accepts addresses without a domain.", ["Reject a missing domain", "Keep what was typed"]),
          descriptionText: "The e-mail field accepts addresses without a domain.", updatedAt: at(-1 * HOUR_MS) }),
        issue({ id: "10015", key: "WEB-15", title: "Add dark mode to the pricing page", type: "Story", project: "Website",
          projectKey: "WEB", status: "To Do", statusCategory: "todo", priority: "Medium", sprint: activeSprint,
          dueDate: dayOf(5), estimateMinutes: 240, assignee: "Demo User", reporter: "Ana Costa",
          descriptionText: "Follow the colour tokens of the app.", updatedAt: at(-3 * HOUR_MS) }),
        issue({ id: "10021", key: "WEB-21", title: "Update the footer links", type: "Task", project: "Website",
          projectKey: "WEB", status: "To Do", statusCategory: "todo", priority: "Low",
          sprint: { state: "future", startDate: dayOf(11), endDate: null }, assignee: "Demo User", reporter: "Demo User",
          updatedAt: at(-26 * HOUR_MS) }),
        issue({ id: "10031", key: "OPS-3", title: "Rotate the staging certificates", type: "Task", project: "Operations",
          projectKey: "OPS", status: "In Review", statusCategory: "in_progress", priority: "Highest", dueDate: dayOf(2),
          estimateMinutes: 60, assignee: "Demo User", reporter: "Sam Lee",
          descriptionText: "They expire at the end of the month.\nUse the new issuer.", updatedAt: at(-5 * HOUR_MS) }),
        issue({ id: "10034", key: "OPS-7", title: "Set up alerting for the queue backlog", type: "Story", project: "Operations",
          projectKey: "OPS", status: "Done", statusCategory: "done", priority: "Medium",
          sprint: { state: "closed", startDate: dayOf(-18), endDate: dayOf(-4) }, assignee: "Demo User",
          reporter: "Ana Costa", updatedAt: at(-3 * DAY_MS) }),
      ],
      notionTables: [],
      notionRows: [],
      notionPeople: [],
    };
  }

  const id = (name: string) => `${prefix}${name}`;
  const me = connection.accountId;
  const sam = id("user-sam");
  const ana = id("user-ana");
  const tasksTable = id("db-tasks");
  const projectsTable = id("db-projects");
  const readingTable = id("db-reading");
  const pageUrl = (rowId: string) => `https://www.notion.so/${rowId}`;
  const row = (tableId: string, name: string, values: Record<string, NotionValue>, updatedAgoMs: number, descriptionText?: string): NotionRowRecord => ({
    connectionId, tableId, id: id(name), url: pageUrl(id(name)), updatedAt: at(-updatedAgoMs), values, descriptionText: descriptionText ?? null,
  });
  const tasksSchema: SourceProperty[] = [
    { id: "title", name: "Name", type: "title" },
    { id: "status", name: "Status", type: "status",
      options: [
        { id: "status-not-started", name: "Not started", color: "default" },
        { id: "status-in-progress", name: "In progress", color: "blue" },
        { id: "status-done", name: "Done", color: "green" },
      ],
      statusGroups: [
        { name: "To-do", optionIds: ["status-not-started"] },
        { name: "In progress", optionIds: ["status-in-progress"] },
        { name: "Complete", optionIds: ["status-done"] },
      ] },
    { id: "assignee", name: "Assignee", type: "people" },
    { id: "estimate", name: "Estimate", type: "number" },
    { id: "time", name: "Time tracked", type: "number" },
    { id: "done-date", name: "Done on", type: "date" },
    { id: "area", name: "Area", type: "select",
      options: [
        { id: "area-product", name: "Product", color: "purple" },
        { id: "area-marketing", name: "Marketing", color: "orange" },
        { id: "area-operations", name: "Operations", color: "gray" },
      ] },
    { id: "labels", name: "Labels", type: "multi_select",
      options: [{ id: "label-urgent", name: "Urgent", color: "red" }, { id: "label-customer", name: "Customer", color: "yellow" }] },
    { id: "due", name: "Due", type: "date" },
    { id: "project", name: "Project", type: "relation", relationTableId: projectsTable },
    { id: "created", name: "Created", type: "created_time" },
  ];
  return {
    jiraIssues: [],
    notionPeople: [
      { connectionId, id: me, name: "Demo User" },
      { connectionId, id: sam, name: "Sam Lee" },
      { connectionId, id: ana, name: "Ana Costa" },
    ],
    notionTables: [
      { connectionId, id: tasksTable, parentId: id("page-home"), title: "Team tasks", url: pageUrl(tasksTable), icon: "✅", schema: tasksSchema },
      { connectionId, id: projectsTable, parentId: id("page-home"), title: "Projects", url: pageUrl(projectsTable), icon: "📁",
        schema: [{ id: "title", name: "Name", type: "title" }, { id: "lead", name: "Lead", type: "people" }] },
      { connectionId, id: readingTable, parentId: null, title: "Reading list", url: pageUrl(readingTable), icon: null,
        schema: [{ id: "title", name: "Name", type: "title" }, { id: "author", name: "Author", type: "rich_text" },
          { id: "read", name: "Read", type: "checkbox" }] },
    ],
    notionRows: [
      row(projectsTable, "project-website", { title: "Website relaunch", lead: [me] }, 10 * DAY_MS),
      row(projectsTable, "project-q3", { title: "Q3 planning", lead: [ana] }, 12 * DAY_MS),
      row(readingTable, "book-deep-work", { title: "Deep Work", author: "Cal Newport", read: false }, 30 * DAY_MS),
      row(readingTable, "book-shape-up", { title: "Shape Up", author: "Ryan Singer", read: true }, 40 * DAY_MS),
      row(tasksTable, "row-announcement", { title: "Write the launch announcement", status: "In progress", assignee: [me],
        estimate: 1.5, area: "Marketing", labels: ["Urgent"], due: { start: dayOf(3) }, project: [id("project-website")],
        created: at(-6 * DAY_MS) }, 2 * HOUR_MS, "One page for the blog, a shorter one for the newsletter."),
      row(tasksTable, "row-onboarding-copy", { title: "Review the onboarding copy", status: "Not started", assignee: [me],
        estimate: 0.5, area: "Product", created: at(-5 * DAY_MS) }, 4 * HOUR_MS),
      row(tasksTable, "row-budget", { title: "Prepare the Q3 budget", status: "Not started", assignee: [me], estimate: 2,
        area: "Operations", project: [id("project-q3")], due: { start: dayOf(7), end: dayOf(9) }, created: at(-4 * DAY_MS) }, 6 * HOUR_MS),
      row(tasksTable, "row-interviews", { title: "Interview design candidates", status: "Not started", assignee: [sam],
        area: "Product", created: at(-3 * DAY_MS) }, 8 * HOUR_MS),
      row(tasksTable, "row-roadmap", { title: "Clean up the roadmap board", status: "Done", assignee: [me], area: "Product",
        "done-date": { start: dayOf(-1) }, created: at(-9 * DAY_MS) }, 20 * HOUR_MS),
      row(tasksTable, "row-survey", { title: "Draft the customer survey", status: "In progress", assignee: [me, sam],
        labels: ["Customer"], area: "Marketing", created: at(-2 * DAY_MS) }, 26 * HOUR_MS),
    ],
  };
}

/** The configuration of the demo workspace's task table: your rows, mapped by area, synced back. */
export function demoTableConfig(userId: string, connection: IntegrationConnectionRecord, table: NotionTableRecord): SourceConfigRecord {
  return {
    id: "config-notion-tasks", userId, provider: "notion", connectionId: connection.id, sourceId: table.id,
    parentId: table.parentId, title: table.title, url: table.url, isActive: true, mode: "sync", defaultTagId: "tag-work",
    schema: table.schema,
    valueMappings: [
      { valueId: "area-product", valueName: "Product", tagId: "tag-work-deep" },
      { valueId: "area-marketing", valueName: "Marketing", tagId: "tag-work-meetings" },
    ],
    settings: {
      filter: [{ propertyId: "assignee", propertyName: "Assignee", propertyType: "people", operator: "contains", value: "@me", valueLabel: "Me" }],
      displayPropertyIds: ["area", "due"],
      channel: { propertyId: "area", propertyName: "Area", propertyType: "select" },
      estimate: { propertyId: "estimate", propertyName: "Estimate", unit: "hours" },
      time: { propertyId: "time", propertyName: "Time tracked", unit: "minutes" },
      status: { propertyId: "status", propertyName: "Status", propertyType: "status", doneValue: "Done", doneValues: ["Done"] },
      doneDate: { propertyId: "done-date", propertyName: "Done on" },
    },
    syncBackError: null,
  };
}

/** The demo account's integrations: one Jira site with two projects, one Notion workspace with a configured table. */
export function demoIntegrations(userId: string, now: Date): IntegrationData {
  const jira: IntegrationConnectionRecord = {
    id: "conn-jira-acme", userId, provider: "jira", displayName: "Acme Jira", isActive: true, needsReauth: false,
    metadata: { siteName: "acme", siteUrl: "https://acme.atlassian.net" }, accountId: "jira-account-demo",
  };
  const notion: IntegrationConnectionRecord = {
    id: "conn-notion-demo", userId, provider: "notion", displayName: "Demo workspace", isActive: true, needsReauth: false,
    metadata: { workspaceName: "Demo workspace" }, accountId: "notion-user-demo",
  };
  const jiraWorld = outsideWorld(jira, now, "notion-");
  const notionWorld = outsideWorld(notion, now, "notion-");
  const tasksTable = notionWorld.notionTables.find((t) => t.title === "Team tasks")!;
  return {
    integrationConnections: [jira, notion],
    jiraIssues: jiraWorld.jiraIssues,
    notionTables: notionWorld.notionTables,
    notionRows: notionWorld.notionRows,
    notionPeople: notionWorld.notionPeople,
    sourceConfigs: [demoTableConfig(userId, notion, tasksTable)],
    projectMappings: [{ userId, provider: "jira", projectKey: "WEB", projectName: "Website", tagId: "tag-work-deep" }],
  };
}
