import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { TiptapEditor } from "./tiptap-editor";

afterEach(cleanup);

function editorOf(container: HTMLElement): Editor {
  const dom = container.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error("no editor mounted");
  return dom.editor;
}

describe("TiptapEditor", () => {
  it("ignores its own echo but shows content changed from outside", () => {
    const onChange = vi.fn();
    const { container, rerender } = render(<TiptapEditor content="<p>hello world</p>" onChange={onChange} />);
    const editor = editorOf(container);

    act(() => {
      editor.chain().setTextSelection(6).insertContent(",").run();
    });
    const emitted = onChange.mock.lastCall?.[0];
    expect(emitted).toBe("<p>hello, world</p>");
    const cursor = editor.state.selection.from;

    // The parent stores what it got and hands it back: nothing is replaced, the cursor stays.
    rerender(<TiptapEditor content={emitted} onChange={onChange} />);
    expect(editor.state.selection.from).toBe(cursor);
    expect(editor.getHTML()).toBe("<p>hello, world</p>");

    // Another task is opened: its content is shown, without being reported as the user's change.
    onChange.mockClear();
    rerender(<TiptapEditor content={"[ ] first\n[x] second"} onChange={onChange} />);
    const checked: boolean[] = [];
    editor.state.doc.descendants((node) => {
      if (node.type.name === "taskItem") checked.push(node.attrs.checked);
    });
    expect(checked).toEqual([false, true]);
    expect(container.querySelectorAll("li input[type=checkbox]")).toHaveLength(2);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("turns plain-text checklists of its first content into task lists", () => {
    const { container } = render(<TiptapEditor content={"[x] done\nnote <b>"} />);
    expect(editorOf(container).getHTML()).toBe(
      '<ul data-type="taskList"><li data-checked="true" data-type="taskItem"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done</p></div></li></ul><p>note &lt;b&gt;</p>',
    );
  });

  it("applies a change of readOnly at once", () => {
    const { container, rerender } = render(<TiptapEditor content="<p>a</p>" readOnly />);
    const editor = editorOf(container);
    expect(editor.isEditable).toBe(false);
    expect(container.querySelector(".ProseMirror")).toHaveAttribute("contenteditable", "false");
    rerender(<TiptapEditor content="<p>a</p>" readOnly={false} />);
    expect(editor.isEditable).toBe(true);
    expect(container.querySelector(".ProseMirror")).toHaveAttribute("contenteditable", "true");
  });

  it("marks an empty editor with the placeholder", () => {
    const { container } = render(<TiptapEditor placeholder="Add notes" />);
    const paragraph = container.querySelector(".ProseMirror p");
    expect(paragraph).toHaveClass("is-editor-empty");
    expect(paragraph).toHaveAttribute("data-placeholder", "Add notes");
  });

  it("opens a clicked link in a new browsing context without opener", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { container } = render(<TiptapEditor content='<p><a href="https://example.com/x">site</a></p>' readOnly />);
    fireEvent.click(container.querySelector("a")!);
    expect(open).toHaveBeenCalledWith("https://example.com/x", "_blank", "noopener,noreferrer");
    open.mockRestore();
  });
});
