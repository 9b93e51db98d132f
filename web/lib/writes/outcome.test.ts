import { afterEach, describe, expect, it, vi } from "vitest";

import { ApiError, RequestTimeoutError, WriteTransportError } from "@/lib/api/client";

import { IntentKeys, NOT_KEPT, NotConfirmedError, NotKeptError, runWrite, stableText, type WriteNotice } from "./outcome";

const timeout = () => new RequestTimeoutError("POST", "/api/tasks", 1000);
const cut = (outcome: "offline" | "not-confirmed") => new WriteTransportError("POST", "/api/tasks", outcome, new TypeError("Failed to fetch"));

/** A run whose sends answer from a script, one step per try. */
function scripted(steps: (() => unknown)[], confirm?: () => Promise<unknown>) {
  const notices: WriteNotice[] = [];
  const sent: (string | undefined)[] = [];
  let online: () => void = () => {};
  const run = runWrite<unknown>({
    send: async (options) => {
      sent.push(options.idempotencyKey);
      const step = steps.shift();
      if (!step) throw new Error("no more steps");
      return step();
    },
    confirm: confirm as never,
    idempotencyKey: "k-1",
    notify: (notice) => notices.push(notice),
    waitOnline: () => new Promise<void>((resolve) => (online = resolve)),
  });
  return { run, notices, sent, goOnline: () => online() };
}

describe("runWrite", () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    { name: "an answer", steps: [() => "done"], confirm: undefined, result: { data: "done", late: false }, notices: [] },
    {
      name: "a time-out the service kept", steps: [() => { throw timeout(); }], confirm: async () => "found",
      result: { data: "found", late: true }, notices: ["checking"],
    },
    {
      name: "a cut connection after the write was done", steps: [() => { throw cut("not-confirmed"); }], confirm: async () => "found",
      result: { data: "found", late: true }, notices: ["checking"],
    },
  ])("$name ends as a success", async ({ steps, confirm, result, notices }) => {
    const s = scripted(steps, confirm);
    await expect(s.run).resolves.toEqual(result);
    expect(s.notices).toEqual(notices);
    expect(s.sent).toEqual(["k-1"]);
  });

  it.each([
    { name: "not kept", confirm: async () => NOT_KEPT, error: NotKeptError },
    { name: "unreadable", confirm: async () => { throw new TypeError("Failed to fetch"); }, error: NotConfirmedError },
    { name: "not checkable", confirm: undefined, error: NotConfirmedError },
  ])("a time-out whose check is $name fails as such, sending once", async ({ confirm, error }) => {
    const s = scripted([() => { throw timeout(); }], confirm);
    await expect(s.run).rejects.toBeInstanceOf(error);
    expect(s.sent).toHaveLength(1);
  });

  it("an answer of the service and any other failure pass through unchanged, with no check", async () => {
    const confirm = vi.fn(async () => "found");
    const rejected = new ApiError("Failed to post to /api/tasks: boom", 500, "/api/tasks");
    await expect(scripted([() => { throw rejected; }], confirm).run).rejects.toBe(rejected);
    const broken = new SyntaxError("bad JSON");
    await expect(scripted([() => { throw broken; }], confirm).run).rejects.toBe(broken);
    expect(confirm).not.toHaveBeenCalled();
  });

  it("offline before sending: says so, waits for the network, then sends once", async () => {
    let online = false;
    vi.spyOn(window.navigator, "onLine", "get").mockImplementation(() => online);
    const s = scripted([() => "done"]);
    await Promise.resolve();
    expect(s.notices).toEqual(["offline"]);
    expect(s.sent).toEqual([]);
    online = true;
    s.goOnline();
    await expect(s.run).resolves.toEqual({ data: "done", late: true });
    expect(s.notices).toEqual(["offline", "sending"]);
    expect(s.sent).toEqual(["k-1"]);
  });

  it("a send that failed offline is checked once the network is back, and sent again only when not kept", async () => {
    let online = true;
    vi.spyOn(window.navigator, "onLine", "get").mockImplementation(() => online);
    const kept = vi.fn(async () => NOT_KEPT as unknown);
    const s = scripted([() => { online = false; throw cut("offline"); }, () => "done"], kept);
    await vi.waitFor(() => expect(s.notices).toEqual(["offline"]));
    online = true;
    s.goOnline();
    await expect(s.run).resolves.toEqual({ data: "done", late: true });
    expect(kept).toHaveBeenCalledTimes(1);
    // The second try carries the intent's key: a create the service had made is answered again.
    expect(s.sent).toEqual(["k-1", "k-1"]);

    online = true;
    const found = scripted([() => { online = false; throw cut("offline"); }], async () => "found");
    await vi.waitFor(() => expect(found.notices).toEqual(["offline"]));
    online = true;
    found.goOnline();
    await expect(found.run).resolves.toEqual({ data: "found", late: true });
    expect(found.sent).toHaveLength(1);
  });
});

describe("IntentKeys", () => {
  it("gives every try of one intent the same key, and a new one once it succeeded", () => {
    let n = 0;
    const keys = new IntentKeys(() => `key-${++n}`);
    const first = keys.key("tasks:create", { title: "Milk", status: "planned" });
    // The same variables in another key order are the same intent; another scope or body is not.
    expect(keys.key("tasks:create", { status: "planned", title: "Milk" })).toBe(first);
    expect(keys.key("tags:create", { title: "Milk", status: "planned" })).not.toBe(first);
    expect(keys.key("tasks:create", { title: "Bread", status: "planned" })).not.toBe(first);
    keys.done("tasks:create", { title: "Milk", status: "planned" });
    expect(keys.key("tasks:create", { title: "Milk", status: "planned" })).not.toBe(first);
  });

  it("reads nested variables in a stable order", () => {
    expect(stableText({ b: { d: 1, c: [2, { f: 3, e: 4 }] }, a: null })).toBe('{"a":null,"b":{"c":[2,{"e":4,"f":3}],"d":1}}');
  });
});
