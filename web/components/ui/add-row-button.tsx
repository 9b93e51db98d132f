import * as React from "react";
import { Plus } from "lucide-react";
import { cn } from "@/lib/utils";

export interface AddRowButtonProps extends React.ButtonHTMLAttributes<HTMLButtonElement> {
  /** Drawn at the right end of the row (a count, a duration badge). */
  rightContent?: React.ReactNode;
}

export const AddRowButton = React.forwardRef<HTMLButtonElement, AddRowButtonProps>(
  ({ className, children, rightContent, type = "button", ...props }, ref) => (
    <button
      ref={ref}
      type={type}
      className={cn(
        "group flex w-full items-center gap-2 rounded-md border border-dashed px-3 py-2 text-left text-sm text-muted-foreground transition-colors hover:border-primary/50 hover:bg-surface-hover hover:text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
      {...props}
    >
      <Plus className="h-4 w-4 shrink-0 transition-transform duration-300 group-hover:rotate-90" />
      <span className="min-w-0 flex-1 truncate">{children}</span>
      {rightContent && <span className="shrink-0">{rightContent}</span>}
    </button>
  ),
);
AddRowButton.displayName = "AddRowButton";
