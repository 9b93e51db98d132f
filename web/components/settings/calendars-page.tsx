"use client";

import * as React from "react";
import { RefreshCw } from "lucide-react";

import { CalendarDisconnectedDialog } from "@/components/calendar/calendar-disconnected-dialog";
import { CalendarSetupDialog } from "@/components/calendar/calendar-setup-dialog";
import { GoogleCalendarConnections } from "@/components/calendar/google-calendar-connections";
import { Button } from "@/components/ui/button";
import {
  applyCalendarSetup,
  authErrorNames,
  CALENDARS_ROUTE,
  readCalendarReturn,
  requestCalendarSync,
} from "@/lib/calendar/connections";
import { useCalendarConnections } from "@/lib/queries/calendar-connections";
import { toast } from "@/lib/toast";
import { cn } from "@/lib/utils";
import { HowItWorksCard } from "./how-it-works-card";
import { SettingsPageShell } from "./settings-page-shell";

const HOW_IT_WORKS: [string, string][] = [
  ["Active calendars", ": Events from these calendars will be imported into your timeline"],
  ["Export calendar", ": When you schedule a task, it will be automatically exported to this calendar"],
  ["Sync", ": Your calendars sync automatically when you open the timeline"],
];

/** /settings/calendars: the Google calendar connections, their setup after a fresh connection, and a manual sync. */
export function CalendarsPage() {
  const { connections, refetch } = useCalendarConnections();
  const [isSyncing, setIsSyncing] = React.useState(false);
  const [setupOpen, setSetupOpen] = React.useState(false);
  const [disconnectedNames, setDisconnectedNames] = React.useState<string[]>([]);

  // The consent's return parameters count once: the address loses them at once, so a reload repeats nothing.
  const returnRead = React.useRef(false);
  React.useEffect(() => {
    if (returnRead.current) return;
    returnRead.current = true;
    const consentReturn = readCalendarReturn(window.location.search);
    if (!consentReturn) return;
    window.history.replaceState(window.history.state, "", window.location.pathname);
    if (consentReturn.kind === "error") toast.error("Authentication failed", { description: consentReturn.error });
    else setSetupOpen(true);
  }, []);

  const syncNow = async () => {
    setIsSyncing(true);
    try {
      const result = await requestCalendarSync();
      if (result.hasAuthErrors) {
        setDisconnectedNames(authErrorNames(result));
      } else {
        toast.success("Synchronization complete", {
          description: `${result.syncedCount}/${result.totalCount} calendar(s) synced`,
        });
      }
      void refetch();
    } catch (error) {
      console.error("Error syncing calendars:", error);
      toast.error("Synchronization failed");
    } finally {
      setIsSyncing(false);
    }
  };

  const completeSetup = async (selectedIds: string[], exportId: string | null) => {
    try {
      await applyCalendarSetup(connections, selectedIds, exportId);
    } catch (error) {
      console.error("Error completing onboarding:", error);
      // What was sent before the failure stays applied: show it.
      void refetch();
      throw error;
    }
    await refetch();
    toast.success("Calendar setup complete", { description: `${selectedIds.length} calendar(s) configured` });
  };

  return (
    <SettingsPageShell
      title="Calendriers"
      subtitle="Synchroniser vos calendriers externes"
      contentClassName="max-w-4xl space-y-6"
      actions={
        <Button variant="outline" size="sm" onClick={syncNow} disabled={isSyncing || connections.length === 0}>
          <RefreshCw className={cn("h-4 w-4", isSyncing && "animate-spin")} aria-hidden />
          {isSyncing ? "Syncing..." : "Sync Now"}
        </Button>
      }
    >
      <GoogleCalendarConnections callbackUrl={CALENDARS_ROUTE} />
      <HowItWorksCard points={HOW_IT_WORKS} />
      <CalendarSetupDialog
        open={setupOpen}
        onOpenChange={setSetupOpen}
        calendars={connections}
        onComplete={completeSetup}
      />
      <CalendarDisconnectedDialog
        open={disconnectedNames.length > 0}
        onOpenChange={(open) => {
          if (!open) setDisconnectedNames([]);
        }}
        disconnectedNames={disconnectedNames}
        callbackUrl={CALENDARS_ROUTE}
      />
    </SettingsPageShell>
  );
}
