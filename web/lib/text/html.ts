/** Drops every tag (anything from "<" to the next ">"), turns "&nbsp;" into spaces and trims. */
export function stripHtml(html: string): string {
  return html.replace(/<[^>]*>/g, "").replace(/&nbsp;/g, " ").trim();
}

const HTML_ESCAPES: Record<string, string> = {
  "&": "&amp;",
  "<": "&lt;",
  ">": "&gt;",
  '"': "&quot;",
  "'": "&#39;",
};

/** Escapes text so that it can be placed inside HTML as text and never as markup. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (ch) => HTML_ESCAPES[ch]);
}

// The references a rich-text editor writes for text; others are left as they stand.
const NAMED_REFERENCES: Record<string, string> = {
  amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: " ",
  hellip: "…", mdash: "—", ndash: "–", laquo: "«", raquo: "»", rsquo: "’", lsquo: "‘", rdquo: "”", ldquo: "“",
  eacute: "é", egrave: "è", agrave: "à", ccedil: "ç", euro: "€", copy: "©",
};

function referencedText(reference: string, body: string): string {
  if (body.startsWith("#")) {
    const code = body[1] === "x" || body[1] === "X" ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    const valid = Number.isInteger(code) && code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code <= 0xdfff);
    return valid ? String.fromCodePoint(code) : reference;
  }
  return NAMED_REFERENCES[body] ?? reference;
}

/**
 * Character references turned into the text they stand for, in one pass: what a
 * reference decodes to is never read again, so "&amp;lt;" gives "&lt;", not "<".
 */
export function decodeHtmlReferences(text: string): string {
  return text.replace(/&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});/g, referencedText);
}

/** Rich-text HTML as one plain text: the tags dropped (`stripHtml`), then the references decoded. */
export function htmlToText(html: string): string {
  return decodeHtmlReferences(stripHtml(html));
}
