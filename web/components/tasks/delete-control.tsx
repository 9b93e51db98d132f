"use client";

import { Loader2, Trash2 } from "lucide-react";
import { Button } from "@/components/ui/button";
import { PressShield } from "@/components/ui/press-guard";

export interface DeleteControlProps {
  confirming: boolean;
  onConfirmingChange: (confirming: boolean) => void;
  /** "Oui"; the promise it returns keeps the button taken until the delete has settled. */
  onDelete: () => unknown;
  deleting: boolean;
  /** Also disables the trash (a save is running). */
  disabled?: boolean;
  /** The trash button itself, when it does more than ask inline. */
  onTrash?: () => void;
}

/** The trash of the detail dialogs, which turns into an inline "Supprimer ?" with "Oui" and "Non". */
export function DeleteControl({ confirming, onConfirmingChange, onDelete, deleting, disabled = false, onTrash }: DeleteControlProps) {
  if (!confirming) {
    return (
      <Button
        variant="outline"
        size="icon"
        aria-label="Delete"
        className="h-9 w-9 bg-background shadow-lg"
        disabled={disabled || deleting}
        onClick={() => (onTrash ? onTrash() : onConfirmingChange(true))}
      >
        {deleting ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden /> : <Trash2 className="h-4 w-4" aria-hidden />}
      </Button>
    );
  }
  return (
    // Drawn where the trash was: the second press of a double click on the trash is not a "Oui".
    <PressShield className="flex items-center gap-1 rounded-md border bg-background px-2 py-1 shadow-lg">
      <span className="px-1 text-sm">Supprimer ?</span>
      <Button
        variant="destructive"
        size="xs"
        disabled={deleting}
        onPress={onDelete}
        pendingChildren={<><Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />Oui</>}
      >
        {deleting && <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden />}
        Oui
      </Button>
      <Button variant="ghost" size="xs" disabled={deleting} onClick={() => onConfirmingChange(false)}>
        Non
      </Button>
    </PressShield>
  );
}
