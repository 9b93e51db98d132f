"use client";

import { usePressGuard } from "@/components/ui/press-guard";
import { useUpdateUserSettings } from "@/lib/queries/user-settings";

import { RitualModePicker } from "./ritual-mode-picker";
import { SettingsGate } from "./settings-gate";
import { SettingsPageShell } from "./settings-page-shell";

/** /settings/daily-rituals: when the planning and the wrap-up happen. */
export function DailyRitualsPage() {
  const update = useUpdateUserSettings();
  const guard = usePressGuard();
  return (
    <SettingsPageShell title="Daily Rituals" subtitle="Choose when to do your planning and wrap-up">
      <SettingsGate>
        {(settings, isLoading) => (
          <RitualModePicker
            value={settings?.ritualMode}
            onChange={(ritualMode) => guard.run(() => update.mutateAsync({ ritualMode }))}
            disabled={isLoading || guard.pending}
          />
        )}
      </SettingsGate>
    </SettingsPageShell>
  );
}
