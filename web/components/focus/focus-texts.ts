// The pure pieces of focus mode: reading a typed time, the sleep question's texts, the
// stored paused focus and the state the main window sends to the focus bar.
import { format } from "date-fns";

import type { Task } from "@/lib/types";

import type { FocusSnapshot, SleepQuestion } from "./focus-machine";

/** Minutes of a typed time ("1:30", "1h30", "2h", "1 h 5", "90", "90m", "90min"), or null. */
export function parseTimeEntry(input: string): number | null {
  const text = input.trim().toLowerCase();
  const clock = /^(\d{1,3})\s*[h:]\s*(\d{0,2})$/.exec(text);
  if (clock) {
    const minutes = clock[2] === "" ? 0 : Number(clock[2]);
    return minutes < 60 ? Number(clock[1]) * 60 + minutes : null;
  }
  const plain = /^(\d{1,4})\s*(m|min)?$/.exec(text);
  return plain ? Number(plain[1]) : null;
}

/** "50 min", "1 h 05", "2 h". */
export function formatSleepLength(ms: number): string {
  const minutes = Math.round(ms / 60_000);
  if (minutes < 60) return `${minutes} min`;
  const rest = minutes % 60;
  return `${Math.floor(minutes / 60)} h${rest === 0 ? "" : ` ${String(rest).padStart(2, "0")}`}`;
}

export const SLEEP_KEEP = "keep";
export const SLEEP_REMOVE = "remove";

/** The texts of the question asked after the machine slept with a timer running. */
export function sleepQuestionTexts(question: SleepQuestion, taskTitle: string | null, mac: boolean) {
  const start = format(question.sleepStart, "HH:mm");
  const end = format(question.sleepEnd, "HH:mm");
  const task = taskTitle === null ? "" : ` de « ${taskTitle} »`;
  return {
    title: `${mac ? "Ton Mac" : "Ton ordinateur"} a dormi ${formatSleepLength(question.sleepEnd - question.sleepStart)}`,
    description: `Le timer${task} a continué de tourner de ${start} à ${end}. Tu travaillais pendant ce temps ?`,
    options: [
      { id: SLEEP_KEEP, title: "Garder ce temps", description: "Je travaillais hors écran (papier, réunion…)" },
      { id: SLEEP_REMOVE, title: "Retirer ce temps", description: `Le timer reprend à ${end}, au réveil` },
    ],
  };
}

/** The page's local storage, or null where the page may not use it. */
export function storage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** A focus kept paused over a reload: the focused task, its timer stopped. */
export interface PausedFocus {
  taskId: string;
}

export const PAUSED_FOCUS_KEY = "quorvel-focus-paused";

/** The stored paused focus's task id; anything unreadable counts as none. */
export function readPausedFocus(storage: Pick<Storage, "getItem"> | null): string | null {
  try {
    const raw = storage?.getItem(PAUSED_FOCUS_KEY);
    if (!raw) return null;
    const value = JSON.parse(raw) as Partial<Record<keyof PausedFocus, unknown>> | null;
    return typeof value?.taskId === "string" ? value.taskId : null;
  } catch {
    return null;
  }
}

export function writePausedFocus(storage: Pick<Storage, "setItem"> | null, taskId: string): void {
  try {
    const paused: PausedFocus = { taskId };
    storage?.setItem(PAUSED_FOCUS_KEY, JSON.stringify(paused));
  } catch {
    // A full or refused storage only loses the paused focus over a reload.
  }
}

export function removePausedFocus(storage: Pick<Storage, "removeItem"> | null): void {
  try {
    storage?.removeItem(PAUSED_FOCUS_KEY);
  } catch {
    // As above.
  }
}

/** What the focus bar shows; the payload of "focus-state". */
export interface FocusBarState {
  taskId: string;
  title: string;
  plannedMinutes: number | null;
  startedAt: string | null;
  trackedSeconds: number;
  isRunning: boolean;
}

export function buildFocusBarState(snapshot: FocusSnapshot, task: Pick<Task, "title" | "duration"> | null): FocusBarState | null {
  if (!snapshot.focusedTaskId || !task) return null;
  const { session } = snapshot;
  return {
    taskId: snapshot.focusedTaskId,
    title: task.title,
    plannedMinutes: typeof task.duration === "number" ? task.duration : null,
    startedAt: session ? new Date(session.startedAt).toISOString() : null,
    trackedSeconds: snapshot.baseSeconds,
    isRunning: session !== null,
  };
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A received "focus-state" payload, or null for anything not of its shape. */
export function readFocusBarState(payload: unknown): FocusBarState | null {
  if (payload === null || typeof payload !== "object") return null;
  const p = payload as Record<string, unknown>;
  if (typeof p.taskId !== "string" || p.taskId === "" || typeof p.title !== "string") return null;
  if (!(p.plannedMinutes === null || (finite(p.plannedMinutes) && p.plannedMinutes >= 0))) return null;
  if (!(p.startedAt === null || (typeof p.startedAt === "string" && Number.isFinite(Date.parse(p.startedAt))))) return null;
  if (!finite(p.trackedSeconds) || typeof p.isRunning !== "boolean") return null;
  return {
    taskId: p.taskId, title: p.title, plannedMinutes: p.plannedMinutes as number | null,
    startedAt: p.startedAt as string | null, trackedSeconds: p.trackedSeconds, isRunning: p.isRunning,
  };
}

/** Seconds the focus bar shows: counted forward from `startedAt` while running. */
export function focusBarSeconds(state: FocusBarState, now: number): number {
  const start = state.startedAt === null ? null : Date.parse(state.startedAt);
  const running = state.isRunning && start !== null;
  return Math.max(0, running ? state.trackedSeconds + (now - start) / 1000 : state.trackedSeconds);
}

export const FOCUS_BAR_ACTIONS = ["open", "toggle", "complete", "dismiss"] as const;
export type FocusBarAction = (typeof FOCUS_BAR_ACTIONS)[number];

/** The action of a "focus-bar-action" payload, or null. */
export function readFocusBarAction(payload: unknown): FocusBarAction | null {
  const action = (payload as { action?: unknown } | null)?.action;
  return FOCUS_BAR_ACTIONS.find((known) => known === action) ?? null;
}

/** Notes are blank when their text holds nothing but empty paragraphs and white space. */
export function isBlankNotes(html: string | null | undefined): boolean {
  if (!html) return true;
  return html.replace(/<p>(\s|&nbsp;|<br\s*\/?>)*<\/p>/gi, "").trim() === "";
}
