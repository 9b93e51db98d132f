import type { Task } from "@/lib/types";

// The service's error answers are JSON objects ({"error": text, …}); `ApiError` carries
// them at the end of its message ("Failed to post to /api/tasks: {…}"). These read them.

/** The JSON object that begins at the first "{" of the error's message; null when there is none. */
export function serviceErrorBody(error: unknown): Record<string, unknown> | null {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  const start = message.indexOf("{");
  if (start < 0) return null;
  try {
    const value: unknown = JSON.parse(message.slice(start));
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** The service's own "error" text, or the fallback. */
export function getServiceErrorText(error: unknown, fallback: string): string {
  const text = serviceErrorBody(error)?.error;
  return typeof text === "string" ? text : fallback;
}

/** The existing task of an import the service refused as "already_imported"; null for any other error. */
export function importConflictTask(error: unknown): Task | null {
  const message = error instanceof Error ? error.message : "";
  if (!message.includes("already_imported")) return null;
  const task = serviceErrorBody(error)?.task;
  return task !== null && typeof task === "object" ? (task as Task) : null;
}
