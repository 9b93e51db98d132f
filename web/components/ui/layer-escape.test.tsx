import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { flushSync } from "react-dom";
import { act, cleanup, render, screen } from "@testing-library/react";
import { ExpandableDialog } from "./expandable-dialog";
import { createLayerStack, useLayerEscape, useLayerPlace, type LayerStack } from "./layer-escape";

afterEach(cleanup);
beforeAll(() => {
  window.scrollTo = () => {};
});

// As a real key press is: cancelable.
const escapeKey = () => new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
const escapeEvent = () => ({ defaultPrevented: false, preventDefault() { this.defaultPrevented = true; } });

describe("createLayerStack", () => {
  it("knows the last pushed layer as the top, and the one beneath once it is removed", () => {
    const stack = createLayerStack();
    const [a, b] = [Symbol("a"), Symbol("b")];
    expect(stack.isTop(a)).toBe(false);
    stack.push(a);
    stack.push(b);
    stack.push(b);
    expect([stack.isTop(a), stack.isTop(b)]).toEqual([false, true]);
    stack.remove(b);
    expect(stack.isTop(a)).toBe(true);
    stack.remove(b);
    stack.remove(a);
    expect(stack.isTop(a)).toBe(false);
  });
});

describe("useLayerEscape", () => {
  function Layer({ name, stack, seen, handlers }: {
    name: string; stack: LayerStack; seen: string[]; handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void>;
  }) {
    handlers[name] = useLayerEscape((_event: ReturnType<typeof escapeEvent>) => seen.push(name), stack);
    return null;
  }

  it("passes an Escape to the topmost layer only and stops it at the others", () => {
    const stack = createLayerStack();
    const seen: string[] = [];
    const handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void> = {};
    const view = render(
      <>
        <Layer name="below" stack={stack} seen={seen} handlers={handlers} />
        <Layer name="top" stack={stack} seen={seen} handlers={handlers} />
      </>,
    );
    const lower = escapeEvent();
    handlers.below(lower);
    expect(lower.defaultPrevented).toBe(true);
    handlers.top(escapeEvent());
    expect(seen).toEqual(["top"]);

    // Once the top layer is gone the one beneath takes the key again.
    view.rerender(<Layer name="below" stack={stack} seen={seen} handlers={handlers} />);
    const again = escapeEvent();
    handlers.below(again);
    expect(again.defaultPrevented).toBe(false);
    expect(seen).toEqual(["top", "below"]);
  });
});

describe("useLayerPlace", () => {
  function Below({ stack, seen, handlers }: { stack: LayerStack; seen: string[]; handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void> }) {
    handlers.below = useLayerEscape(() => seen.push("below"), stack);
    return null;
  }
  function Asked({ pending, drawn, stack, seen, handlers }: {
    pending: boolean; drawn: boolean; stack: LayerStack; seen: string[]; handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void>;
  }) {
    useLayerPlace(pending, stack);
    return drawn ? <Top stack={stack} seen={seen} handlers={handlers} /> : null;
  }
  function Top({ stack, seen, handlers }: { stack: LayerStack; seen: string[]; handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void> }) {
    handlers.top = useLayerEscape(() => seen.push("top"), stack);
    return null;
  }

  it("keeps an Escape from the layer beneath while the asked layer has not drawn, then gives it to that layer", () => {
    const stack = createLayerStack();
    const seen: string[] = [];
    const handlers: Record<string, (e: ReturnType<typeof escapeEvent>) => void> = {};
    const tree = (pending: boolean, drawn: boolean) => (
      <>
        <Below stack={stack} seen={seen} handlers={handlers} />
        <Asked pending={pending} drawn={drawn} stack={stack} seen={seen} handlers={handlers} />
      </>
    );
    const view = render(tree(true, false));
    const early = escapeEvent();
    handlers.below(early);
    expect(early.defaultPrevented).toBe(true);
    expect(seen).toEqual([]);

    view.rerender(tree(true, true));
    handlers.below(escapeEvent());
    handlers.top(escapeEvent());
    expect(seen).toEqual(["top"]);

    // Closed: the place goes with the layer, and the layer beneath takes the key again.
    view.rerender(tree(false, false));
    handlers.below(escapeEvent());
    expect(seen).toEqual(["top", "below"]);
  });
});

describe("stacked dialogs", () => {
  function Stacked({ onBelowChange }: { onBelowChange: (open: boolean) => void }) {
    const [below, setBelow] = React.useState(true);
    const [top, setTop] = React.useState(false);
    return (
      <>
        <ExpandableDialog
          open={below}
          onOpenChange={(open) => { onBelowChange(open); setBelow(open); }}
          headerValue="Below"
          headerActions={
            // Opened from inside the lower dialog, as the task dialog opens an event.
            <>
              <button onClick={() => flushSync(() => setTop(true))}>open top</button>
              <ExpandableDialog open={top} onOpenChange={setTop} headerValue="Top" />
            </>
          }
        />
      </>
    );
  }

  it("an Escape pressed as the upper dialog appears closes that one, never the one beneath", async () => {
    const onBelowChange = vi.fn();
    render(<Stacked onBelowChange={onBelowChange} />);
    await act(async () => {
      // Opened and keyed in one go: the upper dialog's own listeners are not in place yet.
      screen.getByRole("button", { name: "open top" }).click();
      document.dispatchEvent(escapeKey());
    });
    expect(onBelowChange).not.toHaveBeenCalled();
    expect(screen.getByDisplayValue("Below")).toBeInTheDocument();

    // Settled, Escape closes the top dialog, then the one beneath.
    await act(async () => {
      document.activeElement?.dispatchEvent(escapeKey());
    });
    expect(screen.queryByDisplayValue("Top")).not.toBeInTheDocument();
    expect(onBelowChange).not.toHaveBeenCalled();
    await act(async () => {
      document.activeElement?.dispatchEvent(escapeKey());
    });
    expect(onBelowChange).toHaveBeenCalledWith(false);
  });
});
