// Benchmark-only bundle: the real kanban page over the signed-in user's task list, and
// beside it the same cards drawn as plain lists with no board logic (no grouping, no drop
// targets, no drag sources, no range), so each figure of the board has its baseline.
// `window.benchKanban` mounts either one and times it. Never part of the export.
import { useState, type ReactNode } from "react";
import { flushSync } from "react-dom";
import { createRoot, type Root } from "react-dom/client";
import { AppRouterContext } from "next/dist/shared/lib/app-router-context.shared-runtime";
import { PathnameContext } from "next/dist/shared/lib/hooks-client-context.shared-runtime";

import { KanbanPage } from "@/components/boards/kanban-page";
import { FocusModeContext, type FocusModeValue } from "@/components/focus/focus-mode-context";
import { RootProviders } from "@/components/layout/root-providers";
import { TimelineDateProvider, TimelineDragProvider } from "@/components/layout/timeline-providers";
import { TaskCard } from "@/components/tasks/task-card";
import { ApiClient } from "@/lib/api/client";
import { dayKeyInZone } from "@/lib/dates/day";
import { getQueryClient } from "@/lib/query/provider";
import { taskKeys, userSettingsKeys } from "@/lib/query/keys";
import { columnTasks, indexTasksByDay, initialRange, rangeDays } from "@/lib/tasks/day-columns";
import type { Task } from "@/lib/types";
import { createStandInRouter } from "../e2e/fixtures/stand-in-router";

const router = createStandInRouter(() => {});
const ZONE = "Europe/Paris";
const noop = () => {};

// The dashboard always runs focus mode, so its cards carry the focus button and its tooltip; idle here.
const idleFocus: FocusModeValue = {
  focusedTask: null, focusedTaskId: null, isOverlayOpen: false, isRunning: false, enterFocus: noop, openOverlay: noop,
  exitOverlay: noop, toggleTimer: noop, completeFocusedTask: noop, dismissFocus: noop, setHoveredTask: noop,
  getElapsedSeconds: () => 0, adjustTrackedSeconds: noop,
};

// What runs first once the frame being drawn is done: a user-blocking task goes before the
// timers and messages already waiting (a toast's timer, the next animation step), which
// would otherwise be counted as part of the frame.
const scheduler = (globalThis as { scheduler?: { postTask: (task: () => void, options: { priority: string }) => unknown } }).scheduler;
const afterThisFrame = (task: () => void) => {
  if (scheduler) void scheduler.postTask(task, { priority: "user-blocking" });
  else setTimeout(task, 0);
};

/** Resolves once the frame after the current one has been painted. */
const painted = () => new Promise<void>((resolve) => requestAnimationFrame(() => afterThisFrame(resolve)));

/**
 * The work of a change until it is on screen: from `start` to the moment the change is in
 * the document (`landed`), plus the frame that then draws it, from its start to after its
 * paint. The wait for that frame to begin is left out: it depends on where the change falls
 * between two frames, not on what the page does. A change that never lands reads as NaN.
 */
function workUntilPainted(start: number, landed: () => boolean): Promise<number> {
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!landed()) return;
      observer.disconnect();
      drawn();
    });
    const timeout = setTimeout(() => {
      observer.disconnect();
      resolve(Number.NaN);
    }, 10_000);
    function drawn() {
      const inDocument = performance.now();
      requestAnimationFrame(() => {
        const frame = performance.now();
        afterThisFrame(() => {
          clearTimeout(timeout);
          resolve(inDocument - start + (performance.now() - frame));
        });
      });
    }
    if (landed()) drawn();
    else observer.observe(document.body, { childList: true, subtree: true });
  });
}

function Frame({ children }: { children: ReactNode }) {
  return (
    <AppRouterContext.Provider value={router}>
      <PathnameContext.Provider value="/kanban">
        <RootProviders>
          <TimelineDateProvider>
            <TimelineDragProvider>
              <FocusModeContext.Provider value={idleFocus}>
                <div style={{ height: "100vh" }}>{children}</div>
              </FocusModeContext.Provider>
            </TimelineDragProvider>
          </TimelineDateProvider>
        </RootProviders>
      </PathnameContext.Provider>
    </AppRouterContext.Provider>
  );
}

interface PlainDay { key: string; tasks: Task[] }

let movePlain: (taskId: string, toKey: string) => void = noop;
let draggedId = "";
let prependPlain: (days: PlainDay[]) => void = noop;

