"use client";

import * as React from "react";
import { EditorContent, useEditor } from "@tiptap/react";
import { cva } from "class-variance-authority";
import { openExternalUrl } from "@/lib/external-links";
import { checklistToTaskList } from "@/lib/text";
import { cn } from "@/lib/utils";
import { createEditorExtensions } from "./tiptap-extensions";

const editorVariants = cva("text-sm font-light leading-relaxed", {
  variants: {
    variant: { editor: "", viewer: "" },
    readOnly: { true: "cursor-default", false: "" },
  },
  compoundVariants: [{ variant: "editor", readOnly: true, className: "opacity-70" }],
  defaultVariants: { variant: "editor", readOnly: false },
});

export interface TiptapEditorProps {
  /** HTML. */
  content?: string;
  /** Receives the editor's HTML after every change. */
  onChange?: (html: string) => void;
  placeholder?: string;
  readOnly?: boolean;
  variant?: "editor" | "viewer";
  className?: string;
  minHeight?: string;
}

export function TiptapEditor({
  content = "",
  onChange,
  placeholder = "Start typing...",
  readOnly = false,
  variant = "editor",
  className,
  minHeight = "150px",
}: TiptapEditorProps) {
  const lastEmitted = React.useRef<string | null>(null);
  const onChangeRef = React.useRef(onChange);
  onChangeRef.current = onChange;

  // Built once: the editor reads its extensions and first content when it is created.
  const extensions = React.useMemo(() => createEditorExtensions({ placeholder }), [placeholder]);
  const [initialContent] = React.useState(() => checklistToTaskList(content));

  const editor = useEditor({
    extensions,
    content: initialContent,
    editable: !readOnly,
    // Only ever mounted in the page (see RichTextEditor), so the editor can exist from the first render.
    immediatelyRender: true,
    onUpdate: ({ editor: current }) => {
      const html = current.getHTML();
      lastEmitted.current = html;
      onChangeRef.current?.(html);
    },
  });

  // The hook may hand out an instance that it has already replaced (a slow first mount); the next render
  // brings the live one, so a destroyed editor is left alone.
  React.useEffect(() => {
    if (editor && !editor.isDestroyed && editor.isEditable === readOnly) editor.setEditable(!readOnly, false);
  }, [editor, readOnly]);

  // Echoes of the editor's own changes are ignored, so typing never loses the cursor; content changed from
  // outside (another task opened, a reset) replaces what is shown.
  React.useEffect(() => {
    if (!editor || editor.isDestroyed || content === lastEmitted.current) return;
    const next = checklistToTaskList(content);
    if (next !== editor.getHTML()) editor.commands.setContent(next, { emitUpdate: false });
  }, [editor, content]);

  const followLink = (event: React.MouseEvent) => {
    const anchor = (event.target as HTMLElement | null)?.closest?.("a[href]");
    if (!anchor || event.button !== 0) return;
    event.preventDefault();
    openExternalUrl(anchor.getAttribute("href") ?? "");
  };

  return (
    <div className={cn(editorVariants({ variant, readOnly }), className)} onClick={followLink}>
      <EditorContent
        editor={editor}
        className="[&_.ProseMirror]:min-h-[var(--editor-min-height)]"
        style={{ "--editor-min-height": minHeight } as React.CSSProperties}
      />
    </div>
  );
}
