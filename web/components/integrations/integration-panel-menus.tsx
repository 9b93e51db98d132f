"use client";

import * as React from "react";
import { ArrowUpDown, Check, ChevronDown, Filter } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { SimpleTooltip } from "@/components/ui/tooltip";
import {
  DATE_FILTER_CHOICES, DATE_FILTER_LABELS, SPRINT_FILTERS, SPRINT_LABELS, dateProperties, filterLabel, hasActiveFilter,
  passesDateFilter, passesSprintFilter, projectCounts, sortLabel, type DateFilterChoice, type IntegrationFilters,
  type SprintFilter,
} from "@/lib/integrations/panel-filters";
import type { ExternalItem } from "@/lib/types";
import { cn } from "@/lib/utils";

import type { IntegrationProvider } from "./providers";
import { useTimezone } from "@/lib/dates/timezone";
import { todayInZone } from "@/lib/dates/day";

function MenuButton({ label, icon, children }: { label: string; icon: React.ReactNode; children?: React.ReactNode }) {
  return (
    <SimpleTooltip content={label}>
      <PopoverTrigger asChild>
        <Button variant="outline" size="xs" aria-label={label} className="gap-1 px-1.5">
          {icon}
          {children}
          <ChevronDown className="h-3 w-3 text-muted-foreground" aria-hidden />
        </Button>
      </PopoverTrigger>
    </SimpleTooltip>
  );
}

function SectionTitle({ children }: { children: React.ReactNode }) {
  return <div className="px-2 pb-1 pt-1.5 text-xs font-medium text-muted-foreground">{children}</div>;
}

function RadioRow({ label, checked, count, onSelect }: { label: string; checked: boolean; count?: number; onSelect: () => void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={checked}
      onClick={onSelect}
      className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
    >
      <span
        aria-hidden
        className={cn("flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-full border", checked ? "border-primary" : "border-muted-foreground/50")}
      >
        {checked && <span className="h-1.5 w-1.5 rounded-full bg-primary" />}
      </span>
      <span className={cn("flex-1 truncate", checked && "font-medium")}>{label}</span>
      {count !== undefined && <span className="text-xs tabular-nums text-muted-foreground">{count}</span>}
    </button>
  );
}

export interface IntegrationSortMenuProps {
  sort: string;
  onChange: (sort: string) => void;
  provider: IntegrationProvider;
  items: readonly ExternalItem[];
}

export function IntegrationSortMenu({ sort, onChange, provider, items }: IntegrationSortMenuProps) {
  const [open, setOpen] = React.useState(false);
  const properties = React.useMemo(() => dateProperties(items), [items]);
  const options = [
    { value: "updated", label: "Last updated" },
    ...(provider.hasSprints ? [{ value: "priority", label: "Priority" }] : []),
    ...properties.map((property) => ({ value: `date:${property.id}`, label: property.name })),
  ];
  const choose = (value: string) => {
    onChange(value);
    setOpen(false);
  };
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <MenuButton
        label={`Sort: ${sortLabel(sort, properties)}`}
        icon={<ArrowUpDown className={cn("h-3.5 w-3.5", sort !== "updated" && "text-primary")} aria-hidden />}
      />
      <PopoverContent align="end" className="w-[200px] p-1">
        <SectionTitle>Sort by</SectionTitle>
        <div role="radiogroup" aria-label="Sort">
          {options.map((option) => (
            <RadioRow key={option.value} label={option.label} checked={sort === option.value} onSelect={() => choose(option.value)} />
          ))}
        </div>
      </PopoverContent>
    </Popover>
  );
}

export interface IntegrationFilterMenuProps {
  provider: IntegrationProvider;
  items: readonly ExternalItem[];
  filters: IntegrationFilters;
  onChange: (change: Partial<IntegrationFilters>) => void;
  onToggleProject: (name: string) => void;
  onSetDateFilter: (propertyId: string, value: DateFilterChoice) => void;
  onReset: () => void;
}

export function IntegrationFilterMenu({
  provider, items, filters, onChange, onToggleProject, onSetDateFilter, onReset,
}: IntegrationFilterMenuProps) {
  const properties = React.useMemo(() => dateProperties(items), [items]);
  const projects = React.useMemo(() => projectCounts(items), [items]);
  const active = hasActiveFilter(filters);
  // Counted at one moment per opening, so that the counts and the shown list agree.
  const now = todayInZone(useTimezone());
  const label = filterLabel(filters, provider, properties);
  const divider = <div role="separator" className="-mx-1 my-1 h-px bg-border" />;

  return (
    <Popover>
      <MenuButton
        label={label}
        icon={<Filter className={cn("h-3.5 w-3.5", active && "fill-primary text-primary")} aria-hidden />}
      />
      <PopoverContent align="end" className="w-[240px] p-1">
        {provider.hasSprints && (
          <div role="radiogroup" aria-label="Sprint">
            <SectionTitle>Sprint</SectionTitle>
            {SPRINT_FILTERS.map((value: SprintFilter) => (
              <RadioRow
                key={value}
                label={SPRINT_LABELS[value]}
                checked={filters.sprint === value}
                count={items.filter((item) => passesSprintFilter(item, value)).length}
                onSelect={() => onChange({ sprint: value })}
              />
            ))}
          </div>
        )}
        {!provider.hasSprints && projects.length === 0 && properties.length === 0 && (
          <p className="px-2 py-3 text-center text-sm text-muted-foreground">No filter available</p>
        )}
        {properties.map((property, index) => (
          <div key={property.id} role="radiogroup" aria-label={property.name}>
            {(provider.hasSprints || index > 0) && divider}
            <SectionTitle>{property.name}</SectionTitle>
            {DATE_FILTER_CHOICES.map((value) => (
              <RadioRow
                key={value}
                label={DATE_FILTER_LABELS[value]}
                checked={(filters.dates[property.id] ?? "all") === value}
                count={items.filter((item) => passesDateFilter(item, property.id, value, now)).length}
                onSelect={() => onSetDateFilter(property.id, value)}
              />
            ))}
          </div>
        ))}
        {projects.length > 0 && (
          <div>
            {(provider.hasSprints || properties.length > 0) && divider}
            <SectionTitle>{provider.groupNoun === "table" ? "Tables" : "Projects"}</SectionTitle>
            <div className="max-h-[180px] overflow-y-auto">
              {projects.map(({ name, count }) => {
                const checked = filters.projects.includes(name);
                return (
                  <button
                    key={name}
                    type="button"
                    role="checkbox"
                    aria-checked={checked}
                    onClick={() => onToggleProject(name)}
                    className="flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
                  >
                    <span
                      aria-hidden
                      className={cn(
                        "flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-sm border",
                        checked ? "border-primary bg-primary text-primary-foreground" : "border-muted-foreground/50",
                      )}
                    >
                      {checked && <Check className="h-2.5 w-2.5" strokeWidth={3} />}
                    </span>
                    <span className={cn("flex-1 truncate", checked && "font-medium")}>{name}</span>
                    <span className="text-xs tabular-nums text-muted-foreground">{count}</span>
                  </button>
                );
              })}
            </div>
          </div>
        )}
        {active && (
          <div className="-mx-1 mt-1 flex justify-end border-t px-2 pt-1">
            <Button variant="ghost" size="xs" onClick={onReset}>
              Reset
            </Button>
          </div>
        )}
      </PopoverContent>
    </Popover>
  );
}
