import * as React from "react";
import { cva, type VariantProps } from "class-variance-authority";
import { cn } from "@/lib/utils";

export const navButtonVariants = cva(
  "inline-flex shrink-0 items-center justify-center rounded-full border border-input bg-background text-foreground transition-colors hover:bg-accent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50 [&_svg]:shrink-0",
  {
    variants: {
      size: {
        default: "h-9 w-9 text-sm",
        sm: "h-8 w-8 text-xs",
      },
      variant: {
        default: "",
        today: "px-4 font-semibold",
      },
    },
    compoundVariants: [{ size: "sm", variant: "today", className: "w-auto" }],
    defaultVariants: { size: "default", variant: "default" },
  },
);

export interface NavButtonProps
  extends React.ButtonHTMLAttributes<HTMLButtonElement>,
    VariantProps<typeof navButtonVariants> {}

export const NavButton = React.forwardRef<HTMLButtonElement, NavButtonProps>(
  ({ className, size, variant, type = "button", ...props }, ref) => (
    <button ref={ref} type={type} className={cn(navButtonVariants({ size, variant }), className)} {...props} />
  ),
);
NavButton.displayName = "NavButton";
