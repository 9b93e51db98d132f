"use client";

import * as React from "react";
import { cn } from "@/lib/utils";

import { OfflineNote, onDemand } from "./on-demand";
import type { TiptapEditorProps } from "./tiptap-editor";

function EditorPlaceholder({ offline, className }: { offline: boolean; className?: string }) {
  if (offline) return <OfflineNote what="the editor" className={cn("h-[60px] w-full rounded-md border border-dashed px-3", className)} />;
  return <div aria-hidden className={cn("h-[60px] w-full animate-pulse rounded-md bg-secondary", className)} />;
}

// The editor is heavy: it is fetched on first use (or ahead of it, see preloadRichTextEditor)
// and only ever runs in the page, never in the prerender.
const TiptapOnDemand = onDemand<TiptapEditorProps>(() => import("./tiptap-editor").then((module) => module.TiptapEditor), {
  loading: ({ offline }) => <EditorPlaceholder offline={offline} />,
  failure: "Couldn't load the editor.",
});

export type RichTextEditorProps = TiptapEditorProps;

export function RichTextEditor(props: RichTextEditorProps) {
  return <TiptapOnDemand {...props} />;
}

/** Fetches the editor's code now, so that an editor opened later needs no network. */
export function preloadRichTextEditor(): Promise<void> {
  return TiptapOnDemand.preload();
}
