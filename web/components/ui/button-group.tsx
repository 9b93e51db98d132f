import * as React from "react";
import { cva, type VariantProps } from "class-variance-authority";
import { cn } from "@/lib/utils";

// The group draws the outline and the dividers, so the joined buttons lose their own borders and corners.
const buttonGroupVariants = cva(
  "inline-flex overflow-hidden rounded-md border border-input [&>*]:rounded-none [&>*]:border-0",
  {
    variants: {
      orientation: {
        horizontal: "flex-row items-stretch divide-x divide-input",
        vertical: "flex-col divide-y divide-input",
      },
    },
    defaultVariants: { orientation: "horizontal" },
  },
);

export interface ButtonGroupProps
  extends React.HTMLAttributes<HTMLDivElement>,
    VariantProps<typeof buttonGroupVariants> {}

export function ButtonGroup({ className, orientation, ...props }: ButtonGroupProps) {
  return (
    <div
      role="group"
      aria-orientation={orientation ?? "horizontal"}
      className={cn(buttonGroupVariants({ orientation }), className)}
      {...props}
    />
  );
}
