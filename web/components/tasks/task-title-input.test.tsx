import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { TaskTitleInput } from "./task-title-input";

vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn() }) }));

// The automatic focus's retries; the list itself is exercised in Chromium (e2e/task-inputs.spec.ts).
describe("TaskTitleInput automatic focus", () => {
  const client = new QueryClient({ defaultOptions: { queries: { enabled: false, gcTime: Infinity } } });

  function Field({ autoFocus = true, focusTrigger = true }: { autoFocus?: boolean; focusTrigger?: boolean }) {
    return (
      <QueryClientProvider client={client}>
        <TaskTitleInput value="" onChange={() => {}} selectedTag={null} onSelectTag={() => {}} autoFocus={autoFocus} focusTrigger={focusTrigger} />
        <button>elsewhere</button>
      </QueryClientProvider>
    );
  }

  const field = () => screen.getByPlaceholderText("What do you need to do?");
  const elsewhere = () => act(() => screen.getByRole("button", { name: "elsewhere" }).focus());
  const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("takes the focus 50, 150 and 300 ms after both became true, and not in between", () => {
    render(<Field />);
    advance(49);
    expect(field()).not.toHaveFocus();
    for (const [wait, then] of [[1, 99], [1, 149], [1, 0]] as const) {
      advance(wait);
      expect(field()).toHaveFocus();
      elsewhere();
      advance(then);
      expect(field()).not.toHaveFocus();
    }
    advance(1000);
    expect(field()).not.toHaveFocus();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("cancels the attempts still pending when the trigger drops or the field goes away", () => {
    const { rerender, unmount } = render(<Field />);
    advance(60);
    elsewhere();
    rerender(<Field focusTrigger={false} />);
    advance(1000);
    expect(field()).not.toHaveFocus();

    rerender(<Field />);
    advance(10);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("stops at the user's first press: what they pressed keeps the focus", () => {
    render(<Field />);
    advance(60);
    expect(field()).toHaveFocus();
    // A press on another control (a date picker opened at once) takes the focus there.
    const other = screen.getByRole("button", { name: "elsewhere" });
    act(() => {
      other.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
      other.focus();
    });
    advance(1000);
    expect(other).toHaveFocus();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("does nothing with only one of the two set", () => {
    const { rerender } = render(<Field focusTrigger={false} />);
    advance(400);
    expect(field()).not.toHaveFocus();
    rerender(<Field autoFocus={false} />);
    advance(400);
    expect(field()).not.toHaveFocus();
  });
});
