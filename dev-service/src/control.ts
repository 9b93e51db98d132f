// The control API that tests drive the service with. Mounted only when the
// server is started for tests.

export interface RequestLogEntry {
  method: string;
  path: string;
  query: string;
  headers: Record<string, string>;
  body: string;
  status: number;
  at: string;
  /** The signed-in user the request came from; null when none. */
  userId: string | null;
  /** The service answered with the kept answer of an earlier request with the same Idempotency-Key. */
  replayed?: boolean;
  /** The connection was cut by a fault: before the request was handled, or after. */
  dropped?: "before" | "after";
}

/** The log entries a query asks for: `userId`, `method` and `path` (exact), each only when given. */
export function filterLog(log: readonly RequestLogEntry[], query: URLSearchParams): RequestLogEntry[] {
  const userId = query.get("userId");
  const method = query.get("method");
  const path = query.get("path");
  if (userId === null && method === null && path === null) return [...log];
  return log.filter((entry) =>
    (userId === null || entry.userId === userId) && (method === null || entry.method === method) && (path === null || entry.path === path));
}

export interface FaultRule {
  method: string | null;
  /**
   * A path prefix, or an exact path when it ends with "$". With a "?" in it, it is matched
   * against the path and its query together ("/api/items?cursor=" takes only the later pages).
   */
  path: string;
  status?: number;
  body?: unknown;
  /** Delay before answering, in milliseconds; alone it only slows the request down. */
  delayMs?: number;
  /** Delay of the answer after the request was carried out, in milliseconds ("saved, but the answer is late"). */
  delayAnswerMs?: number;
  /**
   * Cuts the connection without an answer: "before" the request is handled (nothing is
   * done, as when the service stops), or "after" it was carried out (done, never told).
   */
  drop?: "before" | "after";
  /** How many matching requests the rule applies to. */
  times: number;
  /** Only requests of this signed-in user match (test files that run side by side keep their faults apart). */
  userId?: string;
}

export class Faults {
  private rules: FaultRule[] = [];

  add(rule: FaultRule) { this.rules.push(rule); }
  clear() { this.rules = []; }
  /** Forgets the rules of one user, or every rule without a user when none is named. */
  clearFor(userId: string | undefined) { this.rules = this.rules.filter((rule) => rule.userId !== userId); }

  /** Takes the first rule matching the request, counting one use. */
  take(method: string, path: string, userId: string | null = null, search = ""): FaultRule | null {
    const index = this.rules.findIndex((rule) => {
      if (rule.method && rule.method !== method) return false;
      if (rule.userId !== undefined && rule.userId !== userId) return false;
      const target = rule.path.includes("?") ? path + search : path;
      return rule.path.endsWith("$") ? target === rule.path.slice(0, -1) : target.startsWith(rule.path);
    });
    if (index < 0) return null;
    const rule = this.rules[index];
    rule.times -= 1;
    if (rule.times <= 0) this.rules.splice(index, 1);
    return rule;
  }
}

