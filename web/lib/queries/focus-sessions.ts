import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { ApiClient } from "@/lib/api/client";
import { invalidateOtherWindows } from "@/lib/bridge/events";
import { calendarEventKeys, focusSessionKeys, taskKeys } from "@/lib/query/keys";
import { toast } from "@/lib/toast";
import type { ActiveFocus, AdjustAnswer, ExternalSyncResult, HeartbeatAnswer, StartBody, StopAnswer, StopBody } from "@/lib/types";
import { NOT_KEPT } from "@/lib/writes/outcome";
import { isSignedOutError } from "@/lib/writes/signed-out";

import { readTasksAgain } from "./tasks";
import { sendWrite } from "./write";

/** The running focus session; each request names the session this window last saw running. */
export function useActiveFocusSession({ enabled = true }: { enabled?: boolean } = {}) {
  const queryClient = useQueryClient();
  return useQuery({
    queryKey: focusSessionKeys.active(),
    enabled,
    queryFn: () => {
      const known = queryClient.getQueryData<ActiveFocus>(focusSessionKeys.active())?.session?.id;
      const query = known ? `?knownSessionId=${encodeURIComponent(known)}` : "";
      return ApiClient.get<ActiveFocus>(`/api/focus-sessions/active${query}`);
    },
  });
}

// ---- the focus-session writes of focus mode -------------------------------------------
// Plain request functions (focus mode's state machine calls them as its ports): each one
// does its cache work and its toasts, and rejects on failure after saying so.

interface ExternalSyncAware {
  externalSync?: ExternalSyncResult;
}

function syncWarning(answer: ExternalSyncAware | null | undefined) {
  if (answer?.externalSync?.status === "error") {
    toast.warning("Time saved, but Notion sync failed", { description: answer.externalSync.message });
  }
}

export function focusSessionRequests(client: QueryClient) {
  const refresh = (keys: readonly (readonly string[])[]) => {
    for (const key of keys) void client.invalidateQueries({ queryKey: key });
  };
  const refetchActive = () => void client.invalidateQueries({ queryKey: focusSessionKeys.active() });
  const failed = (text: string, error: unknown, extra: () => void = refetchActive): never => {
    console.error(`${text}:`, error);
    // A session that ended has been told already, by the way to the sign-in.
    if (!isSignedOutError(error)) toast.error(text);
    extra();
    throw error;
  };
  const cacheActive = (value: ActiveFocus) => client.setQueryData<ActiveFocus>(focusSessionKeys.active(), value);
  const written = () => {
    refresh([taskKeys.all, calendarEventKeys.all]);
    void invalidateOtherWindows(["tasks", "calendar-events", "focus-sessions"]);
  };

  return {
    refetchActive,
    async start(body: StartBody): Promise<ActiveFocus> {
      try {
        const answer = await sendWrite({ send: (options) => ApiClient.post<ActiveFocus>("/api/focus-sessions/start", body, options) });
        cacheActive({ session: answer.session ?? null, trackedSeconds: answer.trackedSeconds ?? 0 });
        written();
        return answer;
      } catch (error) {
        return failed("Failed to start timer", error);
      }
    },
    async stop(body: StopBody): Promise<StopAnswer> {
      try {
        const answer = await sendWrite({ send: (options) => ApiClient.post<StopAnswer>("/api/focus-sessions/stop", body, options) });
        syncWarning(answer);
        cacheActive({ session: null, trackedSeconds: answer.trackedSeconds });
        written();
        return answer;
      } catch (error) {
        return failed("Failed to stop timer", error);
      }
    },
    async adjust(body: { taskId: string; totalSeconds: number }): Promise<AdjustAnswer> {
      try {
        const answer = await sendWrite({ send: (options) => ApiClient.post<AdjustAnswer>("/api/focus-sessions/adjust", body, options) });
        syncWarning(answer);
        if (answer.session) cacheActive({ session: answer.session, trackedSeconds: answer.trackedSeconds });
        refresh([taskKeys.all]);
        void invalidateOtherWindows(["tasks", "focus-sessions"]);
        return answer;
      } catch (error) {
        return failed("Failed to adjust tracked time", error, () => {
          refetchActive();
          refresh([taskKeys.all]);
        });
      }
    },
    async heartbeat(body: { sessionId: string }): Promise<HeartbeatAnswer> {
      try {
        const answer = await ApiClient.post<HeartbeatAnswer>("/api/focus-sessions/heartbeat", body);
        cacheActive({ session: answer.session, trackedSeconds: answer.trackedSeconds });
        if (answer.calendarExtended === true) {
          refresh([calendarEventKeys.all]);
          void invalidateOtherWindows(["calendar-events"]);
        }
        return answer;
      } catch (error) {
        console.warn("Focus heartbeat failed:", error);
        throw error;
      }
    },
    /**
     * The session notes, straight to the task; the task list is read again after. Without
     * an answer, the list read again tells whether the task holds the text.
     */
    async saveNotes(taskId: string, description: string | null): Promise<void> {
      await sendWrite<unknown>({
        send: (options) => ApiClient.patch("/api/tasks", { id: taskId, description }, options),
        confirm: async () => {
          const task = (await readTasksAgain(client)).find((t) => t.id === taskId);
          return task && (task.description ?? null) === description ? task : NOT_KEPT;
        },
      });
      refresh([taskKeys.all]);
    },
  };
}
