"use client";

import { TAG_COLORS } from "@/lib/tags/form";
import { cn } from "@/lib/utils";

export interface TagColorPickerProps {
  selectedColor: string;
  onSelectColor: (color: string) => void;
}

/** The offered tag colours as round swatches, twelve to a row. */
export function TagColorPicker({ selectedColor, onSelectColor }: TagColorPickerProps) {
  const selected = selectedColor.toUpperCase();
  return (
    <div role="radiogroup" aria-label="Color" className="grid w-fit grid-cols-12 gap-2">
      {TAG_COLORS.map((color) => {
        const isSelected = color === selected;
        return (
          <button
            key={color}
            type="button"
            role="radio"
            aria-checked={isSelected}
            aria-label={`Select color ${color}`}
            onClick={() => onSelectColor(color)}
            className={cn(
              "h-6 w-6 rounded-full transition-transform hover:scale-110 focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background",
              isSelected && "ring-2 ring-foreground ring-offset-2 ring-offset-background",
            )}
            style={{ backgroundColor: color }}
          />
        );
      })}
    </div>
  );
}
