import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDebouncedValue } from "./use-debounced-value";

describe("useDebouncedValue", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("takes the value once it has stayed unchanged for the delay, each change restarting the wait", () => {
    const { result, rerender } = renderHook(({ value }) => useDebouncedValue(value, 350), { initialProps: { value: "" } });
    for (const typed of ["r", "re", "rea"]) {
      rerender({ value: typed });
      act(() => vi.advanceTimersByTime(200));
      expect(result.current).toBe("");
    }
    act(() => vi.advanceTimersByTime(149));
    expect(result.current).toBe("");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe("rea");
  });

  it("waits 300 ms by default", () => {
    const { result, rerender } = renderHook(({ value }) => useDebouncedValue(value), { initialProps: { value: 1 } });
    rerender({ value: 2 });
    act(() => vi.advanceTimersByTime(299));
    expect(result.current).toBe(1);
    act(() => vi.advanceTimersByTime(1));
    expect(result.current).toBe(2);
  });
});
