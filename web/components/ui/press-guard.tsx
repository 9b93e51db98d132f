"use client";

import * as React from "react";

// One press, one request. React state is drawn too late for the second press of a
// double click (both presses can land before the next paint), so the guard is a ref
// taken synchronously at the first press. It is given back once the press's work has
// settled, and never sooner than a double click's interval after the press, so that a
// fast answer does not let the second press of the same double click send again.
// Unless the user did something else meanwhile: a field edited (typed, pasted, cut, dropped,
// deleted) or a question answered makes the next press a new intent (a corrected code sent
// again, a delete asked again after a "no"), never the rest of a double click.

/** How long after a press another press still belongs to the same double click, in milliseconds. */
export const DOUBLE_PRESS_MS = 500;

export interface PressGuard {
  /**
   * Runs `action` unless the guard is taken; answers whether it ran. A promise that the
   * action returns keeps the guard taken (and `pending` true) until it settles; its
   * failure is the action's own to report and is not thrown again here.
   */
  run: (action: () => unknown) => boolean;
  /** Whether a press is being handled, read at the moment of asking. */
  isTaken: () => boolean;
  /** Drawn from the guard: true while the work of the press that took it has not settled. */
  pending: boolean;
}

// Every guarded press gets the next number; a new intent covers the presses up to a number.
let lastPress = 0;
let intentAfter = 0;
const holding = new Set<() => void>();

function newIntent(upTo: number) {
  if (upTo <= intentAfter) return;
  intentAfter = upTo;
  for (const check of Array.from(holding)) check();
}

/**
 * For a question put to the user within a press (a confirmation): the answer is the user's own
 * decision, so once it is given, a press held as the rest of the double click that asked goes
 * through. Call when asking; call what it returns once the question is answered (either way).
 */
export function questionAsked(): () => void {
  const upTo = lastPress;
  return () => newIntent(upTo);
}

/** The browser's own confirmation, asked within a press: its answer is a new intent (see `questionAsked`). */
export function confirmFirst(message: string): boolean {
  const answered = questionAsked();
  try {
    return window.confirm(message);
  } finally {
    answered();
  }
}

function isThenable(value: unknown): value is PromiseLike<unknown> {
  return typeof value === "object" && value !== null && typeof (value as PromiseLike<unknown>).then === "function";
}

export function usePressGuard(): PressGuard {
  const taken = React.useRef(false);
  const hold = React.useRef<(() => void) | null>(null);
  const mounted = React.useRef(true);
  const [pending, setPending] = React.useState(false);

  React.useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      hold.current?.();
    };
  }, []);

  const run = React.useCallback((action: () => unknown) => {
    if (taken.current) return false;
    taken.current = true;
    const pressedAt = Date.now();
    const press = ++lastPress;
    const release = () => {
      const rest = pressedAt + DOUBLE_PRESS_MS - Date.now();
      if (rest <= 0 || intentAfter >= press) {
        taken.current = false;
        return;
      }
      const check = () => intentAfter >= press && free();
      const free = () => {
        clearTimeout(timer);
        holding.delete(check);
        hold.current = null;
        taken.current = false;
      };
      holding.add(check);
      const timer = setTimeout(free, rest);
      hold.current = free;
    };

    let result: unknown;
    try {
      result = action();
    } catch (error) {
      release();
      throw error;
    }
    if (!isThenable(result)) {
      release();
      return true;
    }
    setPending(true);
    const settle = () => {
      if (mounted.current) setPending(false);
      release();
    };
    result.then(settle, settle);
    return true;
  }, []);

  const isTaken = React.useCallback(() => taken.current, []);
  return React.useMemo(() => ({ run, isTaken, pending }), [run, isTaken, pending]);
}

// The presses of the page, tracked at the window before anything else sees them, so that the
// second press of a double click can be told apart from a new press: it comes within the
// interval and at the same place (a fast user who moves on to another control is not held).

interface Press {
  time: number;
  x: number;
  y: number;
}

/** How far apart, in pixels, two presses of one double click may land. */
export const DOUBLE_PRESS_DISTANCE = 8;

let previousPress: Press | null = null;
let currentPress: Press | null = null;
let swallowCurrent = false;
let held: (Press & { until: number }) | null = null;

