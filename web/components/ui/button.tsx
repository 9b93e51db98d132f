import * as React from "react";
import { Slot } from "@radix-ui/react-slot";
import { cva, type VariantProps } from "class-variance-authority";
import { cn } from "@/lib/utils";
import { usePressGuard, type PressGuard } from "./press-guard";

export const buttonVariants = cva(
  "inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium ring-offset-background transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0",
  {
    variants: {
      variant: {
        default: "bg-primary text-primary-foreground hover:bg-primary/90",
        destructive: "bg-destructive text-destructive-foreground hover:bg-destructive/90",
        outline: "border border-input bg-background hover:bg-accent hover:text-accent-foreground",
        secondary: "bg-secondary text-secondary-foreground hover:bg-secondary/80",
        ghost: "hover:bg-accent hover:text-accent-foreground",
        link: "text-primary underline-offset-4 hover:underline",
      },
      size: {
        default: "h-10 px-4 py-2",
        xs: "h-7 rounded-md px-2 text-xs",
        sm: "h-9 rounded-md px-3",
        lg: "h-11 rounded-md px-8",
        icon: "h-10 w-10",
      },
    },
    defaultVariants: { variant: "default", size: "default" },
  },
);

export interface ButtonProps
  extends React.ButtonHTMLAttributes<HTMLButtonElement>,
    VariantProps<typeof buttonVariants> {
  asChild?: boolean;
  /**
   * The press that sends a request or moves a flow on. It runs once per press through the
   * press guard; while the promise it returns has not settled the button is disabled and
   * shows `pendingChildren`.
   */
  onPress?: (event: React.MouseEvent<HTMLButtonElement>) => unknown;
  /** The guard to take, when another way of doing the same thing (Enter in a field) shares it. */
  guard?: PressGuard;
  /** What the button shows while its press is pending. */
  pendingChildren?: React.ReactNode;
}

export const Button = React.forwardRef<HTMLButtonElement, ButtonProps>(
  ({ className, variant, size, asChild = false, type, onPress, guard, pendingChildren, onClick, disabled, children, ...props }, ref) => {
    const Comp = asChild ? Slot : "button";
    const own = usePressGuard();
    const pressGuard = guard ?? own;
    const pending = onPress !== undefined && pressGuard.pending;
    const click = (event: React.MouseEvent<HTMLButtonElement>) => {
      onClick?.(event);
      if (!onPress || event.defaultPrevented) return;
      pressGuard.run(() => onPress(event));
    };
    return (
      <Comp
        ref={ref}
        // A plain button must not submit the form around it by accident.
        type={asChild ? type : (type ?? "button")}
        className={cn(buttonVariants({ variant, size }), className)}
        onClick={onClick || onPress ? click : undefined}
        disabled={disabled || pending}
        aria-busy={pending || undefined}
        data-pending={pending || undefined}
        {...props}
      >
        {pending && pendingChildren !== undefined ? pendingChildren : children}
      </Comp>
    );
  },
);
Button.displayName = "Button";
