"use client";

import { useCallback } from "react";
import { useRouter } from "next/navigation";
import { focusMainWindow, getWindowLabel } from "@/lib/bridge";

export const TAG_SETTINGS_PATH = "/settings/tags";

/**
 * The "Gérer mes tags" action of the tag pickers. The quick-add panel has no
 * settings of its own: it asks the shell to bring the main window forward on
 * them. Every other window, and the web build, goes there itself.
 */
export function useManageTags(): () => void {
  const router = useRouter();
  return useCallback(() => {
    // Read at the moment of the action: the label is known to the bridge from the page's start.
    if (getWindowLabel() === "quick-add") {
      focusMainWindow(TAG_SETTINGS_PATH).catch((error) => console.error("Failed to focus main window:", error));
      return;
    }
    router.push(TAG_SETTINGS_PATH);
  }, [router]);
}