const near = (a: Press, b: Press) => Math.hypot(a.x - b.x, a.y - b.y) <= DOUBLE_PRESS_DISTANCE;
const secondOfDouble = (first: Press | null, press: Press | null): first is Press =>
  first !== null && press !== null && press.time - first.time < DOUBLE_PRESS_MS && near(first, press);

function stop(event: Event) {
  event.preventDefault();
  event.stopImmediatePropagation();
}

function trackPresses(target: Window) {
  target.addEventListener("pointerdown", (event) => {
    previousPress = currentPress;
    currentPress = { time: Date.now(), x: event.clientX, y: event.clientY };
    swallowCurrent = held !== null && currentPress.time < held.until && near(held, currentPress);
    if (swallowCurrent) stop(event);
  }, { capture: true });
  // The rest of a press that was swallowed at its start goes with it.
  for (const type of ["mousedown", "pointerup", "mouseup", "click", "dblclick"] as const) {
    target.addEventListener(type, (event) => swallowCurrent && stop(event), { capture: true });
  }
  target.addEventListener("keydown", (event) => {
    swallowCurrent = false;
    if (isEditKey(event)) newIntent(lastPress);
  }, { capture: true });
  // An edit of a text field, also one the field handles itself without an input event (a code
  // pasted into its boxes, a digit taken out with Backspace). A box that is ticked is a press.
  for (const type of ["input", "paste", "cut", "drop"] as const) {
    target.addEventListener(type, (event) => isTextField(event.target) && newIntent(lastPress), { capture: true });
  }
}

/**
 * A key that edits the field it lands in. Enter presses a form's button and a key outside a field
 * may be a shortcut pressed twice, so neither is among them.
 */
function isEditKey(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || event.key === "Enter") return false;
  if (!isTextField(event.target)) return false;
  return event.key === "Backspace" || event.key === "Delete" || event.key.length === 1;
}

const NOT_TEXT = new Set(["button", "checkbox", "color", "file", "image", "radio", "range", "reset", "submit"]);

function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return !NOT_TEXT.has(target.type);
  return target instanceof HTMLTextAreaElement || (target instanceof HTMLElement && target.isContentEditable);
}

if (typeof window !== "undefined") trackPresses(window);

/**
 * For a press that takes away the layer it landed on (an overlay that closes at once): the rest
 * of the same double click lands on whatever was beneath, and does nothing. A press from the
 * keyboard holds nothing.
 */
export function holdPresses(): void {
  if (!currentPress || Date.now() - currentPress.time >= DOUBLE_PRESS_MS) return;
  held = { ...currentPress, until: currentPress.time + DOUBLE_PRESS_MS };
}

type ShieldEvent = React.SyntheticEvent<HTMLDivElement>;

/**
 * Content that appeared in place of what the user pressed (the next step of a flow): the second
 * press of the double click that brought it, landing on it, does nothing. Remount it (a `key`)
 * for each new content.
 */
export function PressShield({ className, children, ...props }: React.HTMLAttributes<HTMLDivElement>) {
  const [appearedAt] = React.useState(() => Date.now());
  const onPointerDownCapture = (event: ShieldEvent) => {
    if (!secondOfDouble(previousPress, currentPress) || previousPress.time > appearedAt) return;
    swallowCurrent = true;
    event.preventDefault();
    event.stopPropagation();
  };
  // A press that began on what was there before (the page drew this content between its down and
  // its up) does not end on it either. Only presses of a pointer: a key press has no place.
  const onPressEndCapture = (event: React.MouseEvent<HTMLDivElement>) => {
    if (event.detail === 0 && event.type === "click") return;
    if (!currentPress || currentPress.time > appearedAt || Date.now() - currentPress.time >= DOUBLE_PRESS_MS) return;
    event.preventDefault();
    event.stopPropagation();
  };
  return (
    <div
      {...props}
      className={className}
      onPointerDownCapture={onPointerDownCapture}
      onPointerUpCapture={onPressEndCapture}
      onMouseUpCapture={onPressEndCapture}
      onClickCapture={onPressEndCapture}
    >
      {children}
    </div>
  );
}
