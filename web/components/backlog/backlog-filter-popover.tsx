"use client";

import * as React from "react";
import { Ban, ChevronDown, ChevronRight, Filter } from "lucide-react";

import { Button } from "@/components/ui/button";
import { Checkbox } from "@/components/ui/checkbox";
import { Input } from "@/components/ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "@/components/ui/popover";
import { TagLabel } from "@/components/ui/tag-label";
import { SimpleTooltip } from "@/components/ui/tooltip";
import {
  activeFiltersText, BACKLOG_STATUS_FILTERS, backlogCounts, backlogFilterSummary, backlogStatusLabels, contextCheckState,
  contextCount, searchTagTree, type BacklogFilters, type BacklogStatusFilter, type TagTreeNode,
} from "@/lib/tasks/backlog";
import type { Tag, Task } from "@/lib/types";
import { cn } from "@/lib/utils";

export interface BacklogFilterPopoverProps {
  filters: BacklogFilters;
  tagTree: TagTreeNode[];
  tasks: readonly Task[];
  onStatusChange: (status: BacklogStatusFilter) => void;
  onToggleTag: (tagId: string) => void;
  onToggleUntagged: () => void;
  onReset: () => void;
  activeCount: number;
  isDefault: boolean;
  compact?: boolean;
}

function Count({ value }: { value: number }) {
  return <span className="ml-auto shrink-0 text-xs tabular-nums text-muted-foreground">{value}</span>;
}

function SectionTitle({ children }: { children: React.ReactNode }) {
  return <div className="px-1 pb-1 text-xs font-semibold uppercase tracking-wide text-muted-foreground">{children}</div>;
}

function StatusRadio({ value, count, chosen, onChoose }: { value: BacklogStatusFilter; count: number; chosen: boolean; onChoose: () => void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      onClick={onChoose}
      className="flex w-full items-center gap-2 rounded-md px-1.5 py-1 text-left text-sm hover:bg-accent focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
    >
      <span aria-hidden className={cn("flex h-3.5 w-3.5 shrink-0 items-center justify-center rounded-full border", chosen ? "border-primary" : "border-muted-foreground/50")}>
        {chosen && <span className="h-1.5 w-1.5 rounded-full bg-primary" />}
      </span>
      <span className={cn(chosen && "font-medium")}>{backlogStatusLabels[value]}</span>
      <Count value={count} />
    </button>
  );
}

function TagRow({ tag, checked, onToggle, count, indent = false, dimmed = false, fold }: {
  tag: Tag;
  checked: boolean | "indeterminate" | null;
  onToggle: () => void;
  count: number;
  indent?: boolean;
  dimmed?: boolean;
  fold?: React.ReactNode;
}) {
  const id = React.useId();
  return (
    <div data-testid="backlog-tag-row" data-tag-id={tag.id} className={cn("flex items-center gap-2 rounded-md px-1.5 py-1 text-sm hover:bg-accent", indent && "pl-7", dimmed && "opacity-60")}>
      {checked !== null ? (
        <Checkbox id={id} checked={checked} onCheckedChange={onToggle} aria-label={tag.name} />
      ) : (
        <span aria-hidden className="h-4 w-4 shrink-0" />
      )}
      {fold}
      <label htmlFor={checked !== null ? id : undefined} className="flex min-w-0 flex-1 cursor-pointer items-center">
        <TagLabel tag={tag} size="small" />
      </label>
      <Count value={count} />
    </div>
  );
}

function FoldButton({ name, folded, onFold }: { name: string; folded: boolean; onFold: () => void }) {
  return (
    <button
      type="button"
      aria-label={`${folded ? "Déplier" : "Replier"} ${name}`}
      aria-expanded={!folded}
      onClick={(event) => {
        event.stopPropagation();
        onFold();
      }}
      className="-mx-1 flex h-4 w-4 items-center justify-center rounded text-muted-foreground hover:text-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
    >
      {folded ? <ChevronRight className="h-3.5 w-3.5" /> : <ChevronDown className="h-3.5 w-3.5" />}
    </button>
  );
}

