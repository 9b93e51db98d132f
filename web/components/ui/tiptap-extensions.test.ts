import { afterEach, describe, expect, it } from "vitest";
import { Editor } from "@tiptap/core";
import { createEditorExtensions } from "./tiptap-extensions";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function makeEditor(content: string) {
  editor = new Editor({ extensions: createEditorExtensions({ placeholder: "Start typing..." }), content });
  return editor;
}

// Types text the way the browser does: each character goes through the view's text-input handlers (where
// the input rules live) and is inserted plainly when none of them takes it.
function type(target: Editor, text: string) {
  const { view } = target;
  for (const ch of text) {
    const { from, to } = view.state.selection;
    const deflt = () => view.state.tr.insertText(ch, from, to);
    const handled = view.someProp("handleTextInput", (handler) => handler(view, from, to, ch, deflt));
    if (!handled) view.dispatch(deflt());
  }
}

// Puts the cursor at the start of the text of the n-th text block (0-based).
function cursorAtBlockStart(target: Editor, n: number) {
  let seen = -1;
  let position = -1;
  target.state.doc.descendants((node, pos) => {
    if (position >= 0) return false;
    if (node.isTextblock && ++seen === n) position = pos + 1;
    return true;
  });
  target.commands.setTextSelection(position);
}

const item = (text: string, checked: boolean) =>
  `<li data-checked="${checked}" data-type="taskItem"><label><input type="checkbox"${checked ? ' checked="checked"' : ""}><span></span></label><div><p>${text}</p></div></li>`;
// The editor keeps an empty paragraph after a trailing list, so that there is always a line to type below it.
const taskList = (...items: string[]) => `<ul data-type="taskList">${items.join("")}</ul><p></p>`;
const source = (text: string, checked: boolean) =>
  `<ul data-type="taskList"><li data-type="taskItem" data-checked="${checked}"><p>${text}</p></li></ul>`;

describe("check markers typed inside a task item", () => {
  it.each([
    ["[x] checks an unchecked item", source("buy milk", false), "[x] ", true],
    ["[X] checks it too", source("buy milk", false), "[X] ", true],
    ["[ ] unchecks a checked item", source("buy milk", true), "[ ] ", false],
    ["[] unchecks a checked item", source("buy milk", true), "[] ", false],
    ["leading white space before the marker", source("buy milk", false), "  [x] ", true],
  ])("%s, without leaving the marker or nesting a list", (_name, content, typed, checked) => {
    const target = makeEditor(content);
    cursorAtBlockStart(target, 0);
    type(target, typed);
    expect(target.getHTML()).toBe(taskList(item("buy milk", checked)));
  });

  it("sets only the nested item the cursor is in", () => {
    const target = makeEditor(
      '<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>outer</p>' +
        '<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><p>inner</p></li></ul></li></ul>',
    );
    cursorAtBlockStart(target, 1);
    type(target, "[x] ");
    const checked: Record<string, boolean> = {};
    target.state.doc.descendants((node) => {
      if (node.type.name === "taskItem") checked[node.firstChild!.textContent] = node.attrs.checked;
    });
    expect(checked).toEqual({ outer: false, inner: true });
    expect(target.state.doc.textContent).toBe("outerinner");
  });

  it("leaves a marker typed after other text alone", () => {
    const target = makeEditor(source("", false));
    cursorAtBlockStart(target, 0);
    type(target, "milk [x] ");
    expect(target.getHTML()).toBe(taskList(item("milk [x] ", false)));
  });
});

describe("check markers typed outside a task item", () => {
  it.each([
    ["[ ] ", false],
    ["[] ", false],
    ["[x] ", true],
  ])("%j starts a task list", (typed, checked) => {
    const target = makeEditor("<p></p>");
    cursorAtBlockStart(target, 0);
    type(target, typed + "milk");
    expect(target.getHTML()).toBe(taskList(item("milk", checked)));
  });

  it("needs the space after the marker", () => {
    const target = makeEditor("<p></p>");
    cursorAtBlockStart(target, 0);
    type(target, "[x]milk");
    expect(target.getHTML()).toBe("<p>[x]milk</p>");
  });
});

describe("the editor's schema", () => {
  it.each([
    ['<p><a href="javascript:alert(1)">x</a></p>', "<p>x</p>"],
    ['<p><a href="data:text/html,hi">x</a></p>', "<p>x</p>"],
    ['<p><a href="tel:+33123">x</a> <a href="ftp://example.com/f">y</a></p>', "<p>x y</p>"],
    ['<p><a href="https://example.com/a">x</a></p>', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="https://example.com/a">x</a></p>'],
    ['<p><a href="mailto:me@example.com">x</a></p>', '<p><a target="_blank" rel="noopener noreferrer nofollow" href="mailto:me@example.com">x</a></p>'],
    ['<p>a<img src="x" onerror="alert(1)"><script>alert(2)</script></p><h1>T</h1><blockquote><p>q</p></blockquote>', "<p>a</p><p>T</p><p>q</p>"],
    ["<p><strong>b</strong> <em>i</em> <s>s</s> <u>u</u> <code>c</code></p><ol><li><p>n</p></li></ol>", "<p><strong>b</strong> <em>i</em> <s>s</s> <u>u</u> <code>c</code></p><ol><li><p>n</p></li></ol>"],
  ])("%s is kept as %s", (input, expected) => {
    expect(makeEditor(input).getHTML()).toBe(expected);
  });
});
