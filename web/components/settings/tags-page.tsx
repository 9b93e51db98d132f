"use client";

import { SettingsPageShell } from "./settings-page-shell";
import { TagManager } from "./tag-manager";

/** /settings/tags: the contexts and their channels. */
export function TagsPage() {
  return (
    <SettingsPageShell title="Contexts & Channels" subtitle="Organize your tasks with contexts and channels">
      <TagManager />
    </SettingsPageShell>
  );
}
