import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";

import { Button } from "./button";
import { confirmFirst, DOUBLE_PRESS_MS, holdPresses, PressShield, questionAsked, usePressGuard } from "./press-guard";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("usePressGuard", () => {
  it("takes the guard at the first press, before anything is drawn", () => {
    const { result } = renderHook(() => usePressGuard());
    const action = vi.fn();
    // Both presses of a double click, in one task: no render between them.
    const ran = [result.current.run(action), result.current.run(action)];
    expect(ran).toEqual([true, false]);
    expect(action).toHaveBeenCalledTimes(1);
  });

  it.each([
    { outcome: "answers", settle: (d: ReturnType<typeof deferred>) => d.resolve() },
    { outcome: "fails", settle: (d: ReturnType<typeof deferred>) => d.reject(new Error("500")) },
  ])("holds while the request runs and gives the guard back once it $outcome", async ({ settle }) => {
    const { result } = renderHook(() => usePressGuard());
    const request = deferred();
    act(() => void result.current.run(() => request.promise));
    expect(result.current.pending).toBe(true);

    await act(async () => vi.advanceTimersByTime(5_000));
    expect(result.current.run(vi.fn())).toBe(false);
    expect(result.current.pending).toBe(true);

    await act(async () => settle(request));
    expect(result.current.pending).toBe(false);
    expect(result.current.isTaken()).toBe(false);
    const again = vi.fn();
    expect(result.current.run(again)).toBe(true);
    expect(again).toHaveBeenCalledOnce();
  });

  it("keeps the guard for a double click's interval when the work ends at once", async () => {
    const { result } = renderHook(() => usePressGuard());
    const action = vi.fn(() => Promise.resolve());
    act(() => void result.current.run(action));
    await act(async () => {});
    expect(result.current.pending).toBe(false);

    // The second press of the same double click, after a fast answer.
    vi.advanceTimersByTime(30);
    expect(result.current.run(action)).toBe(false);
    vi.advanceTimersByTime(DOUBLE_PRESS_MS - 30);
    await act(async () => expect(result.current.run(action)).toBe(true));
    expect(action).toHaveBeenCalledTimes(2);
  });

  it("gives the guard back after an action that throws, and lets the error through", () => {
    const { result } = renderHook(() => usePressGuard());
    expect(() => result.current.run(() => { throw new Error("boom"); })).toThrow("boom");
    vi.advanceTimersByTime(DOUBLE_PRESS_MS);
    expect(result.current.run(vi.fn())).toBe(true);
  });
});

describe("a new intent between two presses", () => {
  /** A field of the page, or a box to tick, for the events of a user's edit. */
  function field(type = "text") {
    const input = document.createElement("input");
    input.type = type;
    document.body.append(input);
    return input;
  }
  const fire = (target: EventTarget, event: Event) => void target.dispatchEvent(event);
  const key = (name: string) => new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true });

  /** A fast answer that failed, then `between`, then the same press again 200 ms after the first. */
  async function pressAgain(between: () => void) {
    const { result } = renderHook(() => usePressGuard());
    const action = vi.fn(() => Promise.reject(new Error("Code invalide")));
    act(() => void result.current.run(action));
    await act(async () => {});
    vi.advanceTimersByTime(100);
    between();
    vi.advanceTimersByTime(100);
    await act(async () => void result.current.run(action));
    return action.mock.calls.length;
  }

  it.each([
    { name: "a code pasted into boxes that take the paste themselves", between: () => fire(field(), new Event("paste", { bubbles: true })) },
    { name: "a digit taken out with Backspace", between: () => fire(field(), key("Backspace")) },
    { name: "a letter typed", between: () => fire(field(), key("x")) },
    { name: "an input event of a text field", between: () => fire(field(), new Event("input", { bubbles: true })) },
    { name: "a browser confirmation answered", between: () => {
      vi.spyOn(window, "confirm").mockReturnValue(false);
      confirmFirst("Delete?");
    } },
  ])("$name lets the next press through", async ({ between }) => {
    expect(await pressAgain(between)).toBe(2);
  });

  it.each([
    { name: "nothing", between: () => {} },
    { name: "a second Enter in a field", between: () => fire(field(), key("Enter")) },
    { name: "a key outside a field (a shortcut pressed twice)", between: () => fire(document.body, key("x")) },
    { name: "a box ticked", between: () => fire(field("checkbox"), new Event("input", { bubbles: true })) },
  ])("$name keeps the rest of the double click out", async ({ between }) => {
    expect(await pressAgain(between)).toBe(1);
  });

  it("a question answered frees the press that asked it, not the answer's own press", async () => {
    const asking = renderHook(() => usePressGuard()).result;
    const answering = renderHook(() => usePressGuard()).result;
    let answered!: () => void;
    act(() => void asking.current.run(() => { answered = questionAsked(); }));
    // "No", pressed on the question's own button: its guard is taken after the question was asked.
    act(() => void answering.current.run(() => answered()));
    vi.advanceTimersByTime(100);
    expect(asking.current.isTaken()).toBe(false);
    expect(answering.current.isTaken()).toBe(true);
  });

  it("a confirmation that the user accepts sends once; a press while it runs asks nothing", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const { result } = renderHook(() => usePressGuard());
    const request = deferred();
    const send = vi.fn(() => request.promise);
    const remove = () => result.current.run(() => (confirmFirst("Delete?") ? send() : undefined));
    act(() => void remove());
    act(() => void remove());
    expect(confirm).toHaveBeenCalledOnce();
    expect(send).toHaveBeenCalledOnce();
    await act(async () => request.resolve());
  });
});

