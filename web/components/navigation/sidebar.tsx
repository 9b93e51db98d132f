"use client";

import Link from "next/link";
import { usePathname } from "next/navigation";
import { ChevronsLeft, ChevronsRight, User } from "lucide-react";
import type { ReactNode } from "react";

import { dragRegion, noDragRegion } from "@/components/layout/drag-regions";
import { Button } from "@/components/ui/button";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { usePlatform } from "@/lib/platform";
import { useUserSettings } from "@/lib/queries/user-settings";
import { cn } from "@/lib/utils";

import {
  displayName,
  isRitualEntryActive,
  mainEntries,
  normalisePath,
  ritualEntries,
  ritualModeOf,
  type NavEntry,
} from "./nav-entries";
import { announceRouteVisit } from "./route-visits";

export interface SidebarProps {
  isCollapsed: boolean;
  onToggleCollapse: () => void;
}

function NavLink({
  href,
  label,
  icon,
  active,
  isCollapsed,
  tooltip,
}: {
  href: string;
  label: ReactNode;
  icon: ReactNode;
  active: boolean;
  isCollapsed: boolean;
  tooltip: string;
}) {
  const link = (
    <Link
      {...noDragRegion}
      href={href}
      onClick={() => announceRouteVisit(href)}
      aria-current={active ? "page" : undefined}
      aria-label={isCollapsed ? tooltip : undefined}
      className={cn(
        "flex h-10 items-center gap-3 rounded-lg px-3 text-sm font-medium transition-colors",
        isCollapsed && "justify-center px-0",
        active ? "bg-primary/10 text-primary" : "text-muted-foreground hover:bg-nav-hover hover:text-foreground",
      )}
    >
      {icon}
      {!isCollapsed && <span className="min-w-0 truncate">{label}</span>}
    </Link>
  );
  return isCollapsed ? (
    <SimpleTooltip content={tooltip} side="right">
      {link}
    </SimpleTooltip>
  ) : (
    link
  );
}

const entryIcon = (entry: NavEntry) => <entry.icon size={20} strokeWidth={1.5} className="shrink-0" />;

/** The navigation column at the left of the dashboard: 208 px, 64 px collapsed. */
export function Sidebar({ isCollapsed, onToggleCollapse }: SidebarProps) {
  const pathname = normalisePath(usePathname());
  const { isTauri } = usePlatform();
  const { session } = useTauriSession();
  const settings = useUserSettings();
  const mode = ritualModeOf(settings.data);
  const toggleLabel = isCollapsed ? "Expand sidebar" : "Collapse sidebar";
  const user = session?.user;
  const userName = user ? displayName(user) : "";

  return (
    <aside
      {...dragRegion}
      data-testid="sidebar"
      data-collapsed={isCollapsed}
      className={cn(
        "flex h-full shrink-0 flex-col overflow-hidden transition-[width] duration-300",
        isCollapsed ? "w-16" : "w-52",
      )}
    >
      <div className={cn("flex h-12 items-center px-4", isCollapsed ? "justify-center px-0" : "justify-between")}>
        {!isCollapsed && (
          <span className={cn("text-lg font-semibold tracking-tight", isTauri && "-ml-2")}>Quorvel.</span>
        )}
        <SimpleTooltip content={toggleLabel} side="right">
          <Button
            {...noDragRegion}
            variant="ghost"
            size="xs"
            className="h-7 w-7 p-0 text-muted-foreground"
            aria-label={toggleLabel}
            onClick={onToggleCollapse}
          >
            {isCollapsed ? <ChevronsRight size={16} /> : <ChevronsLeft size={16} />}
          </Button>
        </SimpleTooltip>
      </div>

      {/* The column's own empty space, between the list and the bottom, is what drags the window. */}
      <nav aria-label="Main" className="flex min-h-0 flex-col gap-1 overflow-y-auto px-2 pt-2">
        {mainEntries(settings.data).map((entry) => (
          <NavLink
            key={entry.href}
            href={entry.href}
            label={entry.name}
            tooltip={entry.name}
            icon={entryIcon(entry)}
            active={pathname === entry.href}
            isCollapsed={isCollapsed}
          />
        ))}
        <div className="mt-4 flex flex-col gap-1" role="group" aria-label="Rituals">
          {!isCollapsed && (
            <p className="px-3 pb-1 text-xs font-semibold uppercase tracking-wide text-muted-foreground">Rituals</p>
          )}
          {ritualEntries(mode).map((entry) => (
            <NavLink
              key={entry.name}
              href={entry.href}
              label={entry.name}
              tooltip={entry.name}
              icon={entryIcon(entry)}
              active={isRitualEntryActive(entry, mode, pathname)}
              isCollapsed={isCollapsed}
            />
          ))}
        </div>
      </nav>

      {user && (
        <div className="mt-auto px-2 pb-3 pt-2">
          <NavLink
            href="/settings"
            label={userName}
            tooltip={user.name || "Settings"}
            icon={<User size={20} strokeWidth={1.5} className="shrink-0" />}
            active={pathname.startsWith("/settings")}
            isCollapsed={isCollapsed}
          />
        </div>
      )}
    </aside>
  );
}
