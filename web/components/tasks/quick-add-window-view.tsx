"use client";

import * as React from "react";

import { useQuickAddTask } from "@/components/layout/quick-add-provider";
import { hideQuickAddWindow } from "@/lib/bridge";
import { BridgeEvents, listenEvent } from "@/lib/bridge/events";
import { useListener } from "@/lib/bridge/use-listener";

import { QuickAddDialog } from "./quick-add-dialog";

/**
 * The page of the quick-add panel: the shell shows the panel and says "open-quick-add"; the
 * dialog opens in its plain or focus form, and each time it closes the panel is ordered out.
 * The form keeps its content across a hide by the shell.
 */
export function QuickAddWindowView() {
  const { isOpen, openQuickAdd } = useQuickAddTask();

  const listenOpen = React.useCallback(
    () =>
      listenEvent<unknown>(BridgeEvents.OPEN_QUICK_ADD, (payload, { sender }) => {
        // The shell's own event: a page that emits one is not the shell.
        if (sender !== null) return;
        const startFocus =
          typeof payload === "object" && payload !== null && (payload as { startFocus?: unknown }).startFocus === true;
        openQuickAdd(null, { startFocus });
      }),
    [openQuickAdd],
  );
  useListener(listenOpen);

  const wasOpen = React.useRef(isOpen);
  React.useEffect(() => {
    if (wasOpen.current && !isOpen) {
      hideQuickAddWindow().catch((error) => console.error("Failed to hide quick add window:", error));
    }
    wasOpen.current = isOpen;
  }, [isOpen]);

  return <QuickAddDialog hideButton hideHints disableDatePickerPortal />;
}
