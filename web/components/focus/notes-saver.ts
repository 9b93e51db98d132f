// The session notes' saving: a text counts as saved only once the service took it, one
// save per task runs at a time (so an older text never lands after a newer one), and a
// failed save keeps the text and tries again later, each wait twice the last.
import { isBlankNotes } from "./focus-texts";

export const NOTES_DELAY_MS = 1_500;
export const NOTES_RETRY_FIRST_MS = 5_000;
export const NOTES_RETRY_MAX_MS = 60_000;

export interface NotesPorts {
  save(taskId: string, description: string | null): Promise<unknown>;
  failed(error: unknown): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

interface Entry {
  saved: string;
  current: string;
  inFlight: boolean;
  timer: unknown;
  retryMs: number;
}

const same = (a: string, b: string) => a === b || (isBlankNotes(a) && isBlankNotes(b));

export class NotesSaver {
  private readonly entries = new Map<string, Entry>();

  constructor(private readonly ports: NotesPorts) {}

  /**
   * The text to show when the notes of a task open: what the user typed and the service
   * has not taken yet, or else the task's description (which then counts as saved).
   */
  open(taskId: string, description: string | null | undefined): string {
    const entry = this.entries.get(taskId);
    if (entry && !same(entry.current, entry.saved)) return entry.current;
    const text = description ?? "";
    this.entries.set(taskId, { saved: text, current: text, inFlight: entry?.inFlight ?? false, timer: null, retryMs: NOTES_RETRY_FIRST_MS });
    return text;
  }

  change(taskId: string, text: string): void {
    const entry = this.entries.get(taskId);
    if (!entry) return;
    entry.current = text;
    this.schedule(taskId, entry, NOTES_DELAY_MS);
  }

  /** Saves at once what is not saved yet (the overlay is closing). */
  flush(taskId: string | null): void {
    if (!taskId) return;
    const entry = this.entries.get(taskId);
    if (!entry) return;
    this.cancel(entry);
    this.run(taskId, entry);
  }

  isSaved(taskId: string): boolean {
    const entry = this.entries.get(taskId);
    return !entry || same(entry.current, entry.saved);
  }

  /** Whether any task's notes hold text the service has not taken yet. */
  hasUnsaved(): boolean {
    for (const entry of this.entries.values()) if (!same(entry.current, entry.saved)) return true;
    return false;
  }

  private cancel(entry: Entry) {
    if (entry.timer !== null) this.ports.clearTimer(entry.timer);
    entry.timer = null;
  }

  private schedule(taskId: string, entry: Entry, ms: number) {
    this.cancel(entry);
    entry.timer = this.ports.setTimer(() => {
      entry.timer = null;
      this.run(taskId, entry);
    }, ms);
  }

  private run(taskId: string, entry: Entry) {
    if (entry.inFlight || same(entry.current, entry.saved)) return;
    const text = entry.current;
    entry.inFlight = true;
    this.ports.save(taskId, isBlankNotes(text) ? null : text).then(
      () => {
        entry.inFlight = false;
        entry.saved = text;
        entry.retryMs = NOTES_RETRY_FIRST_MS;
        // Typed while this save ran: the newer text goes now.
        if (!same(entry.current, entry.saved) && entry.timer === null) this.run(taskId, entry);
      },
      (error: unknown) => {
        entry.inFlight = false;
        this.ports.failed(error);
        const wait = entry.retryMs;
        entry.retryMs = Math.min(NOTES_RETRY_MAX_MS, wait * 2);
        this.schedule(taskId, entry, wait);
      },
    );
  }
}
