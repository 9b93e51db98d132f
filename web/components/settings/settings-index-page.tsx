"use client";

import * as React from "react";
import { useRouter } from "next/navigation";
import { Calendar, GraduationCap, Hash, Keyboard, LogOut, Palette, Plug, Settings2, Sparkles } from "lucide-react";

import { Card } from "@/components/ui/card";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { useOnboarding } from "@/lib/queries/user-settings";
import { toast } from "@/lib/toast";

import { displayNameOf } from "./account";
import { SettingsGroup } from "./settings-group";
import { SettingsPageShell } from "./settings-page-shell";
import { SettingsRow } from "./settings-row";
import { UserAvatar } from "./user-avatar";

const PAGES = [
  { icon: Calendar, title: "Calendars", subtitle: "Manage your calendar connections", href: "/settings/calendars" },
  { icon: Plug, title: "Integrations", subtitle: "Connect Jira and other tools", href: "/settings/integrations" },
  { icon: Hash, title: "Tags", subtitle: "Organize your tasks", href: "/settings/tags" },
  { icon: Sparkles, title: "Daily Rituals", subtitle: "Planning and wrap-up preferences", href: "/settings/daily-rituals" },
  { icon: Settings2, title: "Behavior", subtitle: "Task completion and automation", href: "/settings/behavior" },
  { icon: Palette, title: "Appearance", subtitle: "Theme and display preferences", href: "/settings/appearance" },
  { icon: Keyboard, title: "Keyboard Shortcuts", subtitle: "Customize your keyboard shortcuts", href: "/settings/shortcuts" },
] as const;

/** /settings: the account, the settings pages, the tutorial again, and signing out. */
export function SettingsIndexPage() {
  const router = useRouter();
  const { session, logout } = useTauriSession();
  const { resetOnboarding } = useOnboarding();
  const [restarting, setRestarting] = React.useState(false);
  const [loggingOut, setLoggingOut] = React.useState(false);
  const user = session?.user;

  const restartTutorial = async () => {
    setRestarting(true);
    try {
      await resetOnboarding();
      router.push("/onboarding");
    } catch {
      // The settings write has said so in its toast; the page stays.
      setRestarting(false);
    }
  };

  const logOut = async () => {
    setLoggingOut(true);
    try {
      await logout();
    } catch (error) {
      console.error("Error logging out:", error);
      toast.error("Failed to log out");
      setLoggingOut(false);
    }
  };

  return (
    <SettingsPageShell title="Settings" subtitle="Manage your account and preferences" back={false}>
      <div className="space-y-6">
        <SettingsGroup>
          <SettingsRow
            icon={<UserAvatar name={user?.name} email={user?.email} image={user?.image} size={48} />}
            title={displayNameOf(user?.name)}
            subtitle={user?.email}
            onClick={() => router.push("/settings/profile")}
          />
        </SettingsGroup>
        <SettingsGroup>
          {PAGES.map(({ icon: Icon, title, subtitle, href }) => (
            <SettingsRow key={href} icon={<Icon />} title={title} subtitle={subtitle} onClick={() => router.push(href)} />
          ))}
        </SettingsGroup>
        <SettingsGroup>
          <SettingsRow
            icon={<GraduationCap />}
            title="Restart tutorial"
            subtitle="Learn how to use Quorvel"
            disabled={restarting}
            aria-busy={restarting}
            onClick={restartTutorial}
          />
        </SettingsGroup>
        <Card className="overflow-hidden">
          <button
            type="button"
            onClick={logOut}
            disabled={loggingOut}
            className="flex w-full items-center justify-center gap-2 px-4 py-3 text-sm font-medium text-danger transition-colors hover:bg-danger-hover focus-visible:bg-danger-hover focus-visible:outline-none disabled:opacity-50"
          >
            <LogOut className="h-4 w-4" aria-hidden />
            Log out
          </button>
        </Card>
      </div>
    </SettingsPageShell>
  );
}
