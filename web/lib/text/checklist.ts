import { escapeHtml } from "./html";

// "[ ]", "[]" or "[x]" in any case, after optional white space.
const HTML_MARKER = /^\s*\[([ xX]?)\]\s?/;
const TEXT_MARKER_LINE = /^\s*\[([ xX]?)\]\s+([\s\S]*)$/;
const LOOKS_LIKE_HTML = /^\s*<[a-zA-Z!/]/;
// A paragraph element and its inner HTML. Paragraphs do not nest, so the first closing tag ends it.
const PARAGRAPH = /<p(?:\s[^>]*)?>([\s\S]*?)<\/p\s*>/gi;

interface ChecklistItem {
  html: string;
  checked: boolean;
}

function taskListHtml(items: ChecklistItem[]): string {
  const body = items
    .map((item) => `<li data-type="taskItem" data-checked="${item.checked}"><p>${item.html}</p></li>`)
    .join("");
  return `<ul data-type="taskList">${body}</ul>`;
}

function isChecked(marker: string): boolean {
  return marker.toLowerCase() === "x";
}

function convertHtml(html: string): string {
  interface Run {
    start: number;
    end: number;
    items: ChecklistItem[];
  }
  const runs: Run[] = [];
  let current: Run | null = null;

  for (const match of html.matchAll(PARAGRAPH)) {
    const start = match.index ?? 0;
    const end = start + match[0].length;
    const marker = HTML_MARKER.exec(match[1]);
    // Only white space may stand between two paragraphs of one run.
    const adjacent = current !== null && html.slice(current.end, start).trim() === "";
    if (!marker) {
      current = null;
      continue;
    }
    const item = { html: match[1].slice(marker[0].length), checked: isChecked(marker[1]) };
    if (current && adjacent) {
      current.items.push(item);
      current.end = end;
    } else {
      current = { start, end, items: [item] };
      runs.push(current);
    }
  }

  if (runs.length === 0) return html;
  let out = "";
  let cursor = 0;
  for (const run of runs) {
    out += html.slice(cursor, run.start) + taskListHtml(run.items);
    cursor = run.end;
  }
  return out + html.slice(cursor);
}

function convertText(text: string): string {
  let out = "";
  let items: ChecklistItem[] = [];
  const closeList = () => {
    if (items.length > 0) out += taskListHtml(items);
    items = [];
  };

  for (const line of text.split(/\r?\n/)) {
    const marker = TEXT_MARKER_LINE.exec(line);
    if (marker) {
      items.push({ html: escapeHtml(marker[2]), checked: isChecked(marker[1]) });
      continue;
    }
    closeList();
    if (line.trim() !== "") out += `<p>${escapeHtml(line)}</p>`;
  }
  closeList();
  return out;
}

/**
 * Turns checklists written as text ("[ ] milk", "[x] bread") into the editor's task lists, so that content
 * pasted or imported from elsewhere shows real check boxes. HTML keeps everything but its checklist paragraphs;
 * plain text becomes paragraphs and task lists, escaped.
 */
export function checklistToTaskList(content: string): string {
  if (!content) return content;
  return LOOKS_LIKE_HTML.test(content) ? convertHtml(content) : convertText(content);
}
