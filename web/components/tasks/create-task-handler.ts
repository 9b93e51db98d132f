"use client";

import { useEffect, useRef } from "react";

import { useFocusModeOptional, type FocusModeValue } from "@/components/focus/focus-mode-context";
import { useTimezone } from "@/lib/dates/timezone";
import { getWindowLabel, type UnlistenFn } from "@/lib/bridge";
import { BridgeEvents, emit, listenEvent, type EventOrigin } from "@/lib/bridge/events";
import { useCreateTask } from "@/lib/queries/tasks";
import type { Task, TaskCreate } from "@/lib/types";

import { failureText, forService, MAIN_WINDOW_SIGNED_OUT, readCreateTaskPayload, type TaskCreatedPayload } from "./quick-add-task";

// The main window creates the tasks typed in the quick-add panel. The listener is installed
// once per page and outlives the dashboard frame that installed it (the flags live on the
// page's window object, which a remount of the frame does not reset); it creates through
// whichever frame is mounted and signed in at the time of the event.

interface TaskHandlerFlags {
  __TAURI_TASK_HANDLER_ACTIVE__?: boolean;
  __TAURI_TASK_HANDLER_UNLISTEN__?: UnlistenFn;
  __TAURI_TASK_CREATION_IN_PROGRESS__?: boolean;
}

/** What a mounted, signed-in dashboard frame offers the listener. */
interface MountedFrame {
  create: (task: TaskCreate) => Promise<Task>;
  focusMode: () => FocusModeValue | null;
}

let mountedFrame: MountedFrame | null = null;

const flags = () => window as unknown as TaskHandlerFlags;

function answer(payload: TaskCreatedPayload): Promise<void> {
  return emit(BridgeEvents.TASK_CREATED, payload);
}

async function onCreateTask(payload: unknown, { sender }: EventOrigin): Promise<void> {
  // Only the panel asks; every other sender is ignored without an answer, since "task-created"
  // reaches every window and would release a panel that is waiting for its own.
  if (sender !== "quick-add") return;
  console.log("[tauri-task-handler] Received create-task event:", payload);
  const page = flags();
  if (page.__TAURI_TASK_CREATION_IN_PROGRESS__) {
    console.log("[tauri-task-handler] Task creation already in progress, ignoring duplicate");
    return;
  }
  page.__TAURI_TASK_CREATION_IN_PROGRESS__ = true;
  let sent: Promise<void> | undefined;
  try {
    const request = readCreateTaskPayload(payload);
    if ("error" in request) {
      console.error("[tauri-task-handler] Failed to create task:", request.error);
      sent = answer({ success: false, error: request.error });
      return;
    }
    const frame = mountedFrame;
    if (!frame) {
      console.error("[tauri-task-handler] Failed to create task:", MAIN_WINDOW_SIGNED_OUT);
      sent = answer({ success: false, error: MAIN_WINDOW_SIGNED_OUT });
      return;
    }
    let created: Task;
    try {
      created = await frame.create(request.task);
    } catch (error) {
      console.error("[tauri-task-handler] Failed to create task:", error);
      sent = answer({ success: false, error: failureText(error) });
      return;
    }
    sent = answer({ success: true });
    if (request.startFocus && created?.id) frame.focusMode()?.enterFocus(created.id, { startTimer: true });
  } finally {
    // Free again once the answer is on its way, not once the shell has confirmed it: the panel may
    // send its next task the moment it hears the answer, which a busy main window would then drop.
    page.__TAURI_TASK_CREATION_IN_PROGRESS__ = false;
    await sent;
  }
}

function installListener(): void {
  const page = flags();
  if (page.__TAURI_TASK_HANDLER_ACTIVE__) {
    console.log("[tauri-task-handler] Listener already active, skipping");
    return;
  }
  if (getWindowLabel() !== "main") return;
  if (typeof page.__TAURI_TASK_HANDLER_UNLISTEN__ === "function") {
    console.log("[tauri-task-handler] Cleaning up existing listener");
    page.__TAURI_TASK_HANDLER_UNLISTEN__();
  }
  page.__TAURI_TASK_HANDLER_ACTIVE__ = true;
  console.log("[tauri-task-handler] Setting up listener");
  void listenEvent<unknown>(BridgeEvents.CREATE_TASK, (payload, origin) => {
    void onCreateTask(payload, origin).catch((error) => console.error("[tauri-task-handler] Failed to create task:", error));
  }).then((unlisten) => {
    page.__TAURI_TASK_HANDLER_UNLISTEN__ = unlisten;
  });
}

/**
 * The dashboard frame's part of the quick-add panel's road: installs the page's one
 * "create-task" listener (desktop build, main window) and, while this frame is signed in,
 * lends it this frame's task creation and focus mode.
 */
export function useCreateTaskHandler({ enabled, signedIn }: { enabled: boolean; signedIn: boolean }) {
  const create = useCreateTask();
  const focusMode = useFocusModeOptional();
  const zone = useTimezone();
  const createRef = useRef(create);
  const focusRef = useRef(focusMode);
  const zoneRef = useRef(zone);
  createRef.current = create;
  focusRef.current = focusMode;
  zoneRef.current = zone;

  useEffect(() => {
    if (enabled) installListener();
  }, [enabled]);

  useEffect(() => {
    if (!enabled || !signedIn) return;
    const frame: MountedFrame = {
      // The panel names a day; it is posted as that day's start in the user's zone.
      create: (task) => createRef.current.mutateAsync(forService(task, zoneRef.current)),
      focusMode: () => focusRef.current,
    };
    mountedFrame = frame;
    return () => {
      if (mountedFrame === frame) mountedFrame = null;
    };
  }, [enabled, signedIn]);
}
