import { Calendar, ClipboardList, KanbanSquare, Moon, Sparkles, Sun, type LucideIcon } from "lucide-react";

import type { RitualMode, UserSettings } from "@/lib/types";

export interface NavEntry {
  name: string;
  href: string;
  icon: LucideIcon;
}

const KANBAN: NavEntry = { name: "Kanban", href: "/kanban", icon: KanbanSquare };
const CALENDAR: NavEntry = { name: "Calendar", href: "/calendar", icon: Calendar };
const BACKLOG: NavEntry = { name: "Backlog", href: "/backlog", icon: ClipboardList };

const RITUAL_ENTRIES: Readonly<Record<RitualMode, readonly NavEntry[]>> = {
  separate: [
    { name: "Daily Planning", href: "/daily-planning", icon: Sun },
    { name: "Daily Wrap Up", href: "/daily-wrapup", icon: Moon },
  ],
  morning: [{ name: "Morning Ritual", href: "/daily-wrapup", icon: Sparkles }],
  evening: [{ name: "Evening Ritual", href: "/daily-wrapup", icon: Sparkles }],
};

const RITUAL_ROUTES = ["/daily-planning", "/daily-wrapup"];

/** "separate" until the settings are loaded, and for settings that name no (or no known) mode. */
export function ritualModeOf(settings: UserSettings | undefined): RitualMode {
  const mode = settings?.ritualMode;
  return mode && Object.hasOwn(RITUAL_ENTRIES, mode) ? mode : "separate";
}

/** The main entries: Calendar only once the settings are loaded and turn the calendar view on. */
export function mainEntries(settings: UserSettings | undefined): NavEntry[] {
  return settings?.calendarViewEnabled === true ? [KANBAN, CALENDAR, BACKLOG] : [KANBAN, BACKLOG];
}

export function ritualEntries(mode: RitualMode): readonly NavEntry[] {
  return RITUAL_ENTRIES[mode];
}

/** Whether a ritual entry is the current page: the combined rituals stand for both ritual routes. */
export function isRitualEntryActive(entry: NavEntry, mode: RitualMode, pathname: string): boolean {
  if (mode === "separate") return pathname === entry.href;
  return RITUAL_ROUTES.includes(pathname);
}

/** What the settings link shows: the user's name, else what stands before the first "@" of the address. */
export function displayName(user: { name?: string | null; email?: string | null }): string {
  if (user.name) return user.name;
  const email = user.email ?? "";
  const at = email.indexOf("@");
  return at === -1 ? email : email.slice(0, at);
}

/** The path without the trailing slash the static export's addresses carry. */
export function normalisePath(pathname: string | null): string {
  if (!pathname) return "/";
  return pathname.length > 1 && pathname.endsWith("/") ? pathname.slice(0, -1) : pathname;
}
