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
}

export interface FaultRule {
  method: string | null;
  /** A path prefix, or an exact path when it ends with "$". */
  path: string;
  status?: number;
  body?: unknown;
  /** Delay before answering, in milliseconds; alone it only slows the request down. */
  delayMs?: number;
  /** How many matching requests the rule applies to. */
  times: number;
  /** Only requests of this signed-in user match (test files that run side by side keep their faults apart). */
  userId?: string;
}

export class Faults {
  private rules: FaultRule[] = [];

  add(rule: FaultRule) { this.rules.push(rule); }
  clear() { this.rules = []; }

  /** Takes the first rule matching the request, counting one use. */
  take(method: string, path: string, userId: string | null = null): FaultRule | null {
    const index = this.rules.findIndex((rule) => {
      if (rule.method && rule.method !== method) return false;
      if (rule.userId !== undefined && rule.userId !== userId) return false;
      return rule.path.endsWith("$") ? path === rule.path.slice(0, -1) : path.startsWith(rule.path);
    });
    if (index < 0) return null;
    const rule = this.rules[index];
    rule.times -= 1;
    if (rule.times <= 0) this.rules.splice(index, 1);
    return rule;
  }
}

