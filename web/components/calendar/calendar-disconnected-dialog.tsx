"use client";

import * as React from "react";
import { CalendarX2 } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "@/components/ui/dialog";
import { connectGoogleCalendar } from "@/lib/calendar/connect";
import { CALENDARS_ROUTE } from "@/lib/calendar/connections";

export interface CalendarDisconnectedDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Names of the connections whose authorisation expired. */
  disconnectedNames: readonly string[];
  /** The route the service returns the browser to after the new consent. */
  callbackUrl?: string;
}

/** Tells the user that calendars stopped syncing because their authorisation expired, and offers to reconnect. */
export function CalendarDisconnectedDialog({
  open,
  onOpenChange,
  disconnectedNames,
  callbackUrl = CALENDARS_ROUTE,
}: CalendarDisconnectedDialogProps) {
  const [isConnecting, setIsConnecting] = React.useState(false);

  const reconnect = async () => {
    setIsConnecting(true);
    // Quiet: a failure reaches the console only, and the dialog stays for another try.
    const outcome = await connectGoogleCalendar(callbackUrl, { notify: false });
    if (outcome !== "navigating") setIsConnecting(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent hideClose className="max-w-[420px] justify-items-center text-center">
        <span className="flex h-14 w-14 items-center justify-center rounded-full bg-destructive/10">
          <CalendarX2 className="h-7 w-7 text-destructive" aria-hidden />
        </span>
        <DialogTitle>Calendrier déconnecté</DialogTitle>
        <DialogDescription>
          La connexion à Google Calendar a expiré pour{" "}
          <span className="font-medium text-foreground">{disconnectedNames.join(", ")}</span>. Reconnectez-vous pour
          reprendre la synchronisation.
        </DialogDescription>
        <div className="flex w-full flex-col gap-2 pt-2">
          <Button className="w-full" onClick={reconnect} disabled={isConnecting}>
            Reconnect Google Calendar
          </Button>
          <Button variant="ghost" className="w-full" onClick={() => onOpenChange(false)}>
            Plus tard
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
