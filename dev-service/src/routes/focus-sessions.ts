import type { Context } from "../server.ts";
import { json, type Router } from "../http.ts";
import { signedIn } from "./auth-guard.ts";

export function registerFocusSessionRoutes(router: Router, context: Context) {
  // The running session with the seconds its task had tracked before it. The pages send
  // the id of the session they last saw as knownSessionId; the answer does not depend on it.
  router.get("/api/focus-sessions/active", signedIn(context, (_req, userId) => {
    const running = context.data.focusSessions
      .filter((s) => s.userId === userId && s.endedAt === null)
      .sort((a, b) => Date.parse(b.startedAt) - Date.parse(a.startedAt))[0];
    if (!running) return json({ session: null, trackedSeconds: 0 });
    const task = context.data.tasks.find((t) => t.id === running.taskId && t.userId === userId);
    const { userId: _owner, endedAt: _ended, ...session } = running;
    return json({ session, trackedSeconds: task?.trackedSeconds ?? 0 });
  }));
}