describe("Button's async form", () => {
  it("sends once for a double click, shows its pending look until the press settles", async () => {
    const request = deferred();
    const onPress = vi.fn(() => request.promise);
    render(<Button onPress={onPress} pendingChildren="Saving...">Save</Button>);
    const button = screen.getByRole("button");
    fireEvent.click(button);
    fireEvent.click(button);
    expect(onPress).toHaveBeenCalledTimes(1);
    expect(button).toBeDisabled();
    expect(button).toHaveTextContent("Saving...");
    expect(button).toHaveAttribute("aria-busy", "true");

    await act(async () => request.resolve());
    expect(button).toBeEnabled();
    expect(button).toHaveTextContent("Save");
  });

  it("shares a guard with another way of doing the same thing", () => {
    const sent = vi.fn(() => new Promise(() => {}));
    function Form() {
      const guard = usePressGuard();
      return (
        <>
          <input aria-label="title" onKeyDown={(e) => e.key === "Enter" && guard.run(sent)} />
          <Button guard={guard} onPress={sent}>Save</Button>
        </>
      );
    }
    render(<Form />);
    fireEvent.keyDown(screen.getByLabelText("title"), { key: "Enter" });
    fireEvent.keyDown(screen.getByLabelText("title"), { key: "Enter" });
    fireEvent.click(screen.getByRole("button"));
    expect(sent).toHaveBeenCalledTimes(1);
  });

  it("keeps a plain onClick as it was", () => {
    const onClick = vi.fn();
    render(<Button onClick={onClick}>Plain</Button>);
    fireEvent.click(screen.getByRole("button"));
    fireEvent.click(screen.getByRole("button"));
    expect(onClick).toHaveBeenCalledTimes(2);
  });
});

/** A real press at a place of the page: pointerdown, then the click it ends in. */
function pressAt(element: Element, x: number, y: number) {
  element.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
  element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
}

describe("PressShield", () => {
  function Flow({ onFirst, onSecond }: { onFirst: () => void; onSecond: () => void }) {
    const [step, setStep] = React.useState(1);
    return step === 1 ? (
      <button type="button" onClick={() => { onFirst(); setStep(2); }}>Next</button>
    ) : (
      <PressShield>
        <button type="button" onClick={onSecond}>First card</button>
      </PressShield>
    );
  }

  it.each([
    { name: "the second press of the double click, on the same spot, does nothing", wait: 30, x: 12, pressed: 0 },
    { name: "a press elsewhere is a new press", wait: 30, x: 60, pressed: 1 },
    { name: "a press after the interval is a new press", wait: DOUBLE_PRESS_MS, x: 12, pressed: 1 },
  ])("$name", ({ wait, x, pressed }) => {
    const first = vi.fn();
    const second = vi.fn();
    render(<Flow onFirst={first} onSecond={second} />);
    act(() => pressAt(screen.getByRole("button", { name: "Next" }), 10, 10));
    expect(first).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(wait);
    act(() => pressAt(screen.getByRole("button", { name: "First card" }), x, 10));
    expect(second).toHaveBeenCalledTimes(pressed);
  });

  it("a press that began on the step before does not end on this one", () => {
    const first = vi.fn();
    const second = vi.fn();
    render(<Flow onFirst={first} onSecond={second} />);
    const next = screen.getByRole("button", { name: "Next" });
    act(() => pressAt(next, 10, 10));
    // The next press goes down on the old step; the new one is drawn before it comes up.
    vi.advanceTimersByTime(30);
    next.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, clientX: 10, clientY: 10 }));
    fireEvent.click(screen.getByRole("button", { name: "First card" }), { detail: 1 });
    expect(second).not.toHaveBeenCalled();
  });

  it("lets a press from the keyboard through", () => {
    const first = vi.fn();
    const second = vi.fn();
    render(<Flow onFirst={first} onSecond={second} />);
    act(() => pressAt(screen.getByRole("button", { name: "Next" }), 10, 10));
    fireEvent.click(screen.getByRole("button", { name: "First card" }));
    expect(second).toHaveBeenCalledOnce();
  });
});

describe("holdPresses", () => {
  it("makes the rest of the double click land on nothing beneath a layer that went away", () => {
    const beneath = vi.fn();
    function Overlay() {
      const [open, setOpen] = React.useState(true);
      return open ? (
        <button type="button" onClick={() => { holdPresses(); setOpen(false); }}>Complete</button>
      ) : (
        <button type="button" onClick={beneath}>Card beneath</button>
      );
    }
    render(<Overlay />);
    act(() => pressAt(screen.getByRole("button", { name: "Complete" }), 40, 40));
    vi.advanceTimersByTime(30);
    act(() => pressAt(screen.getByRole("button", { name: "Card beneath" }), 41, 40));
    expect(beneath).not.toHaveBeenCalled();
    vi.advanceTimersByTime(DOUBLE_PRESS_MS);
    act(() => pressAt(screen.getByRole("button", { name: "Card beneath" }), 41, 40));
    expect(beneath).toHaveBeenCalledOnce();
  });
});
