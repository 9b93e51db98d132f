"use client";

import * as React from "react";
import { cn } from "@/lib/utils";
import type { TiptapEditorProps } from "./tiptap-editor";

// The editor is heavy: it is fetched on first use and only ever runs in the page, never in the prerender.
const LazyTiptapEditor = React.lazy(() => import("./tiptap-editor").then((module) => ({ default: module.TiptapEditor })));

function EditorPlaceholder({ className }: { className?: string }) {
  return <div aria-hidden className={cn("h-[60px] w-full animate-pulse rounded-md bg-secondary", className)} />;
}

export type RichTextEditorProps = TiptapEditorProps;

export function RichTextEditor(props: RichTextEditorProps) {
  const [mounted, setMounted] = React.useState(false);
  React.useEffect(() => setMounted(true), []);
  if (!mounted) return <EditorPlaceholder />;
  return (
    <React.Suspense fallback={<EditorPlaceholder />}>
      <LazyTiptapEditor {...props} />
    </React.Suspense>
  );
}
