"use client";

import * as React from "react";

import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/components/ui/select";
import { propertyTypeLabel } from "@/lib/integrations/filter-operators";
import { NONE_VALUE } from "@/lib/integrations/source-settings";
import type { SourceProperty } from "@/lib/types";
import { cn } from "@/lib/utils";

const MISSING_VALUE = "missing:";

export interface PropertySelectProps {
  schema: readonly SourceProperty[];
  /** The chosen property's id. */
  value: string | null | undefined;
  onChange: (property: SourceProperty | null) => void;
  /** The property types offered; every type when absent. */
  types?: readonly string[];
  /**
   * The type the chosen property had when it was chosen: a property of the same id that
   * has another type now counts as missing.
   */
  expectedType?: string;
  placeholder?: string;
  allowNone?: boolean;
  size?: "base" | "sm";
  className?: string;
  "aria-label"?: string;
}

/** A select of a table's properties; a chosen property the table no longer offers shows as "Missing property". */
export function PropertySelect({
  schema,
  value,
  onChange,
  types,
  expectedType,
  placeholder = "Choose a property",
  allowNone = true,
  size = "base",
  className,
  "aria-label": ariaLabel,
}: PropertySelectProps) {
  const offered = React.useMemo(
    () => schema.filter((property) => !types || types.includes(property.type)),
    [schema, types],
  );
  const chosen = value ? offered.find((property) => property.id === value) : undefined;
  const missing = Boolean(value) && (!chosen || (expectedType !== undefined && chosen.type !== expectedType));
  const itemText = size === "sm" ? "text-xs" : "text-sm";

  const selectValue = missing ? MISSING_VALUE : (chosen?.id ?? (allowNone ? NONE_VALUE : ""));

  const onValueChange = (next: string) => {
    if (next === MISSING_VALUE) return;
    if (next === NONE_VALUE) {
      onChange(null);
      return;
    }
    const property = offered.find((candidate) => candidate.id === next);
    if (property) onChange(property);
  };

  return (
    <Select value={selectValue} onValueChange={onValueChange}>
      <SelectTrigger
        aria-label={ariaLabel}
        data-missing={missing || undefined}
        className={cn(size === "sm" && "h-8 text-xs", missing && "border-destructive", className)}
      >
        <SelectValue placeholder={<span className="text-muted-foreground">{placeholder}</span>} />
      </SelectTrigger>
      <SelectContent>
        {allowNone && (
          <SelectItem value={NONE_VALUE} className={cn(itemText, "text-muted-foreground")}>
            {placeholder}
          </SelectItem>
        )}
        {missing && (
          <SelectItem value={MISSING_VALUE} className={cn(itemText, "text-destructive")}>
            Missing property
          </SelectItem>
        )}
        {offered.map((property) => (
          <SelectItem key={property.id} value={property.id} className={itemText}>
            <span className="inline-flex items-baseline gap-2">
              <span>{property.name}</span>
              <span className="text-[10px] uppercase tracking-wide text-muted-foreground">{propertyTypeLabel(property.type)}</span>
            </span>
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
