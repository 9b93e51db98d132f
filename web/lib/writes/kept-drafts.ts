// Texts the user typed and had not saved when the web session ended underneath the page.
// They are kept in session storage for that user only, and offered back when the same user
// is signed in again and opens the same place (the task, the quick add, the notes).

/** A place that holds typed text: `read` answers null while nothing there is unsaved. */
export interface DraftSource {
  id: string;
  label: string;
  read(): unknown;
}

export interface KeptDraft {
  label: string;
  value: unknown;
}

const sources = new Set<DraftSource>();
const PREFIX = "quorvel.kept-drafts.";

export function registerDraftSource(source: DraftSource): () => void {
  sources.add(source);
  return () => sources.delete(source);
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.sessionStorage;
  } catch {
    return null;
  }
}

/** The user's kept drafts; anything stored that is not of that shape counts as absent. */
export function readKeptDrafts(userId: string): Record<string, KeptDraft> {
  let text: string | null = null;
  try {
    text = storage()?.getItem(PREFIX + userId) ?? null;
  } catch {
    return {};
  }
  if (!text) return {};
  try {
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== "object" || Array.isArray(value)) return {};
    const out: Record<string, KeptDraft> = {};
    for (const [id, entry] of Object.entries(value as Record<string, unknown>)) {
      if (!entry || typeof entry !== "object") continue;
      const { label, value: kept } = entry as Record<string, unknown>;
      if (typeof label === "string" && kept !== undefined && kept !== null) out[id] = { label, value: kept };
    }
    return out;
  } catch {
    return {};
  }
}

function writeKeptDrafts(userId: string, drafts: Record<string, KeptDraft>) {
  try {
    const store = storage();
    if (!store) return;
    if (Object.keys(drafts).length === 0) store.removeItem(PREFIX + userId);
    else store.setItem(PREFIX + userId, JSON.stringify(drafts));
  } catch {
    // A full or refused storage loses the drafts, never the page.
  }
}

/** Keeps every unsaved text of the page for the user; answers how many places had one. */
export function keepDraftsFor(userId: string): number {
  if (!userId) return 0;
  const drafts = readKeptDrafts(userId);
  let kept = 0;
  for (const source of sources) {
    let value: unknown = null;
    try {
      value = source.read();
    } catch {
      value = null;
    }
    if (value === null || value === undefined) continue;
    drafts[source.id] = { label: source.label, value };
    kept += 1;
  }
  writeKeptDrafts(userId, drafts);
  return kept;
}

/** Takes the user's kept draft of a place out of the storage. */
export function takeKeptDraft(userId: string, id: string): KeptDraft | null {
  const drafts = readKeptDrafts(userId);
  const draft = drafts[id] ?? null;
  if (draft) {
    delete drafts[id];
    writeKeptDrafts(userId, drafts);
  }
  return draft;
}
