import { InputRule, type Extensions } from "@tiptap/core";
import { TaskItem, TaskList } from "@tiptap/extension-list";
import { Placeholder } from "@tiptap/extensions";
import StarterKit from "@tiptap/starter-kit";
import { safeExternalHref } from "@/lib/external-links";

// "[ ]", "[]" or "[x]" in any case, after optional white space, then the space just typed.
const CHECK_MARKER = /^\s*\[([ xX]?)\]\s$/;

/**
 * The task item, with one more input rule ahead of its own: the marker typed at the start of a line that is
 * already a task item sets that item's check box instead of starting a list inside it.
 */
export const ChecklistTaskItem = TaskItem.extend({
  addInputRules() {
    const itemType = this.type;
    const setCheckedInItem = new InputRule({
      find: CHECK_MARKER,
      handler: ({ state, range, match }) => {
        const $from = state.doc.resolve(range.from);
        for (let depth = $from.depth; depth > 0; depth--) {
          const node = $from.node(depth);
          if (node.type !== itemType) continue;
          state.tr
            .delete(range.from, range.to)
            .setNodeMarkup($from.before(depth), undefined, {
              ...node.attrs,
              checked: match[1].toLowerCase() === "x",
            });
          return;
        }
        // Not inside a task item: the item's own rule starts a list.
        return null;
      },
    });
    return [setCheckedInItem, ...(this.parent?.() ?? [])];
  },
});

export interface EditorExtensionOptions {
  placeholder: string;
}

/** The editor's schema: everything outside content (HTML, pasted text) goes through it. */
export function createEditorExtensions({ placeholder }: EditorExtensionOptions): Extensions {
  return [
    StarterKit.configure({
      heading: false,
      codeBlock: false,
      blockquote: false,
      horizontalRule: false,
      link: {
        // Clicks are routed to the default browser by the editor component.
        openOnClick: false,
        autolink: true,
        linkOnPaste: true,
        isAllowedUri: (url) => safeExternalHref(url) !== null,
        HTMLAttributes: { target: "_blank", rel: "noopener noreferrer nofollow" },
      },
    }),
    TaskList,
    ChecklistTaskItem.configure({ nested: true }),
    Placeholder.configure({ placeholder, emptyEditorClass: "is-editor-empty" }),
  ];
}
