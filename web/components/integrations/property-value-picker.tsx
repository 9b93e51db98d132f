"use client";

import * as React from "react";
import { Check, ChevronDown, User } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Input } from "@/components/ui/input";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { usePropertyValues } from "@/lib/queries/integrations";
import type { IntegrationProvider } from "@/lib/query/keys";
import type { PropertyValue } from "@/lib/types";
import { useDebouncedValue } from "@/lib/use-debounced-value";
import { cn } from "@/lib/utils";

/** The connected user, wherever a person is picked. */
export const ME_VALUE: PropertyValue = { id: "@me", name: "Me" };

export interface PropertyValuePickerProps {
  provider: IntegrationProvider;
  configId: string;
  propertyId: string;
  /** The chosen id, "@me", or none. */
  value?: string | null;
  valueLabel?: string | null;
  onSelect: (value: PropertyValue) => void;
  allowMe?: boolean;
  placeholder?: string;
  className?: string;
  /** Ids left out of the list. */
  excludeIds?: readonly string[];
}

/** A searchable, paged picker of the people or pages a property can hold. */
export function PropertyValuePicker({
  provider,
  configId,
  propertyId,
  value,
  valueLabel,
  onSelect,
  allowMe = false,
  placeholder = "Pick a value",
  className,
  excludeIds,
}: PropertyValuePickerProps) {
  const [open, setOpen] = React.useState(false);
  const [search, setSearch] = React.useState("");
  const query = useDebouncedValue(search.trim(), 300);
  const values = usePropertyValues(provider, configId, propertyId, query, { enabled: open });

  const excluded = React.useMemo(() => new Set(excludeIds ?? []), [excludeIds]);
  const listed = React.useMemo(
    () => (values.data?.pages ?? []).flatMap((page) => page.values ?? []).filter((candidate) => !excluded.has(candidate.id)),
    [values.data, excluded],
  );

  const choose = (picked: PropertyValue) => {
    onSelect(picked);
    setOpen(false);
    setSearch("");
  };

  const triggerText = value === ME_VALUE.id ? "Me" : valueLabel || (value ? "Selected" : null);

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        setOpen(next);
        if (!next) setSearch("");
      }}
    >
      <PopoverTrigger asChild>
        <Button variant="outline" className={cn("h-8 justify-between gap-2 px-2 text-xs font-normal", className)}>
          <span className={cn("truncate", !triggerText && "text-muted-foreground")}>{triggerText ?? placeholder}</span>
          <ChevronDown className="h-3.5 w-3.5 opacity-60" aria-hidden />
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-[260px] p-2">
        <Input
          autoFocus
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          placeholder="Search…"
          className="mb-2 h-8 text-xs"
        />
        <div role="listbox" aria-label={placeholder} className="max-h-[240px] overflow-y-auto">
          {allowMe && query === "" && (
            <ValueEntry selected={value === ME_VALUE.id} onClick={() => choose(ME_VALUE)}>
              <User className="h-3.5 w-3.5" aria-hidden />
              <span>Me</span>
              <span className="text-muted-foreground">connected user</span>
            </ValueEntry>
          )}
          {values.isPending ? (
            <div className="flex justify-center py-3">
              <LoadingIndicator size="sm" text="Loading values" />
            </div>
          ) : values.isError && listed.length === 0 ? (
            <p className="px-2 py-2 text-xs text-destructive">Couldn&apos;t load values</p>
          ) : listed.length === 0 ? (
            <p className="px-2 py-2 text-xs text-muted-foreground">No value found</p>
          ) : (
            listed.map((candidate) => (
              <ValueEntry key={candidate.id} selected={candidate.id === value} onClick={() => choose(candidate)}>
                <span className="truncate">{candidate.name}</span>
              </ValueEntry>
            ))
          )}
          {values.hasNextPage && (
            <Button
              variant="ghost"
              size="xs"
              className="mt-1 w-full"
              disabled={values.isFetchingNextPage}
              onClick={() => void values.fetchNextPage()}
            >
              {values.isFetchingNextPage ? "Loading…" : "Load more"}
            </Button>
          )}
        </div>
      </PopoverContent>
    </Popover>
  );
}

function ValueEntry({ selected, onClick, children }: { selected: boolean; onClick: () => void; children: React.ReactNode }) {
  return (
    <button
      type="button"
      role="option"
      aria-selected={selected}
      onClick={onClick}
      className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-xs hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
    >
      {children}
      {selected && <Check className="ml-auto h-3.5 w-3.5" aria-hidden />}
    </button>
  );
}