/** The cards of the board, each day a plain list, moved by a native drop with a state change. */
function PlainLists({ initial }: { initial: PlainDay[] }) {
  const [days, setDays] = useState(initial);
  movePlain = (taskId, toKey) =>
    setDays((current) => {
      const task = current.flatMap((day) => day.tasks).find((t) => t.id === taskId);
      if (!task) return current;
      return current.map((day) =>
        day.key === toKey ? { ...day, tasks: [task, ...day.tasks] } : { ...day, tasks: day.tasks.filter((t) => t.id !== taskId) },
      );
    });
  prependPlain = (added) => setDays((current) => [...added, ...current]);
  return (
    <div data-testid="plain-strip" className="h-full overflow-auto">
      <div className="grid" style={{ gridTemplateColumns: `repeat(${days.length}, minmax(300px, 1fr))` }}>
        {days.map((day) => (
          <div
            key={day.key}
            data-testid="plain-day"
            data-key={day.key}
            className="flex flex-col gap-2 border-r p-3"
            onDragOver={(event) => event.preventDefault()}
            onDrop={(event) => {
              event.preventDefault();
              movePlain(draggedId, day.key);
            }}
          >
            {day.tasks.map((task) => (
              <div
                key={task.id}
                draggable
                className="select-none"
                onDragStart={(event) => {
                  draggedId = task.id;
                  event.dataTransfer.setData("text/plain", task.title);
                }}
              >
                <TaskCard task={task} onToggleComplete={noop} onEdit={noop} onUpdateTag={noop} />
              </div>
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

/** The days of a range with the cards the board shows on each, worked out before any timing. */
function plainDays(tasks: Task[], days: Date[]): PlainDay[] {
  const index = indexTasksByDay(tasks, ZONE);
  const todayKey = dayKeyInZone(new Date(), ZONE) ?? "";
  return days.map((date) => {
    const key = dayKeyInZone(date, ZONE) ?? "";
    return { key, tasks: columnTasks(index, key, key === todayKey) };
  });
}

let root: Root | null = null;
let show: (content: ReactNode) => void = noop;

/** The app's frame, mounted once as it is before the user opens the board; it shows what `show` is given. */
function Stage() {
  const [content, setContent] = useState<ReactNode>(null);
  show = setContent;
  return <Frame>{content}</Frame>;
}

const benchKanban = {
  /** The task list and the settings in the cache and the frame on the page, before any timing. */
  async prefetch(): Promise<number> {
    const client = getQueryClient();
    const [tasks] = await Promise.all([
      client.fetchQuery({ queryKey: taskKeys.all, queryFn: () => ApiClient.get<Task[]>("/api/tasks") }),
      client.fetchQuery({ queryKey: userSettingsKeys.all, queryFn: () => ApiClient.get("/api/user/settings") }),
    ]);
    root ??= createRoot(document.getElementById("harness-root")!);
    flushSync(() => root!.render(<Stage />));
    await painted();
    return tasks.length;
  },
  unmount() {
    flushSync(() => show(null));
  },
  async mountBoard(): Promise<number> {
    benchKanban.unmount();
    const start = performance.now();
    flushSync(() => show(<KanbanPage />));
    await painted();
    return performance.now() - start;
  },
  async mountPlain(): Promise<number> {
    benchKanban.unmount();
    const tasks = getQueryClient().getQueryData<Task[]>(taskKeys.all) ?? [];
    const initial = plainDays(tasks, rangeDays(initialRange()));
    const start = performance.now();
    flushSync(() => show(<PlainLists initial={initial} />));
    await painted();
    return performance.now() - start;
  },
  /**
   * The plain lists' week before the range, worked out ahead; then the work of drawing it in
   * front, measured as the board's is (workUntilPainted).
   */
  async prependPlain(): Promise<number> {
    const tasks = getQueryClient().getQueryData<Task[]>(taskKeys.all) ?? [];
    const range = initialRange();
    const week = plainDays(tasks, rangeDays({ start: new Date(range.start.getTime() - 7 * 86_400_000), end: new Date(range.start.getTime() - 86_400_000) }));
    const start = performance.now();
    flushSync(() => prependPlain(week));
    return workUntilPainted(start, () => true);
  },
  painted,
  workUntilPainted,
};

declare global {
  interface Window {
    benchKanban: typeof benchKanban;
  }
}

window.benchKanban = benchKanban;
