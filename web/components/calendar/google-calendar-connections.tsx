"use client";

import * as React from "react";
import { useQueryClient } from "@tanstack/react-query";
import { AlertTriangle, Calendar, Check, Trash2 } from "lucide-react";

import { AddRowButton } from "@/components/ui/add-row-button";
import { Button } from "@/components/ui/button";
import { LoadFailure } from "@/components/ui/load-failure";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { connectGoogleCalendar } from "@/lib/calendar/connect";
import { invalidateOtherWindows } from "@/lib/bridge/events";
import { CALENDARS_ROUTE, removeConnection, updateConnection } from "@/lib/calendar/connections";
import { calendarEventKeys } from "@/lib/query/keys";
import { useCalendarConnections } from "@/lib/queries/calendar-connections";
import { toast } from "@/lib/toast";
import type { CalendarConnection } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface GoogleCalendarConnectionsProps {
  /** The route the service returns the browser to after the consent. */
  callbackUrl?: string;
}

/** The connect button and the user's calendar connections, each with its own actions. */
export function GoogleCalendarConnections({ callbackUrl = CALENDARS_ROUTE }: GoogleCalendarConnectionsProps) {
  const { connections, isLoading, isError, refetch } = useCalendarConnections();
  const [isConnecting, setIsConnecting] = React.useState(false);
  const [isRetrying, setIsRetrying] = React.useState(false);

  const connect = async () => {
    setIsConnecting(true);
    const outcome = await connectGoogleCalendar(callbackUrl);
    // The web build is leaving the page: the button stays busy until it is gone.
    if (outcome !== "navigating") setIsConnecting(false);
  };

  const retry = async () => {
    setIsRetrying(true);
    await refetch();
    setIsRetrying(false);
  };

  if (isLoading) {
    return (
      <div className="flex justify-center py-8">
        <LoadingIndicator showText text="Loading calendars" />
      </div>
    );
  }

  return (
    <div className="space-y-4">
      <AddRowButton onClick={connect} disabled={isConnecting}>
        {isConnecting ? "Connecting..." : "Connect Google Calendar"}
      </AddRowButton>
      {isError && connections.length === 0 ? (
        <LoadFailure message="Your calendars could not be loaded." onRetry={retry} retrying={isRetrying} />
      ) : connections.length === 0 ? (
        <p className="py-4 text-center text-sm text-muted-foreground">No calendars connected</p>
      ) : (
        <section className="space-y-2" aria-labelledby="connected-calendars">
          <h3 id="connected-calendars" className="text-sm font-medium text-muted-foreground">
            Connected calendars
          </h3>
          <ul className="space-y-2">
            {connections.map((connection) => (
              <ConnectionCard
                key={connection.id}
                connection={connection}
                onReconnect={connect}
                isConnecting={isConnecting}
                refetch={refetch}
              />
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

interface ConnectionCardProps {
  connection: CalendarConnection;
  onReconnect: () => void;
  isConnecting: boolean;
  refetch: () => Promise<void>;
}

/** The status line under a connection's name. */
function connectionStatus(connection: CalendarConnection): string {
  if (connection.needsReauth) return "Disconnected — needs re-authentication";
  return `${connection.isActive ? "Active" : "Inactive"}${connection.isExportTarget ? " • Export" : ""}`;
}

function ConnectionCard({ connection, onReconnect, isConnecting, refetch }: ConnectionCardProps) {
  // One write of this card at a time: its buttons wait for the running one.
  const [isBusy, setIsBusy] = React.useState(false);
  const client = useQueryClient();

  const run = async (write: () => Promise<unknown>, success: string, failureLog: string, failure: string) => {
    setIsBusy(true);
    try {
      await write();
      // A calendar switched off or removed takes its events off the timelines, here and in the other windows.
      void client.invalidateQueries({ queryKey: calendarEventKeys.all });
      void invalidateOtherWindows(["calendar-events"]);
      await refetch();
      toast.success(success);
    } catch (error) {
      console.error(failureLog, error);
      toast.error(failure);
    } finally {
      setIsBusy(false);
    }
  };

  const toggleActive = () => {
    const isActive = !connection.isActive;
    void run(
      () => updateConnection({ id: connection.id, isActive }),
      isActive ? "Calendar enabled" : "Calendar disabled",
      "Error toggling calendar:",
      "Failed to update",
    );
  };

  const setExport = () =>
    void run(
      () => updateConnection({ id: connection.id, isExportTarget: true }),
      "Export calendar updated",
      "Error setting export target:",
      "Failed to update",
    );

  const remove = () => {
    if (!window.confirm("Are you sure you want to remove this connection?")) return;
    void run(() => removeConnection(connection.id), "Calendar removed", "Error deleting calendar:", "Failed to remove");
  };

  return (
    <li
      className="flex items-center gap-3 rounded-lg border bg-card px-4 py-3"
      data-testid="calendar-connection"
      aria-label={connection.name}
      aria-busy={isBusy || undefined}
    >
      <Calendar className="h-5 w-5 shrink-0 text-muted-foreground" aria-hidden />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{connection.name}</p>
        <p
          className={cn("text-xs text-muted-foreground", connection.needsReauth && "text-destructive")}
          data-testid="connection-status"
        >
          {connectionStatus(connection)}
        </p>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {connection.needsReauth ? (
          <>
            <AlertTriangle className="h-4 w-4 text-destructive" aria-hidden />
            <Button variant="destructive" size="xs" onClick={onReconnect} disabled={isConnecting || isBusy}>
              Reconnect
            </Button>
          </>
        ) : (
          <>
            <Button
              variant={connection.isActive ? "default" : "outline"}
              size="xs"
              onClick={toggleActive}
              disabled={isBusy}
              aria-pressed={connection.isActive}
            >
              {connection.isActive ? "Active" : "Inactive"}
            </Button>
            <SimpleTooltip content="Set as export calendar">
              <Button
                variant={connection.isExportTarget ? "default" : "outline"}
                size="xs"
                onClick={setExport}
                disabled={connection.isExportTarget || isBusy}
              >
                {connection.isExportTarget && <Check className="h-3 w-3" aria-hidden />}
                Export
              </Button>
            </SimpleTooltip>
          </>
        )}
        <Button
          variant="ghost"
          size="xs"
          className="w-7 px-0 text-muted-foreground hover:text-destructive"
          onClick={remove}
          disabled={isBusy}
          aria-label="Remove calendar"
        >
          <Trash2 className="h-4 w-4" aria-hidden />
        </Button>
      </div>
    </li>
  );
}
