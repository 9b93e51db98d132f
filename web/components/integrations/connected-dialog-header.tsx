import * as React from "react";
import { DialogDescription, DialogHeader, DialogTitle } from "@/components/ui/dialog";
import type { IntegrationProvider as ProviderEntry } from "./providers";

/** The head of a dialog shown right after a connection: the tool's logo, "<title> connected", and what comes next. */
export function ConnectedDialogHeader({ provider, children }: { provider: ProviderEntry; children: React.ReactNode }) {
  const Logo = provider.icon;
  return (
    <DialogHeader>
      <DialogTitle className="flex items-center gap-2">
        <Logo size={20} className={provider.brandColorClassName} />
        {`${provider.title} connected`}
      </DialogTitle>
      <DialogDescription>{children}</DialogDescription>
    </DialogHeader>
  );
}
