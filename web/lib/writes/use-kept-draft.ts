"use client";

import { useEffect, useRef } from "react";

import { useTauriSessionOptional } from "@/lib/auth/tauri-session";
import { toast } from "@/lib/toast";

import { registerDraftSource, takeKeptDraft } from "./kept-drafts";

export const RESTORED_DRAFT = "Restored what you typed before you were signed out";

export interface KeptDraftOptions<T> {
  /** The place: the same id finds the text again after the next sign-in. */
  id: string;
  /** What the place is, in words ("Quick add", the task's title). */
  label: string;
  /** Whether the place is open (only an open place keeps and offers text). */
  enabled: boolean;
  /** The place's unsaved text, or null while there is none. */
  unsaved: T | null;
  /** Puts a kept text back into the place. */
  restore: (value: T) => void;
}

/**
 * A place's typed text, kept if the web session ends before it is saved, and put back
 * (with a word) when the same user opens the same place after signing in again.
 */
export function useKeptDraft<T>({ id, label, enabled, unsaved, restore }: KeptDraftOptions<T>): void {
  // Without a session there is no user to keep the text for.
  const userId = useTauriSessionOptional()?.session?.user?.id ?? "";
  const latest = useRef({ unsaved, label, restore });
  latest.current = { unsaved, label, restore };

  useEffect(() => {
    if (!enabled) return;
    return registerDraftSource({ id, get label() { return latest.current.label; }, read: () => latest.current.unsaved });
  }, [enabled, id]);

  useEffect(() => {
    if (!enabled || !userId) return;
    const kept = takeKeptDraft(userId, id);
    if (!kept) return;
    latest.current.restore(kept.value as T);
    toast.info(RESTORED_DRAFT, { description: kept.label });
  }, [enabled, userId, id]);
}
