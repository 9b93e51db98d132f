import type { ExternalItem, ProjectMapping } from "@/lib/types";

// The rows of the Jira project mapping: one per project that the user's items or the stored
// mappings name, in alphabetical order of their names.

export interface ProjectRow {
  key: string;
  name: string;
}

/**
 * An item's project key: its `projectKey`, else the part of its key before the first "-".
 * A key without "-" or with nothing before it ("-12") gives no project.
 */
export function itemProjectKey(item: Pick<ExternalItem, "key" | "projectKey">): string | null {
  if (item.projectKey) return item.projectKey;
  const dash = item.key.indexOf("-");
  return dash > 0 ? item.key.slice(0, dash) : null;
}

export function buildProjectRows(
  items: readonly Pick<ExternalItem, "key" | "projectKey" | "project">[],
  mappings: readonly ProjectMapping[],
  locale?: string,
): ProjectRow[] {
  const rows = new Map<string, ProjectRow>();
  for (const item of items) {
    const key = itemProjectKey(item);
    if (!key || rows.has(key)) continue;
    rows.set(key, { key, name: item.project || key });
  }
  for (const mapping of mappings) {
    if (!mapping.projectKey || rows.has(mapping.projectKey)) continue;
    rows.set(mapping.projectKey, { key: mapping.projectKey, name: mapping.projectName || mapping.projectKey });
  }
  const collator = new Intl.Collator(locale);
  return [...rows.values()].sort((a, b) => collator.compare(a.name, b.name));
}
