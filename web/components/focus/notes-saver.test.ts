// @vitest-environment node
import { describe, expect, it } from "vitest";

import { NOTES_DELAY_MS, NotesSaver } from "./notes-saver";

function rig() {
  const timers: { run: () => void; ms: number; live: boolean }[] = [];
  const saves: { taskId: string; text: string | null; settle: (ok: boolean) => void }[] = [];
  const failures: unknown[] = [];
  const saver = new NotesSaver({
    save: (taskId, text) => new Promise((resolve, reject) => {
      saves.push({ taskId, text, settle: (ok) => (ok ? resolve(null) : reject(new Error("down"))) });
    }),
    failed: (error) => failures.push(error),
    setTimer: (run, ms) => { const timer = { run, ms, live: true }; timers.push(timer); return timer; },
    clearTimer: (handle) => { (handle as { live: boolean }).live = false; },
  });
  const fire = () => { const live = timers.filter((t) => t.live); for (const t of live) { t.live = false; t.run(); } return live.map((t) => t.ms); };
  return { saver, timers, saves, failures, fire };
}
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the session notes' saving", () => {
  it("saves the last text once after the delay, and blank as null", async () => {
    const r = rig();
    r.saver.open("a", "<p>old</p>");
    r.saver.change("a", "<p>n</p>");
    r.saver.change("a", "<p>new</p>");
    expect(r.fire()).toEqual([NOTES_DELAY_MS]);
    expect(r.saves.map((s) => s.text)).toEqual(["<p>new</p>"]);
    r.saves[0].settle(true);
    await settle();
    expect(r.saver.isSaved("a")).toBe(true);
    r.saver.change("a", "<p></p>");
    r.saver.flush("a");
    expect(r.saves[1].text).toBeNull();
  });

  it("one save at a time: text typed during a save goes after it, never before", async () => {
    const r = rig();
    r.saver.open("a", "");
    r.saver.change("a", "<p>one</p>");
    r.saver.flush("a");
    r.saver.change("a", "<p>two</p>");
    r.saver.flush("a");
    expect(r.saves).toHaveLength(1);
    r.saves[0].settle(true);
    await settle();
    expect(r.saves.map((s) => s.text)).toEqual(["<p>one</p>", "<p>two</p>"]);
  });

  it("a failed save keeps the text for the next opening and retries, waiting twice as long each time", async () => {
    const r = rig();
    r.saver.open("a", "<p>old</p>");
    r.saver.change("a", "<p>typed</p>");
    r.saver.flush("a");
    r.saves[0].settle(false);
    await settle();
    expect(r.failures).toHaveLength(1);
    expect(r.saver.isSaved("a")).toBe(false);
    // Reopened with the service's (old) description: the typed text is what shows.
    expect(r.saver.open("a", "<p>old</p>")).toBe("<p>typed</p>");
    expect(r.fire()).toEqual([5_000]);
    r.saves[1].settle(false);
    await settle();
    expect(r.fire()).toEqual([10_000]);
    r.saves[2].settle(true);
    await settle();
    expect(r.saver.isSaved("a")).toBe(true);
    expect(r.saver.open("a", "<p>typed</p>")).toBe("<p>typed</p>");
  });
});
