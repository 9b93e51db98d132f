// What the page has not had confirmed by the service yet: writes in flight (or waiting for
// the network), and texts a screen holds unsaved. While there is any, closing the page asks
// first.

let writesInFlight = 0;
const unsavedChecks = new Set<() => boolean>();
let listening = false;

function onBeforeUnload(event: BeforeUnloadEvent) {
  if (!hasUnconfirmed()) return;
  event.preventDefault();
  // Older engines ask only when a text is set.
  event.returnValue = "";
}

function listen() {
  if (listening || typeof window === "undefined") return;
  listening = true;
  window.addEventListener("beforeunload", onBeforeUnload);
}

export function hasUnconfirmed(): boolean {
  if (writesInFlight > 0) return true;
  for (const check of unsavedChecks) if (check()) return true;
  return false;
}

/** Counts one write until the returned function is called (once). */
export function holdWrite(): () => void {
  listen();
  writesInFlight += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    writesInFlight -= 1;
  };
}

/** A screen's own unsaved state (true while it holds text the service has not taken). */
export function registerUnsaved(check: () => boolean): () => void {
  listen();
  unsavedChecks.add(check);
  return () => unsavedChecks.delete(check);
}
