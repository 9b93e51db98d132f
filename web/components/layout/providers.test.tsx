import { act, render, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { QuickAddTaskProvider, useQuickAddTask } from "./quick-add-provider";
import { useRightSidebar } from "./right-sidebar";
import { TimelineDateProvider, useTimelineDate, useTimelineDrag } from "./timeline-providers";
import { useTimezone } from "@/lib/dates/timezone";
import { TimezoneProvider } from "./timezone-provider";

const settings = vi.hoisted(() => ({ current: undefined as { timezone?: string } | undefined }));
vi.mock("@/lib/queries/user-settings", () => ({ useUserSettings: () => ({ data: settings.current }) }));

afterEach(() => {
  settings.current = undefined;
});

describe("useQuickAddTask", () => {
  const wrapper = ({ children }: { children: ReactNode }) => <QuickAddTaskProvider>{children}</QuickAddTaskProvider>;

  it("opens with a day and the focus form, then closes and forgets both", () => {
    const { result } = renderHook(() => useQuickAddTask(), { wrapper });
    expect(result.current).toMatchObject({ isOpen: false, prefilledDate: null, startFocus: false });
    const day = new Date(2025, 2, 14);
    act(() => result.current.openQuickAdd(day, { startFocus: true }));
    expect(result.current).toMatchObject({ isOpen: true, prefilledDate: day, startFocus: true });
    act(() => result.current.closeQuickAdd());
    expect(result.current).toMatchObject({ isOpen: false, prefilledDate: null, startFocus: false });
  });

  it("opens plainly without arguments, even after a focus opening", () => {
    const { result } = renderHook(() => useQuickAddTask(), { wrapper });
    act(() => result.current.openQuickAdd(new Date(), { startFocus: true }));
    act(() => result.current.openQuickAdd());
    expect(result.current).toMatchObject({ isOpen: true, prefilledDate: null, startFocus: false });
  });
});

describe("the frame's hooks outside their providers", () => {
  it.each([
    ["useQuickAddTask", useQuickAddTask, "useQuickAddTask must be used within a QuickAddTaskProvider"],
    ["useTimelineDate", useTimelineDate, "useTimelineDate must be used within a TimelineDateProvider"],
    ["useTimelineDrag", useTimelineDrag, "useTimelineDrag must be used within a TimelineDragProvider"],
    ["useRightSidebar", useRightSidebar, "useRightSidebar must be used within a RightSidebarProvider"],
  ] as const)("%s throws a text that names its provider", (_name, hook, text) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const Probe = () => {
      hook();
      return null;
    };
    expect(() => render(<Probe />)).toThrow(text);
    error.mockRestore();
  });

  it("useTimezone falls back to Europe/Paris", () => {
    expect(renderHook(() => useTimezone()).result.current).toBe("Europe/Paris");
  });
});

describe("useTimezone", () => {
  const wrapper = ({ children }: { children: ReactNode }) => <TimezoneProvider>{children}</TimezoneProvider>;

  it.each([
    ["settings not loaded", undefined, "Europe/Paris"],
    ["settings without a zone", {}, "Europe/Paris"],
    ["an empty zone", { timezone: "" }, "Europe/Paris"],
    ["the user's zone", { timezone: "America/New_York" }, "America/New_York"],
  ])("%s", (_name, loaded, expected) => {
    settings.current = loaded;
    expect(renderHook(() => useTimezone(), { wrapper }).result.current).toBe(expected);
  });
});

describe("useTimelineDate", () => {
  it("starts on the user's today (Paris until the settings say otherwise), whatever the machine's day", () => {
    const wrapper = ({ children }: { children: ReactNode }) => <TimelineDateProvider>{children}</TimelineDateProvider>;
    const { result } = renderHook(() => useTimelineDate(), { wrapper });
    const day = result.current.selectedDate;
    const paris = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris" }).format(new Date());
    expect([day.getFullYear(), day.getMonth() + 1, day.getDate()].map((n) => String(n).padStart(2, "0")).join("-")).toBe(paris);
  });
});
