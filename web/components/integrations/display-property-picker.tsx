"use client";

import * as React from "react";

import { Checkbox } from "@/components/ui/checkbox";
import {
  displayableProperties,
  MAX_DISPLAY_PROPERTIES,
  shownDisplayIds,
  toggleDisplayProperty,
} from "@/lib/integrations/source-settings";
import type { SourceProperty } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface DisplayPropertyPickerProps {
  schema: readonly SourceProperty[];
  selectedIds: readonly string[];
  onChange: (ids: string[]) => void;
}

/** Up to three properties shown on each item card; a property the table lost no longer takes a place. */
export function DisplayPropertyPicker({ schema, selectedIds, onChange }: DisplayPropertyPickerProps) {
  const count = shownDisplayIds(schema, selectedIds).length;
  const full = count >= MAX_DISPLAY_PROPERTIES;
  return (
    <div className="space-y-2">
      <p className="text-xs text-muted-foreground">
        {`Shown on each card in the side panel — ${count}/${MAX_DISPLAY_PROPERTIES} selected.`}
      </p>
      <div className="grid grid-cols-2 gap-x-4 gap-y-1.5 sm:grid-cols-3">
        {displayableProperties(schema).map((property) => {
          const checked = selectedIds.includes(property.id);
          const disabled = full && !checked;
          const id = `display-${property.id}`;
          return (
            <label key={property.id} htmlFor={id} className={cn("flex items-center gap-2 text-sm", disabled && "text-muted-foreground")}>
              <Checkbox
                id={id}
                checked={checked}
                disabled={disabled}
                onCheckedChange={() => onChange(toggleDisplayProperty(schema, selectedIds, property.id))}
              />
              <span className="truncate">{property.name}</span>
            </label>
          );
        })}
      </div>
    </div>
  );
}
