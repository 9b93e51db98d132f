import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { EventOrigin } from "@/lib/bridge/events";

// The main window's half of the quick-add road, with the bridge played by the test: which
// "create-task" requests get an answer while another is being handled.

const bridge = vi.hoisted(() => ({
  onCreateTask: null as null | ((payload: unknown, origin: EventOrigin) => void),
  answers: [] as unknown[],
  // The shell confirms an emit only when the test says so.
  confirmEmits: [] as (() => void)[],
  create: vi.fn(),
}));

vi.mock("@/lib/bridge", () => ({ getWindowLabel: () => "main" }));
vi.mock("@/lib/bridge/events", () => ({
  BridgeEvents: { CREATE_TASK: "create-task", TASK_CREATED: "task-created" },
  listenEvent: async (_event: string, handler: (payload: unknown, origin: EventOrigin) => void) => {
    bridge.onCreateTask = handler;
    return () => {};
  },
  emit: (_event: string, payload: unknown) => {
    bridge.answers.push(payload);
    return new Promise<void>((resolve) => bridge.confirmEmits.push(resolve));
  },
}));
vi.mock("@/lib/queries/tasks", () => ({ useCreateTask: () => ({ mutateAsync: bridge.create }) }));
vi.mock("@/components/focus/focus-mode-context", () => ({ useFocusModeOptional: () => null }));

import { useCreateTaskHandler } from "./create-task-handler";

const FROM_PANEL: EventOrigin = { sender: "quick-add" } as EventOrigin;
const task = (title: string) => ({ title, duration: 30, tagId: null });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the main window's create-task handler", () => {
  beforeEach(async () => {
    for (const flag of ["__TAURI_TASK_HANDLER_ACTIVE__", "__TAURI_TASK_HANDLER_UNLISTEN__", "__TAURI_TASK_CREATION_IN_PROGRESS__"]) {
      delete (window as unknown as Record<string, unknown>)[flag];
    }
    bridge.answers = [];
    bridge.confirmEmits = [];
    bridge.create.mockReset();
    renderHook(() => useCreateTaskHandler({ enabled: true, signedIn: true }));
    await settle();
    expect(bridge.onCreateTask).not.toBeNull();
  });
  afterEach(() => bridge.confirmEmits.forEach((confirm) => confirm()));

  it("drops a second request while the first task is being created, and answers the first once", async () => {
    let finish: (value: unknown) => void = () => {};
    bridge.create.mockReturnValue(new Promise((resolve) => (finish = resolve)));
    bridge.onCreateTask!(task("Write the report"), FROM_PANEL);
    bridge.onCreateTask!(task("Write the report"), FROM_PANEL);
    await settle();
    expect(bridge.create).toHaveBeenCalledTimes(1);
    finish({ id: "t1" });
    await settle();
    expect(bridge.answers).toEqual([{ success: true }]);
  });

  it("answers the panel's next request while the shell has not yet confirmed the previous answer", async () => {
    bridge.create.mockResolvedValue({ id: "t1" });
    bridge.onCreateTask!(task("First"), FROM_PANEL);
    await settle();
    expect(bridge.answers).toEqual([{ success: true }]);
    // The panel heard the answer and sends its next one at once: a title of blanks, refused.
    bridge.onCreateTask!(task("  "), FROM_PANEL);
    await settle();
    expect(bridge.answers).toEqual([{ success: true }, { success: false, error: "Invalid task: the title is empty" }]);
  });
});
