"use client";

import * as React from "react";
import * as PopoverPrimitive from "@radix-ui/react-popover";
import { cn } from "@/lib/utils";
import { useLayerEscape } from "./layer-escape";

export const Popover = PopoverPrimitive.Root;
export const PopoverTrigger = PopoverPrimitive.Trigger;
export const PopoverAnchor = PopoverPrimitive.Anchor;
export const PopoverClose = PopoverPrimitive.Close;

/** A place for popover-wide settings in the provider stack; it renders its children unchanged. */
export function PopoverProvider({ children }: { children: React.ReactNode }) {
  return <>{children}</>;
}

const LayeredPopoverContent = React.forwardRef<
  React.ElementRef<typeof PopoverPrimitive.Content>,
  React.ComponentPropsWithoutRef<typeof PopoverPrimitive.Content>
>(({ onEscapeKeyDown, ...props }, ref) => {
  const escape = useLayerEscape(onEscapeKeyDown);
  return <PopoverPrimitive.Content ref={ref} onEscapeKeyDown={escape} {...props} />;
});
LayeredPopoverContent.displayName = "LayeredPopoverContent";

export interface PopoverContentProps extends React.ComponentPropsWithoutRef<typeof PopoverPrimitive.Content> {
  /** Render in a portal (the default). Without it the popover stays inside the element that holds it. */
  usePortal?: boolean;
  /** The portal's parent; the document body when absent. */
  container?: HTMLElement | null;
}

// As with the select's menu, a popover leaves at once when it closes (no fade-out), so that the
// key or click that follows a pick goes to the layer beneath rather than to the closing one.
export const PopoverContent = React.forwardRef<React.ElementRef<typeof PopoverPrimitive.Content>, PopoverContentProps>(
  ({ className, align = "center", sideOffset = 4, usePortal = true, container, onEscapeKeyDown, ...props }, ref) => {
    const content = (
      <LayeredPopoverContent
        ref={ref}
        onEscapeKeyDown={onEscapeKeyDown}
        align={align}
        sideOffset={sideOffset}
        className={cn(
          "z-50 w-72 rounded-md border bg-popover p-4 text-popover-foreground shadow-md outline-none data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=open]:zoom-in-95 data-[side=bottom]:slide-in-from-top-2 data-[side=left]:slide-in-from-right-2 data-[side=right]:slide-in-from-left-2 data-[side=top]:slide-in-from-bottom-2",
          className,
        )}
        {...props}
      />
    );
    return usePortal ? <PopoverPrimitive.Portal container={container ?? undefined}>{content}</PopoverPrimitive.Portal> : content;
  },
);
PopoverContent.displayName = "PopoverContent";
