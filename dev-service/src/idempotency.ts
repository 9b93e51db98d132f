// Writes sent with an `Idempotency-Key` header are done once per user and key. The first
// request that the service carried out (a 2xx answer) is kept with its answer; a repeat of
// the key by the same user gets that answer again without the write being done twice. A key
// whose first use failed (an error answer, a dropped request) is free for the next try. A
// key that comes back with another request is refused, and so is a repeat that arrives
// while the first is still running.
import { createHash } from "node:crypto";
import { errorReply, type Reply } from "./http.ts";

export const IDEMPOTENCY_HEADER = "idempotency-key";
/** Longest key accepted (a UUID is 36 characters). */
export const IDEMPOTENCY_KEY_MAX = 200;

interface Kept {
  /** The request the key was first used for: method, path with query, body digest. */
  fingerprint: string;
  /** null while the first request is still being handled. */
  reply: Reply | null;
}

const fingerprintOf = (method: string, pathWithQuery: string, rawBody: string) =>
  `${method} ${pathWithQuery} ${createHash("sha256").update(rawBody).digest("hex")}`;

export type IdempotencyDecision =
  | { kind: "none" }
  | { kind: "replay"; reply: Reply }
  | { kind: "refuse"; reply: Reply }
  | { kind: "run"; keep(reply: Reply): void };

export class IdempotencyRecords {
  private readonly kept = new Map<string, Kept>();

  clear() { this.kept.clear(); }

  /** What to do with a write: run it (and keep its answer), replay a kept answer, or refuse it. */
  decide(userId: string | null, key: string | undefined, method: string, pathWithQuery: string, rawBody: string): IdempotencyDecision {
    if (key === undefined || userId === null || method === "GET" || method === "HEAD") return { kind: "none" };
    if (key === "" || key.length > IDEMPOTENCY_KEY_MAX) {
      return { kind: "refuse", reply: errorReply(400, "Idempotency-Key must hold 1 to 200 characters", "idempotency_key_invalid") };
    }
    const slot = `${userId}\u0000${key}`;
    const fingerprint = fingerprintOf(method, pathWithQuery, rawBody);
    const found = this.kept.get(slot);
    if (found) {
      if (found.fingerprint !== fingerprint) {
        return { kind: "refuse", reply: errorReply(422, "Idempotency-Key was used for another request", "idempotency_key_reused") };
      }
      if (found.reply === null) {
        return { kind: "refuse", reply: errorReply(409, "A request with this Idempotency-Key is still running", "idempotency_in_progress") };
      }
      return { kind: "replay", reply: found.reply };
    }
    const entry: Kept = { fingerprint, reply: null };
    this.kept.set(slot, entry);
    return {
      kind: "run",
      keep: (reply) => {
        if (reply.status >= 200 && reply.status < 300) entry.reply = reply;
        else this.kept.delete(slot);
      },
    };
  }
}
