import * as React from "react";
import { cn } from "@/lib/utils";

export type IssueKind = "bug" | "story" | "task" | "epic";

const KIND_OF_NAME: Record<string, IssueKind> = {
  bug: "bug",
  bogue: "bug",
  story: "story",
  improvement: "story",
  amélioration: "story",
  récit: "story",
  task: "task",
  "sub-task": "task",
  subtask: "task",
  "sous-tâche": "task",
  tâche: "task",
  epic: "epic",
};

export const ISSUE_KIND_COLORS: Record<IssueKind, string> = {
  bug: "#E5493A",
  story: "#63BA3C",
  task: "#4BADE8",
  epic: "#904EE2",
};

/** The kind of a Jira issue type, matched without regard to case; every unknown type is a task. */
export function issueKind(type: string | null | undefined): IssueKind {
  const key = (type ?? "").trim().normalize("NFC").toLowerCase();
  return Object.prototype.hasOwnProperty.call(KIND_OF_NAME, key) ? KIND_OF_NAME[key] : "task";
}

const GLYPHS: Record<IssueKind, React.ReactNode> = {
  bug: <circle cx="8" cy="8" r="3" fill="#fff" />,
  story: <path d="M5.5 4h5v8.5L8 10.6l-2.5 1.9V4Z" fill="#fff" />,
  task: (
    <path d="m4.5 8.2 2.3 2.3 4.7-5" fill="none" stroke="#fff" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" />
  ),
  epic: <path d="M9 3 5 9h2.6L7 13l4-6H8.4L9 3Z" fill="#fff" />,
};

export function IssueTypeIcon({ type, className }: { type?: string | null; className?: string }) {
  const kind = issueKind(type);
  return (
    <svg
      viewBox="0 0 16 16"
      role="img"
      aria-label={type || kind}
      data-kind={kind}
      className={cn("h-3.5 w-3.5 shrink-0", className)}
    >
      <rect width="16" height="16" rx="3" fill={ISSUE_KIND_COLORS[kind]} />
      {GLYPHS[kind]}
    </svg>
  );
}
