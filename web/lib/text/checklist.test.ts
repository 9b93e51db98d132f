// @vitest-environment node
import { describe, expect, it } from "vitest";
import { checklistToTaskList } from "./checklist";

const list = (...items: string[]) => `<ul data-type="taskList">${items.join("")}</ul>`;
const item = (html: string, checked = false) =>
  `<li data-type="taskItem" data-checked="${checked}"><p>${html}</p></li>`;

describe("checklistToTaskList on plain text", () => {
  it.each([
    ["empty content", "", ""],
    [
      "marker lines, an empty line and a plain line",
      "[ ] milk\n[x] bread\n\njust a note",
      list(item("milk"), item("bread", true)) + "<p>just a note</p>",
    ],
    ["the short and upper-case markers, CRLF line ends", "  []  eggs\r\n[X] jam", list(item("eggs"), item("jam", true))],
    ["a marker glued to a letter stays a paragraph", "[x]done\n[ ]todo", "<p>[x]done</p><p>[ ]todo</p>"],
    ["a bare marker without white space after it", "[ ]", "<p>[ ]</p>"],
    [
      "a plain line between items splits the list",
      "[ ] a\nbetween\n[ ] b",
      list(item("a")) + "<p>between</p>" + list(item("b")),
    ],
    ["an empty line also closes the list", "[ ] a\n\n[x] b", list(item("a")) + list(item("b", true))],
    ["plain lines only", "one\n  \ntwo", "<p>one</p><p>two</p>"],
    [
      "text is escaped, never read as markup",
      `[ ] <img src=x onerror="alert('x')">\nTom & "Jerry"`,
      list(item("&lt;img src=x onerror=&quot;alert(&#39;x&#39;)&quot;&gt;")) + "<p>Tom &amp; &quot;Jerry&quot;</p>",
    ],
    ["other bracket content is no marker", "[y] maybe\n[xx] no", "<p>[y] maybe</p><p>[xx] no</p>"],
  ])("%s", (_name, input, expected) => {
    expect(checklistToTaskList(input)).toBe(expected);
  });
});

describe("checklistToTaskList on HTML", () => {
  it.each([
    [
      "two marker paragraphs become one list",
      "<p>[ ] milk</p><p>[X] bread</p>",
      list(item("milk"), item("bread", true)),
    ],
    [
      "a plain paragraph between them makes two lists",
      "<p>[ ] milk</p><p>note</p><p>[x] bread</p>",
      list(item("milk")) + "<p>note</p>" + list(item("bread", true)),
    ],
    [
      "white space between paragraphs keeps the run; inner HTML and attributes are kept",
      '<p class="a">  []<strong>bold</strong> task</p>\n  <p>[x]  two spaces</p>',
      list(item("<strong>bold</strong> task"), item(" two spaces", true)),
    ],
    [
      "the surrounding HTML is left alone",
      "<h1>Title</h1><p>[ ] a</p><pre>[ ] code</pre><ul><li>x</li></ul>",
      "<h1>Title</h1>" + list(item("a")) + "<pre>[ ] code</pre><ul><li>x</li></ul>",
    ],
    ["HTML without checklists is returned as it is", "<p>hello</p><p>[not] a marker</p>", "<p>hello</p><p>[not] a marker</p>"],
    [
      "a task list from the editor is unchanged",
      list(item("milk", true)),
      list(item("milk", true)),
    ],
    ["a leading comment or closing tag still counts as HTML", "  <!-- c --><p>[ ] a</p>", "  <!-- c -->" + list(item("a"))],
  ])("%s", (_name, input, expected) => {
    expect(checklistToTaskList(input)).toBe(expected);
  });

  it("treats text that only contains a tag later on as plain text", () => {
    expect(checklistToTaskList("[ ] use <b> tags")).toBe(list(item("use &lt;b&gt; tags")));
    expect(checklistToTaskList("< 5 items")).toBe("<p>&lt; 5 items</p>");
  });
});
