// @vitest-environment node
import { describe, expect, it } from "vitest";
import { decodeHtmlReferences, htmlToText } from "./html";

describe("htmlToText", () => {
  it.each([
    ["<p>Fish &amp; chips</p>", "Fish & chips"],
    ["<p>a &lt;b&gt; tag</p>", "a <b> tag"],
    // One pass: what a reference stands for is not read again.
    ["&amp;lt;script&amp;gt;", "&lt;script&gt;"],
    ["<p>caf&eacute; &#233;t&#xE9;</p>", "café été"],
    ["<p>Quote &quot;this&quot; &#39;that&#39;</p>", "Quote \"this\" 'that'"],
    ["<p>two&nbsp;words</p>", "two words"],
    ["<p>&unknown; &#0; &#xD800; &#99999999;</p>", "&unknown; &#0; &#xD800; &#99999999;"],
    ["<ul><li><p>one</p></li><li><p>two</p></li></ul>", "onetwo"],
  ])("%j → %j", (html, text) => expect(htmlToText(html)).toBe(text));

  it("leaves text without references alone", () => expect(decodeHtmlReferences("R&D & more")).toBe("R&D & more"));
});
