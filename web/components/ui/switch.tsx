"use client";

import * as React from "react";
import * as SwitchPrimitive from "@radix-ui/react-switch";
import { cn } from "@/lib/utils";
import { usePressGuard } from "./press-guard";

export interface SwitchProps extends React.ComponentPropsWithoutRef<typeof SwitchPrimitive.Root> {
  /**
   * The change that sends a request: it runs once per press through the press guard (the second
   * press of a double click is not a second change), and the switch is disabled while the promise
   * it returns has not settled.
   */
  onPress?: (checked: boolean) => unknown;
}

export const Switch = React.forwardRef<React.ElementRef<typeof SwitchPrimitive.Root>, SwitchProps>(
  ({ className, onPress, onCheckedChange, disabled, ...props }, ref) => {
    const guard = usePressGuard();
    const pending = onPress !== undefined && guard.pending;
    const change = (checked: boolean) => {
      onCheckedChange?.(checked);
      if (onPress) guard.run(() => onPress(checked));
    };
    return (
      <SwitchPrimitive.Root
        ref={ref}
        className={cn(
          "peer inline-flex h-5 w-9 shrink-0 cursor-pointer items-center rounded-full border-2 border-transparent transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background disabled:cursor-not-allowed disabled:opacity-50 data-[state=checked]:bg-primary data-[state=unchecked]:bg-input",
          className,
        )}
        onCheckedChange={onCheckedChange || onPress ? change : undefined}
        disabled={disabled || pending}
        aria-busy={pending || undefined}
        {...props}
      >
        <SwitchPrimitive.Thumb className="pointer-events-none block h-4 w-4 rounded-full bg-white shadow-lg ring-0 transition-transform data-[state=checked]:translate-x-4 data-[state=unchecked]:translate-x-0" />
      </SwitchPrimitive.Root>
    );
  },
);
Switch.displayName = "Switch";
