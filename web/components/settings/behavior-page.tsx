"use client";

import * as React from "react";
import { Calendar, CalendarPlus, Clock, Globe, Lock, Timer } from "lucide-react";

import { Switch } from "@/components/ui/switch";
import { useUpdateUserSettings } from "@/lib/queries/user-settings";
import type { UserSettings } from "@/lib/types";

import { SettingsGate } from "./settings-gate";
import { SettingItem, SettingsGroup } from "./settings-group";
import { SettingsPageShell } from "./settings-page-shell";
import { TimezoneSelect } from "./timezone-select";

type SwitchField =
  | "autoMoveEventsOnComplete"
  | "calendarViewEnabled"
  | "exportPersonalEventsAsPrivate"
  | "focusCalendarLogEnabled"
  | "focusCalendarExportEnabled";

/** What each switch shows while its field is absent. */
export const SWITCH_DEFAULTS: Record<SwitchField, boolean> = {
  autoMoveEventsOnComplete: true,
  calendarViewEnabled: true,
  exportPersonalEventsAsPrivate: false,
  focusCalendarLogEnabled: true,
  focusCalendarExportEnabled: false,
};

export const switchValue = (settings: UserSettings | undefined, field: SwitchField): boolean =>
  settings?.[field] ?? SWITCH_DEFAULTS[field];

interface SwitchSpec {
  field: SwitchField;
  icon: React.ReactNode;
  title: string;
  description: string;
}

const GROUPS: { title: string; switches: SwitchSpec[] }[] = [
  {
    title: "Task Completion",
    switches: [
      {
        field: "autoMoveEventsOnComplete",
        icon: <Clock />,
        title: "Auto-move events on completion",
        description:
          "When you complete a task, automatically move its calendar event to end at the current time. This helps track when you actually finished tasks.",
      },
    ],
  },
  {
    title: "Calendar",
    switches: [
      {
        field: "calendarViewEnabled",
        icon: <Calendar />,
        title: "Calendar view",
        description: "Show the multi-day Calendar view and the Daily tasks side panel.",
      },
      {
        field: "exportPersonalEventsAsPrivate",
        icon: <Lock />,
        title: "Export personal events as private",
        description:
          "Events of tasks in a personal context (or one of its channels) are pushed to your export calendar with visibility set to private. People you share your calendar with only see you as busy. Applies to events created by Quorvel, from their next sync onwards.",
      },
    ],
  },
  {
    title: "Focus",
    switches: [
      {
        field: "focusCalendarLogEnabled",
        icon: <Timer />,
        title: "Log focus sessions to calendar",
        description:
          "Each focus session of 1 minute or more is saved as a calendar event, so you can see afterwards what you actually worked on.",
      },
      {
        field: "focusCalendarExportEnabled",
        icon: <CalendarPlus />,
        title: "Export focus events to external calendar",
        description:
          "Also push focus session events to your export calendar (Google). Off by default to avoid cluttering shared calendars.",
      },
    ],
  },
];

/** /settings/behavior: the time zone and the switches of completion, calendar and focus. */
export function BehaviorPage() {
  return (
    <SettingsPageShell title="Behavior" subtitle="Customize how the app behaves">
      <SettingsGate>{(settings, isLoading) => <BehaviorSettings settings={settings} isLoading={isLoading} />}</SettingsGate>
    </SettingsPageShell>
  );
}

function BehaviorSettings({ settings, isLoading }: { settings: UserSettings | undefined; isLoading: boolean }) {
  const update = useUpdateUserSettings();
  const busy = isLoading || update.isPending;
  const id = React.useId();
  // The export of focus events has nothing to export while they are not logged.
  const locked = (field: SwitchField) => field === "focusCalendarExportEnabled" && !switchValue(settings, "focusCalendarLogEnabled");

  return (
    <div className="space-y-6">
      <SettingsGroup title="Timezone">
        <SettingItem
          icon={<Globe />}
          title="Your timezone"
          description="Tasks will be displayed according to this timezone. If you travel, your tasks will stay on the correct day."
          controlId={`${id}-timezone`}
          stacked
          control={
            <TimezoneSelect
              id={`${id}-timezone`}
              value={settings?.timezone ?? "Europe/Paris"}
              onChange={(timezone) => update.mutate({ timezone })}
              disabled={busy}
            />
          }
        />
      </SettingsGroup>
      {GROUPS.map((group) => (
        <SettingsGroup key={group.title} title={group.title}>
          {group.switches.map(({ field, icon, title, description }) => (
            <SettingItem
              key={field}
              icon={icon}
              title={title}
              description={description}
              controlId={`${id}-${field}`}
              control={
                <Switch
                  id={`${id}-${field}`}
                  checked={switchValue(settings, field)}
                  disabled={isLoading || locked(field)}
                  onPress={(checked) => update.mutateAsync({ [field]: checked })}
                />
              }
            />
          ))}
        </SettingsGroup>
      ))}
    </div>
  );
}
