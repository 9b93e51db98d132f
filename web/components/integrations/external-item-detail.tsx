"use client";

import * as React from "react";
import { ArrowLeft, CalendarDays, ExternalLink, Inbox, Tag, Zap } from "lucide-react";

import { Button } from "@/components/ui/button";
import { LoadingIndicator } from "@/components/ui/loading-indicator";
import { MutedPill, OptionPillList } from "@/components/ui/option-pill";
import { SimpleTooltip } from "@/components/ui/tooltip";
import { followExternalLink, safeExternalHref } from "@/lib/external-links";
import { detailPropertyRows, detailPropertyText, dueText, sprintDetailText } from "@/lib/integrations/item-text";
import { useIntegrationItemDetail } from "@/lib/queries/integrations";
import type { ExternalItem, ExternalItemDetail } from "@/lib/types";
import { cn } from "@/lib/utils";

import { AdfDocument } from "./adf-document";
import { PersonAvatar, ProjectAvatar } from "./avatars";
import { shownItemKey } from "./external-item-card";
import { IssueTypeIcon } from "./issue-type-icon";
import { PriorityIcon } from "./priority-icon";
import type { IntegrationProvider } from "./providers";
import { StatusPill } from "./status-pill";

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex items-start gap-2 px-3 py-2 text-sm" data-testid="detail-row">
      <span className="w-20 shrink-0 text-muted-foreground">{label}</span>
      <div className="flex min-w-0 flex-1 items-center gap-1.5">{children}</div>
    </div>
  );
}

function Description({ detail, loading }: { detail: ExternalItemDetail; loading: boolean }) {
  if (loading) return <LoadingIndicator size="sm" text="Loading description" />;
  if (detail.descriptionAdf) return <AdfDocument doc={detail.descriptionAdf} />;
  if (detail.descriptionText) return <p className="whitespace-pre-wrap break-words text-sm leading-relaxed">{detail.descriptionText}</p>;
  return <p className="text-sm italic text-muted-foreground">No description</p>;
}

export interface ExternalItemDetailViewProps {
  provider: IntegrationProvider;
  item: ExternalItem;
  onBack: () => void;
  onAddToBacklog: () => void;
  isImporting: boolean;
}

export function ExternalItemDetailView({ provider, item, onBack, onAddToBacklog, isImporting }: ExternalItemDetailViewProps) {
  const query = useIntegrationItemDetail(provider.id, item.id, item.connectionId);
  // The list's copy until the detail arrives, and whenever it cannot be read.
  const detail: ExternalItemDetail = query.data ?? item;
  const key = shownItemKey(detail, provider.showKey);
  const href = safeExternalHref(detail.url);
  const sprint = detail.sprint ? sprintDetailText(detail.sprint) : null;
  const due = dueText(detail.dueDate);
  const openLabel = `Open in ${provider.title}`;
  const factRows = [
    { label: "Type", text: detail.type, icon: <IssueTypeIcon type={detail.type} /> },
    { label: "Priority", text: detail.priority, icon: <PriorityIcon priority={detail.priority} /> },
    { label: provider.groupNoun === "table" ? "Table" : "Project", text: detail.project, icon: detail.project && <ProjectAvatar name={detail.project} /> },
    { label: "Assignee", text: detail.assignee, icon: detail.assignee && <PersonAvatar name={detail.assignee} /> },
    { label: "Reporter", text: detail.reporter, icon: detail.reporter && <PersonAvatar name={detail.reporter} /> },
    {
      label: "Sprint",
      text: sprint,
      icon: <Zap className={cn("h-3.5 w-3.5", detail.sprint?.state === "active" ? "text-violet-500" : "text-muted-foreground")} aria-hidden />,
    },
    { label: "Due", text: due, icon: <CalendarDays className="h-3.5 w-3.5 text-muted-foreground" aria-hidden /> },
  ].filter((row) => Boolean(row.text));
  const properties = detailPropertyRows(detail.properties, { status: detail.status, factLabels: factRows.map((row) => row.label) });

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="external-item-detail">
      <header className="flex items-center gap-2 border-b px-3 py-2">
        <Button variant="ghost" size="icon" className="h-7 w-7" aria-label="Back" onClick={onBack}>
          <ArrowLeft className="h-4 w-4" />
        </Button>
        {detail.type && <IssueTypeIcon type={detail.type} />}
        <span className={cn("min-w-0 flex-1 truncate text-sm text-muted-foreground", key && "font-mono")}>{key ?? detail.project}</span>
        {href && (
          <SimpleTooltip content={openLabel}>
            <a
              href={href}
              target="_blank"
              rel="noopener noreferrer"
              onClick={(event) => followExternalLink(event, href)}
              className="inline-flex items-center gap-1 rounded-md px-2 py-1 text-xs text-primary hover:bg-accent"
            >
              {openLabel}
              <ExternalLink className="h-3.5 w-3.5" aria-hidden />
            </a>
          </SimpleTooltip>
        )}
      </header>

      <div className="min-h-0 flex-1 space-y-4 overflow-y-auto p-4">
        <h2 className="text-base font-semibold leading-snug">{detail.title}</h2>
        {detail.status && <StatusPill status={detail.status} statusCategory={detail.statusCategory} color={detail.statusColor} />}

        <div className="divide-y rounded-lg border">
          {properties.map((property) => (
            <Row key={property.id} label={property.name}>
              {property.values && property.values.length > 0 ? (
                <OptionPillList options={property.values} />
              ) : (
                <span className="break-words">{detailPropertyText(property)}</span>
              )}
            </Row>
          ))}
          {factRows.map((row) => (
            <Row key={row.label} label={row.label}>
              {row.icon}
              <span className="min-w-0 break-words">{row.text}</span>
            </Row>
          ))}
        </div>

        {detail.labels && detail.labels.length > 0 && (
          <div className="flex flex-wrap items-center gap-1.5">
            <Tag className="h-3.5 w-3.5 text-muted-foreground" aria-label="Labels" />
            {detail.labels.map((label, index) => (
              <MutedPill key={`${label}-${index}`}>{label}</MutedPill>
            ))}
          </div>
        )}

        <section className="space-y-2">
          <h3 className="text-xs font-medium uppercase tracking-wide text-muted-foreground">Description</h3>
          <Description detail={detail} loading={query.isLoading} />
        </section>
      </div>

      <footer className="border-t p-3">
        {item.linkedTaskId ? (
          <p className="text-center text-sm text-muted-foreground">Already imported as a task</p>
        ) : (
          <Button className="w-full" onClick={onAddToBacklog} disabled={isImporting}>
            <Inbox className="h-4 w-4" />
            Add to backlog
          </Button>
        )}
      </footer>
    </div>
  );
}