/** The backlog's status and tag filters behind one button, with counts, a tag search and folding contexts. */
export function BacklogFilterPopover({
  filters, tagTree, tasks, onStatusChange, onToggleTag, onToggleUntagged, onReset, activeCount, isDefault, compact = false,
}: BacklogFilterPopoverProps) {
  // Kept while the view is shown, also across closing and opening the popover.
  const [query, setQuery] = React.useState("");
  const [folded, setFolded] = React.useState<ReadonlySet<string>>(new Set());
  const counts = React.useMemo(() => backlogCounts(tasks, filters.status), [tasks, filters.status]);
  const rows = React.useMemo(() => searchTagTree(tagTree, query), [tagTree, query]);
  const searching = query.trim() !== "";
  const summary = backlogFilterSummary(filters);
  const toggleFold = (id: string) =>
    setFolded((prev) => {
      const next = new Set(prev);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const trigger = (
    <Button
      variant="outline"
      size="sm"
      className="h-8 gap-1.5 px-2.5"
      aria-label={compact ? summary : undefined}
      data-testid="backlog-filter-trigger"
    >
      <Filter className={cn("h-4 w-4", !isDefault && "fill-primary text-primary")} aria-hidden />
      {!compact && <span>Filtres</span>}
      {activeCount > 0 && (
        <span data-testid="backlog-filter-count" className="flex h-4 min-w-4 items-center justify-center rounded-full bg-primary px-1 text-[10px] font-semibold text-primary-foreground">
          {activeCount}
        </span>
      )}
      <ChevronDown className="h-3.5 w-3.5 opacity-60" aria-hidden />
    </Button>
  );

  return (
    <Popover>
      {compact ? (
        <SimpleTooltip content={summary} side="bottom">
          <PopoverTrigger asChild>{trigger}</PopoverTrigger>
        </SimpleTooltip>
      ) : (
        <PopoverTrigger asChild>{trigger}</PopoverTrigger>
      )}
      <PopoverContent
        align="end"
        className="w-[268px] p-2"
        data-testid="backlog-filter-popover"
        onOpenAutoFocus={(event) => {
          const search = (event.currentTarget as HTMLElement | null)?.querySelector<HTMLInputElement>("input[type=search]");
          if (search) {
            event.preventDefault();
            search.focus();
          }
        }}
      >
        <SectionTitle>Statut</SectionTitle>
        <div role="radiogroup" aria-label="Statut des tâches">
          {BACKLOG_STATUS_FILTERS.map((status) => (
            <StatusRadio key={status} value={status} count={counts.status[status]} chosen={filters.status === status} onChoose={() => onStatusChange(status)} />
          ))}
        </div>
        <div className="my-2 h-px bg-border" />
        <SectionTitle>Tags</SectionTitle>
        {tagTree.length === 0 ? (
          <p className="px-1.5 py-1 text-sm text-muted-foreground">Aucun tag pour l’instant.</p>
        ) : (
          <>
            <Input
              type="search"
              value={query}
              onChange={(event) => setQuery(event.target.value)}
              placeholder="Rechercher un tag…"
              className="mb-1 h-8 text-sm"
            />
            <div className="max-h-[210px] overflow-y-auto">
              {rows.length === 0 ? (
                <p className="px-1.5 py-1 text-sm text-muted-foreground">Aucun tag trouvé</p>
              ) : (
                rows.map(({ node, matches, channels }) => {
                  const isFolded = !searching && folded.has(node.tag.id);
                  const state = contextCheckState(node, filters.tagIds);
                  return (
                    <React.Fragment key={node.tag.id}>
                      <TagRow
                        tag={node.tag}
                        checked={matches ? (state === "unchecked" ? false : state === "checked" ? true : "indeterminate") : null}
                        onToggle={() => onToggleTag(node.tag.id)}
                        count={contextCount(node, counts.byTag)}
                        dimmed={!matches}
                        fold={node.children.length > 0 ? <FoldButton name={node.tag.name} folded={isFolded} onFold={() => toggleFold(node.tag.id)} /> : null}
                      />
                      {!isFolded &&
                        channels.map((channel) => (
                          <TagRow
                            key={channel.id}
                            tag={channel}
                            indent
                            checked={filters.tagIds.includes(channel.id)}
                            onToggle={() => onToggleTag(channel.id)}
                            count={counts.byTag.get(channel.id) ?? 0}
                          />
                        ))}
                    </React.Fragment>
                  );
                })
              )}
              {!searching && (
                <>
                  <div className="my-1 h-px bg-border" />
                  <UntaggedRow checked={filters.includeUntagged} onToggle={onToggleUntagged} count={counts.untagged} />
                </>
              )}
            </div>
          </>
        )}
        {!isDefault && (
          <div className="mt-2 flex items-center justify-between border-t pt-2 text-xs text-muted-foreground">
            <span data-testid="backlog-active-filters">{activeFiltersText(activeCount)}</span>
            <Button variant="ghost" size="xs" onClick={onReset}>
              Réinitialiser
            </Button>
          </div>
        )}
      </PopoverContent>
    </Popover>
  );
}

function UntaggedRow({ checked, onToggle, count }: { checked: boolean; onToggle: () => void; count: number }) {
  const id = React.useId();
  return (
    <div data-testid="backlog-untagged-row" className="flex items-center gap-2 rounded-md px-1.5 py-1 text-sm hover:bg-accent">
      <Checkbox id={id} checked={checked} onCheckedChange={onToggle} aria-label="Sans tag" />
      <label htmlFor={id} className="flex min-w-0 flex-1 cursor-pointer items-center gap-1.5">
        <Ban className="h-3 w-3 text-muted-foreground" aria-hidden />
        <span className="text-xs">Sans tag</span>
      </label>
      <Count value={count} />
    </div>
  );
}
