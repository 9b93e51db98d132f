"use client";

import * as React from "react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter } from "@/components/ui/dialog";
import { useIntegrationConnections, useIntegrationSources } from "@/lib/queries/integrations";
import { AddTableDialog } from "./add-table-dialog";
import { ConnectedDialogHeader } from "./connected-dialog-header";
import type { IntegrationProvider as ProviderEntry } from "./providers";
import { useEditedConfig } from "./source-config-list";
import { TableSettingsDialog } from "./table-settings-dialog";
import { useFreshRead } from "./use-fresh-read";

export interface TableSetupDialogProps {
  provider: ProviderEntry;
  onClose: () => void;
}

type Step = "deciding" | "guide" | "adding" | "closed" | "settings";

/** The guide after a first connection: add a table, then set it up. */
export function TableSetupDialog({ provider, onClose }: TableSetupDialogProps) {
  const sources = useIntegrationSources(provider.id);
  const connections = useIntegrationConnections();
  const edited = useEditedConfig(sources.data);
  const [step, setStep] = React.useState<Step>("deciding");
  const fresh = useFreshRead(sources);

  React.useEffect(() => {
    if (step === "closed") onClose();
    if (step !== "deciding" || !fresh.ready) return;
    if ((fresh.data ?? []).length === 0) setStep("guide");
    else onClose();
  }, [fresh.ready, fresh.data, step, onClose]);

  const providerConnections = (connections.data ?? []).filter((connection) => connection.provider === provider.id);

  return (
    <>
      <Dialog open={step === "guide"} onOpenChange={(open) => !open && onClose()}>
        <DialogContent className="max-w-[440px]">
          <ConnectedDialogHeader provider={provider}>
            Add a table that holds your tasks, filter it to your own rows, and choose which columns receive tracked time
            and completion. You can add more tables later in Settings.
          </ConnectedDialogHeader>
          <DialogFooter>
            <Button variant="outline" onClick={onClose}>
              Skip for now
            </Button>
            <Button onClick={() => setStep("adding")}>Add your first table</Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <AddTableDialog
        provider={provider}
        connections={providerConnections}
        existingSourceIds={[]}
        open={step === "adding"}
        // Closed without a table, the guide ends; a new table's settings take over (onCreated comes right after).
        onOpenChange={(open) => !open && setStep("closed")}
        onCreated={(config) => {
          edited.open(config);
          setStep("settings");
        }}
      />
      <TableSettingsDialog
        provider={provider}
        config={edited.config}
        open={step === "settings" && edited.config !== null}
        onOpenChange={(open) => !open && onClose()}
      />
    </>
  );
}
