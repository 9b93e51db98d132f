import * as React from "react";
import { Hash } from "lucide-react";
import { cva } from "class-variance-authority";
import type { Tag } from "@/lib/types";
import { cn } from "@/lib/utils";

const tagLabelVariants = cva("inline-flex min-w-0 items-center", {
  variants: {
    size: {
      base: "gap-1.5 text-sm [&_svg]:h-4 [&_svg]:w-4",
      small: "gap-1 text-xs [&_svg]:h-3 [&_svg]:w-3",
    },
  },
  defaultVariants: { size: "base" },
});

export interface TagLabelProps {
  /** The tag to show; without one the label shows the placeholder in the current colour. */
  tag?: Pick<Tag, "name" | "color"> | null;
  placeholder?: string;
  size?: "base" | "small";
  /** Adds a round dot in the tag's colour before the hash. */
  showDot?: boolean;
  className?: string;
}

export function TagLabel({ tag, placeholder = "No tag", size = "base", showDot = false, className }: TagLabelProps) {
  const color = tag?.color;
  return (
    <span className={cn(tagLabelVariants({ size }), className)}>
      {showDot && (
        <span
          aria-hidden
          className={cn("shrink-0 rounded-full bg-current", size === "small" ? "h-1.5 w-1.5" : "h-2 w-2")}
          style={color ? { backgroundColor: color } : undefined}
        />
      )}
      <Hash aria-hidden className="shrink-0" style={color ? { color } : undefined} />
      <span className="truncate">{tag ? tag.name : placeholder}</span>
    </span>
  );
}
