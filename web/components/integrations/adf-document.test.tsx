import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { AdfDocument } from "./adf-document";

afterEach(cleanup);

const doc = (...content: unknown[]) => ({ type: "doc", version: 1, content });
const text = (value: string, marks?: unknown[]) => ({ type: "text", text: value, marks });
const paragraph = (...content: unknown[]) => ({ type: "paragraph", content });

describe("AdfDocument headings", () => {
  it.each([
    [undefined, "H3"],
    [0, "H3"],
    ["2", "H3"],
    [Number.NaN, "H3"],
    [1, "H1"],
    [4, "H4"],
    [9, "H6"],
    [-2, "H1"],
    [2.7, "H2"],
  ])("level %s renders as %s", (level, tag) => {
    const { container } = render(
      <AdfDocument doc={doc({ type: "heading", attrs: level === undefined ? {} : { level }, content: [text("Title")] })} />,
    );
    expect(container.querySelector("h1,h2,h3,h4,h5,h6")?.tagName).toBe(tag);
    expect(screen.getByText("Title")).toBeInTheDocument();
  });
});

describe("AdfDocument links", () => {
  it.each([
    ["https://example.com/a?b=1", true],
    ["http://example.com", true],
    ["mailto:someone@example.com", true],
    ["javascript:alert(1)", false],
    [" JavaScript:alert(1)", false],
    ["data:text/html;base64,PHNjcmlwdD4=", false],
    ["vbscript:x", false],
    ["/relative/path", false],
    ["file:///etc/passwd", false],
  ])("a link mark to %s is clickable: %s", (href, clickable) => {
    const { container } = render(<AdfDocument doc={doc(paragraph(text("open", [{ type: "link", attrs: { href } }])))} />);
    const anchor = container.querySelector("a");
    if (clickable) {
      expect(anchor).toHaveAttribute("href", href);
      expect(anchor).toHaveAttribute("target", "_blank");
      expect(anchor).toHaveAttribute("rel", "noopener noreferrer");
    } else {
      expect(anchor).toBeNull();
      expect(screen.getByText("open")).toBeInTheDocument();
    }
  });

  it("shows a card's address as the link text, unsafe cards as plain text, and nothing without an address", () => {
    const { container } = render(
      <AdfDocument
        doc={doc(
          paragraph({ type: "inlineCard", attrs: { url: "https://jira.example.com/browse/AB-1" } }),
          { type: "blockCard", attrs: { url: "javascript:alert(1)" } },
          { type: "blockCard", attrs: {} },
        )}
      />,
    );
    const anchors = container.querySelectorAll("a");
    expect(anchors).toHaveLength(1);
    expect(anchors[0]).toHaveTextContent("https://jira.example.com/browse/AB-1");
    expect(screen.getByText("javascript:alert(1)").closest("a")).toBeNull();
  });
});

describe("AdfDocument nodes", () => {
  it("wraps marks in their order, the first innermost", () => {
    const { container } = render(
      <AdfDocument doc={doc(paragraph(text("x", [{ type: "strong" }, { type: "em" }, { type: "subsup", attrs: { type: "sup" } }])))} />,
    );
    expect(container.querySelector("p")!.innerHTML).toBe('<sup><em><strong class="font-semibold">x</strong></em></sup>');
  });

  it("renders lists, task items, breaks, mentions, emoji, media and unknown nodes", () => {
    const { container } = render(
      <AdfDocument
        doc={doc(
          { type: "orderedList", attrs: { order: 3 }, content: [{ type: "listItem", content: [paragraph(text("third"))] }] },
          { type: "orderedList", content: [{ type: "listItem", content: [paragraph(text("first"))] }] },
          {
            type: "taskList",
            content: [
              { type: "taskItem", attrs: { state: "DONE" }, content: [text("shipped")] },
              { type: "taskItem", attrs: { state: "TODO" }, content: [text("pending")] },
            ],
          },
          paragraph(text("a"), { type: "hardBreak" }, text("b")),
          paragraph({ type: "mention", attrs: { text: "@Ana" } }, { type: "mention", attrs: {} }),
          paragraph({ type: "emoji", attrs: { shortName: ":smile:", text: "😄" } }, { type: "emoji", attrs: { shortName: ":x:" } }),
          { type: "mediaSingle", content: [{ type: "media", attrs: { id: "1" } }] },
          { type: "somethingNew", content: [paragraph(text("kept"))] },
        )}
      />,
    );
    const lists = container.querySelectorAll("ol");
    expect(lists[0]).toHaveAttribute("start", "3");
    expect(lists[1]).toHaveAttribute("start", "1");
    // The item's first paragraph runs inline.
    expect(lists[0].querySelector("li > p")).toBeNull();
    expect(screen.getByText("shipped").parentElement).toHaveTextContent("☑shipped");
    expect(screen.getByText("pending").parentElement).toHaveTextContent("☐pending");
    expect(container.querySelector("br")).not.toBeNull();
    expect(screen.getByText("@Ana")).toBeInTheDocument();
    expect(screen.getByText("@?")).toBeInTheDocument();
    expect(container).toHaveTextContent("😄:x:");
    expect(screen.getByText("[attachment]")).toBeInTheDocument();
    expect(screen.getByText("kept")).toBeInTheDocument();
  });

  it("renders a table with shaded header cells", () => {
    const cell = (type: string, value: string) => ({ type, content: [paragraph(text(value))] });
    const { container } = render(
      <AdfDocument
        doc={doc({
          type: "table",
          content: [
            { type: "tableRow", content: [cell("tableHeader", "Name"), cell("tableHeader", "Role")] },
            { type: "tableRow", content: [cell("tableCell", "Ana"), cell("tableCell", "Dev")] },
          ],
        })}
      />,
    );
    expect([...container.querySelectorAll("th")].map((th) => th.textContent)).toEqual(["Name", "Role"]);
    expect([...container.querySelectorAll("td")].map((td) => td.textContent)).toEqual(["Ana", "Dev"]);
  });

  it("shows outside markup as text, never as HTML", () => {
    const { container } = render(
      <AdfDocument doc={doc(paragraph(text('<img src=x onerror="alert(1)">')), { type: "codeBlock", content: [text("<b>x</b>")] })} />,
    );
    expect(container.querySelector("img, b")).toBeNull();
    expect(container).toHaveTextContent('<img src=x onerror="alert(1)">');
  });

  it.each([
    ["nothing", undefined],
    ["null", null],
    ["a string", "<p>x</p>"],
    ["an array", [paragraph(text("x"))]],
  ])("renders nothing for %s", (_name, value) => {
    const { container } = render(<AdfDocument doc={value} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("skips malformed nodes instead of failing", () => {
    const { container } = render(
      <AdfDocument doc={{ type: "doc", content: [null, 3, "x", { type: "paragraph", content: "nope" }, paragraph({ type: "text", text: 5 })] }} />,
    );
    expect(container.querySelectorAll("p")).toHaveLength(2);
  });
});
