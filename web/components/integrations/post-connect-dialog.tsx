"use client";

import * as React from "react";

import { Button } from "@/components/ui/button";
import { Dialog, DialogContent, DialogFooter } from "@/components/ui/dialog";
import { useIntegrationMappings } from "@/lib/queries/integrations";
import { ConnectedDialogHeader } from "./connected-dialog-header";
import { ProjectMappingList } from "./project-mapping-list";
import { getIntegrationProvider, type IntegrationProvider as ProviderEntry } from "./providers";
import { TableSetupDialog } from "./table-setup-dialog";
import { useFreshRead } from "./use-fresh-read";

export interface PostConnectDialogProps {
  providerId: string;
  onClose: () => void;
}

/** What follows a new connection: the table guide for a provider with tables, the project mapping otherwise. */
export function PostConnectDialog({ providerId, onClose }: PostConnectDialogProps) {
  const provider = getIntegrationProvider(providerId);
  if (!provider) return null;
  if (provider.usesSourceConfigs) return <TableSetupDialog provider={provider} onClose={onClose} />;
  return <MappingSetupDialog providerId={providerId} onClose={onClose} />;
}

export function MappingSetupDialog({ providerId, onClose }: PostConnectDialogProps) {
  const provider = getIntegrationProvider(providerId);
  if (!provider) return null;
  return <MappingSetup provider={provider} onClose={onClose} />;
}

function MappingSetup({ provider, onClose }: { provider: ProviderEntry; onClose: () => void }) {
  const mappings = useIntegrationMappings(provider.id);
  const fresh = useFreshRead(mappings);
  const [open, setOpen] = React.useState(false);
  const decided = React.useRef(false);

  React.useEffect(() => {
    if (decided.current || !fresh.ready) return;
    decided.current = true;
    if ((fresh.data ?? []).length === 0) setOpen(true);
    else onClose();
  }, [fresh.ready, fresh.data, onClose]);

  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent className="max-w-[480px]">
        <ConnectedDialogHeader provider={provider}>
          {`Map each project to a channel — imported ${provider.itemNoun}s will get it automatically. You can change this later in Settings.`}
        </ConnectedDialogHeader>
        <div className="max-h-[18rem] overflow-y-auto rounded-md border px-3">
          <ProjectMappingList provider={provider} />
        </div>
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            Skip for now
          </Button>
          <Button onClick={onClose}>Done</Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
