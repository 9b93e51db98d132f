"use client";

import * as React from "react";
import { followExternalLink, safeExternalHref } from "@/lib/external-links";
import { cn } from "@/lib/utils";

// A document in the Atlassian Document Format: a tree of {type, attrs, content, text, marks}. It comes from an
// outside service, so every field is checked before use and nothing in it is ever read as HTML.
interface AdfMark {
  type?: unknown;
  attrs?: Record<string, unknown>;
}

interface AdfNode {
  type?: unknown;
  text?: unknown;
  attrs?: Record<string, unknown>;
  content?: unknown;
  marks?: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const attrsOf = (node: AdfNode | AdfMark): Record<string, unknown> => (isObject(node.attrs) ? node.attrs : {});

const textAttr = (attrs: Record<string, unknown>, name: string): string | undefined =>
  typeof attrs[name] === "string" && attrs[name] !== "" ? (attrs[name] as string) : undefined;

function childrenOf(node: AdfNode): AdfNode[] {
  return Array.isArray(node.content) ? node.content.filter(isObject) : [];
}

/** The heading level of a node: 3 when absent, 0 or not a number, otherwise clamped to 1..6. */
export function adfHeadingLevel(level: unknown): 1 | 2 | 3 | 4 | 5 | 6 {
  if (typeof level !== "number" || !Number.isFinite(level) || level === 0) return 3;
  return Math.min(6, Math.max(1, Math.trunc(level))) as 1 | 2 | 3 | 4 | 5 | 6;
}

const HEADING_CLASSES: Record<number, string> = {
  1: "text-base font-semibold",
  2: "text-sm font-semibold",
  3: "text-sm font-medium",
  4: "text-xs font-semibold uppercase tracking-wide",
  5: "text-xs font-semibold",
  6: "text-xs font-medium text-muted-foreground",
};

function ExternalAnchor({ href, children }: { href: string; children: React.ReactNode }) {
  return (
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      className="text-primary underline underline-offset-2 hover:opacity-80"
      onClick={(event) => followExternalLink(event, href)}
    >
      {children}
    </a>
  );
}

function renderMarks(text: string, marks: unknown): React.ReactNode {
  let node: React.ReactNode = text;
  if (!Array.isArray(marks)) return node;
  marks.filter(isObject).forEach((mark: AdfMark, index) => {
    const attrs = attrsOf(mark);
    switch (mark.type) {
      case "strong":
        node = <strong key={index} className="font-semibold">{node}</strong>;
        break;
      case "em":
        node = <em key={index}>{node}</em>;
        break;
      case "code":
        node = (
          <code key={index} className="rounded bg-secondary px-1 font-mono text-[0.85em]">
            {node}
          </code>
        );
        break;
      case "strike":
        node = <s key={index}>{node}</s>;
        break;
      case "underline":
        node = <u key={index}>{node}</u>;
        break;
      case "link": {
        const href = safeExternalHref(attrs.href);
        if (href) node = <ExternalAnchor key={index} href={href}>{node}</ExternalAnchor>;
        break;
      }
      case "subsup":
        node = attrs.type === "sup" ? <sup key={index}>{node}</sup> : <sub key={index}>{node}</sub>;
        break;
      default:
        break;
    }
  });
  return node;
}

function renderChildren(node: AdfNode): React.ReactNode[] {
  return childrenOf(node).map((child, index) => <AdfNodeView key={index} node={child} />);
}

function CardLink({ url }: { url: string | undefined }) {
  if (!url) return null;
  const href = safeExternalHref(url);
  return href ? <ExternalAnchor href={href}>{url}</ExternalAnchor> : <span>{url}</span>;
}

function AdfNodeView({ node }: { node: AdfNode }): React.ReactElement | null {
  const attrs = attrsOf(node);
  switch (node.type) {
    case "text":
      return <>{renderMarks(typeof node.text === "string" ? node.text : "", node.marks)}</>;
    case "hardBreak":
      return <br />;
    case "paragraph":
      return <p className="my-1">{renderChildren(node)}</p>;
    case "heading": {
      const level = adfHeadingLevel(attrs.level);
      const Tag = `h${level}` as const;
      return <Tag className={cn("mb-1 mt-3 first:mt-0", HEADING_CLASSES[level])}>{renderChildren(node)}</Tag>;
    }
    case "bulletList":
      return <ul className="my-1 list-disc pl-5">{renderChildren(node)}</ul>;
    case "orderedList": {
      const order = attrs.order;
      const start = typeof order === "number" && Number.isFinite(order) ? Math.trunc(order) : 1;
      return (
        <ol start={start} className="my-1 list-decimal pl-5">
          {renderChildren(node)}
        </ol>
      );
    }
    case "listItem": {
      const [first, ...rest] = childrenOf(node);
      return (
        <li>
          {first?.type === "paragraph" ? renderChildren(first) : first && <AdfNodeView node={first} />}
          {rest.map((child, index) => (
            <AdfNodeView key={index} node={child} />
          ))}
        </li>
      );
    }
    case "taskList":
      return <ul className="my-1 list-none space-y-0.5 pl-0">{renderChildren(node)}</ul>;
    case "taskItem":
      return (
        <li className="flex gap-1.5">
          <span aria-hidden>{attrs.state === "DONE" ? "☑" : "☐"}</span>
          <span className="min-w-0">{renderChildren(node)}</span>
        </li>
      );
    case "codeBlock":
      return (
        <pre className="my-2 overflow-x-auto rounded-md bg-secondary p-2 font-mono text-xs">
          <code>{renderChildren(node)}</code>
        </pre>
      );
    case "blockquote":
      return <blockquote className="my-2 border-l-2 border-muted pl-3 text-muted-foreground">{renderChildren(node)}</blockquote>;
    case "rule":
      return <hr className="my-3 border-border" />;
    case "panel":
      return <div className="my-2 rounded-md border bg-secondary/60 p-2">{renderChildren(node)}</div>;
    case "mention":
      return (
        // Inline, so that a long name wraps inside the text's column instead of running past it.
        <span className="rounded bg-blue-500/15 px-1 text-blue-700 [overflow-wrap:anywhere] [box-decoration-break:clone] dark:text-blue-300">
          {textAttr(attrs, "text") ?? "@?"}
        </span>
      );
    case "emoji":
      return <>{textAttr(attrs, "text") ?? textAttr(attrs, "shortName") ?? null}</>;
    case "inlineCard":
      return <CardLink url={textAttr(attrs, "url")} />;
    case "blockCard": {
      const url = textAttr(attrs, "url");
      return url ? (
        <div className="my-1">
          <CardLink url={url} />
        </div>
      ) : null;
    }
    case "table":
      return (
        <div className="my-2 overflow-x-auto">
          <table className="w-full border-collapse border text-xs">
            <tbody>{renderChildren(node)}</tbody>
          </table>
        </div>
      );
    case "tableRow":
      return <tr>{renderChildren(node)}</tr>;
    case "tableHeader":
      return <th className="border bg-secondary px-2 py-1 text-left font-semibold">{renderChildren(node)}</th>;
    case "tableCell":
      return <td className="border px-2 py-1 align-top">{renderChildren(node)}</td>;
    case "mediaGroup":
    case "mediaSingle":
      return <div className="my-1 italic text-muted-foreground">[attachment]</div>;
    case "media":
      return null;
    default:
      // The document itself and any node type this renderer does not know: its children.
      return <>{renderChildren(node)}</>;
  }
}

/** Renders an Atlassian Document Format document (a Jira description); nothing for a missing document. */
export function AdfDocument({ doc, className }: { doc: unknown; className?: string }) {
  if (!isObject(doc)) return null;
  return (
    <div className={cn("break-words text-sm leading-relaxed", className)}>
      <AdfNodeView node={doc as AdfNode} />
    </div>
  );
}
