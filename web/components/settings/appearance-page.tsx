"use client";

import * as React from "react";
import { useTheme } from "next-themes";
import { Monitor, Moon, Sun } from "lucide-react";

import { usePressGuard } from "@/components/ui/press-guard";
import { useUpdateUserSettings } from "@/lib/queries/user-settings";
import type { ThemeMode } from "@/lib/types";
import { cn } from "@/lib/utils";

import { SettingsGate } from "./settings-gate";
import { SettingsGroup } from "./settings-group";
import { SettingsPageShell } from "./settings-page-shell";

const THEMES = [
  { value: "light", label: "Light", icon: Sun, description: "Always use light mode" },
  { value: "dark", label: "Dark", icon: Moon, description: "Always use dark mode" },
  { value: "system", label: "System", icon: Monitor, description: "Follow your system settings" },
] as const satisfies readonly { value: ThemeMode; label: string; icon: unknown; description: string }[];

const isThemeMode = (value: unknown): value is ThemeMode => value === "light" || value === "dark" || value === "system";

/** /settings/appearance: the colour theme, applied at once and then stored. */
export function AppearancePage() {
  return (
    <SettingsPageShell title="Appearance" subtitle="Customize how Quorvel looks">
      <SettingsGate>{(settings, isLoading) => <ThemeChoice stored={settings?.themeMode} isLoading={isLoading} />}</SettingsGate>
    </SettingsPageShell>
  );
}

function ThemeChoice({ stored, isLoading }: { stored: ThemeMode | undefined; isLoading: boolean }) {
  const { theme, setTheme } = useTheme();
  const update = useUpdateUserSettings();
  const guard = usePressGuard();
  const applied = isThemeMode(theme) ? theme : undefined;
  const selected: ThemeMode = stored ?? applied ?? "system";
  const busy = isLoading || update.isPending;

  // A stored theme that changes (another window, a refused change put back) is applied here while the page is
  // shown; a theme that stays as it was is left alone, so the user's own choice is never undone by a re-read.
  const appliedRef = React.useRef(applied);
  appliedRef.current = applied;
  React.useEffect(() => {
    if (stored && stored !== appliedRef.current) setTheme(stored);
  }, [stored, setTheme]);

  const choose = (value: ThemeMode) =>
    guard.run(() => {
      setTheme(value);
      return update.mutateAsync({ themeMode: value });
    });

  return (
    <SettingsGroup title="Theme">
      <div role="radiogroup" aria-label="Theme" className="divide-y">
        {THEMES.map(({ value, label, icon: Icon, description }) => {
          const isSelected = selected === value;
          return (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={isSelected}
              disabled={busy}
              onClick={() => choose(value)}
              className={cn(
                "flex w-full items-center gap-3 px-4 py-3 text-left transition-colors focus-visible:outline-none disabled:cursor-not-allowed disabled:opacity-50",
                isSelected ? "bg-primary/5" : "hover:bg-surface-hover",
              )}
            >
              <Icon className={cn("h-5 w-5 stroke-[1.5]", isSelected ? "text-primary" : "text-muted-foreground")} aria-hidden />
              <span className="min-w-0 flex-1">
                <span className={cn("block text-sm font-medium", isSelected && "text-primary")}>{label}</span>
                <span className="block text-sm text-muted-foreground">{description}</span>
              </span>
              <span
                aria-hidden
                className={cn(
                  "flex h-5 w-5 items-center justify-center rounded-full border",
                  isSelected ? "border-primary" : "border-muted-foreground/40",
                )}
              >
                {isSelected && <span className="h-2.5 w-2.5 rounded-full bg-primary" />}
              </span>
            </button>
          );
        })}
      </div>
    </SettingsGroup>
  );
}
