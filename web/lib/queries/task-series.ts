import { ApiClient } from "@/lib/api/client";
import { calendarEventKeys, taskKeys } from "@/lib/query/keys";

import { useWrite } from "./write";

// A series is a task per occurrence of a recurring outside event; the service keeps it,
// the pages see it only as the tasks' `seriesId`.

export type TaskSeriesScope = "following" | "all";

export interface TaskSeriesCreated {
  occurrenceCount: number;
}

export interface TaskSeriesStopped {
  deletedCount?: number;
  keptCount?: number;
}

const SERIES_WRITE = { invalidate: [taskKeys.all, calendarEventKeys.all], emit: ["tasks", "calendar-events"] } as const;

const counted = (count: number, word: string) => `${count} ${word}${count > 1 ? "s" : ""}`;

export function useCreateTaskSeries() {
  return useWrite<TaskSeriesCreated, { eventId: string; scope: TaskSeriesScope }>({
    request: (body, _client, options) => ApiClient.post<TaskSeriesCreated>("/api/task-series", body, options),
    keyed: "task-series:create",
    loading: "Création de la série...",
    success: (answer, { scope }) => ({
      text: answer.occurrenceCount > 1 ? `Série créée · ${answer.occurrenceCount} occurrences` : "Série créée",
      description: scope === "all"
        ? "Occurrences passées incluses ; les prochaines créeront la tâche automatiquement"
        : "Les prochaines occurrences créeront la tâche automatiquement",
    }),
    error: "Impossible de créer la série",
    logLabel: "Failed to create task series:",
    ...SERIES_WRITE,
  });
}

/** Takes the series id. */
export function useStopTaskSeries() {
  return useWrite<TaskSeriesStopped, string>({
    request: (id, _client, options) =>
      ApiClient.delete<TaskSeriesStopped>(`/api/task-series?id=${encodeURIComponent(id)}`, options).then((a) => a ?? {}),
    loading: "Arrêt de la répétition...",
    success: (answer) => {
      const deleted = answer.deletedCount ?? 0;
      const kept = answer.keptCount ?? 0;
      return {
        text: deleted > 0 ? `Répétition arrêtée · ${counted(deleted, "tâche")} à venir supprimée${deleted > 1 ? "s" : ""}` : "Répétition arrêtée",
        description: kept > 0 ? `${counted(kept, "tâche")} conservée${kept > 1 ? "s" : ""}` : undefined,
      };
    },
    error: "Impossible d'arrêter la répétition",
    logLabel: "Failed to stop task series:",
    ...SERIES_WRITE,
  });
}
