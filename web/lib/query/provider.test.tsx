import { afterEach, describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import { useQueryClient } from "@tanstack/react-query";

import { clearQueryCache, createQueryClient, getQueryClient, invalidateQueryPrefixes, QueryProvider } from "./provider";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the page's query client", () => {
  it("retries a failed fetch once, a second later, then fails", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const queryFn = vi.fn().mockRejectedValue(new Error("down"));
    const result = client.fetchQuery({ queryKey: ["tasks"], queryFn }).catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(999);
    expect(queryFn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(queryFn).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(await result).toBe("down");
    expect(queryFn).toHaveBeenCalledTimes(2);
  });

  it("keeps an answer fresh for a minute: no new request before that", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    const queryFn = vi.fn().mockResolvedValue([]);
    await client.fetchQuery({ queryKey: ["tags"], queryFn });
    vi.advanceTimersByTime(59_000);
    await client.fetchQuery({ queryKey: ["tags"], queryFn });
    expect(queryFn).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2_000);
    await client.fetchQuery({ queryKey: ["tags"], queryFn });
    expect(queryFn).toHaveBeenCalledTimes(2);
  });

  it("never retries a mutation, and logs a failure only when the mutation has no handler of its own", async () => {
    const client = createQueryClient();
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = vi.fn().mockRejectedValue(new Error("refused"));

    await client.getMutationCache().build(client, { mutationFn: failing }).execute(undefined).catch(() => {});
    expect(failing).toHaveBeenCalledTimes(1);
    expect(log).toHaveBeenCalledWith("Mutation error:", expect.objectContaining({ message: "refused" }));

    log.mockClear();
    const own = vi.fn();
    await client.getMutationCache().build(client, { mutationFn: failing, onError: own }).execute(undefined).catch(() => {});
    expect(own).toHaveBeenCalledTimes(1);
    expect(log).not.toHaveBeenCalled();
  });

  it("the provider hands out one client for the page; clearing empties it without replacing it", async () => {
    let seen: unknown = null;
    function Probe() {
      seen = useQueryClient();
      return <p>mounted</p>;
    }
    render(
      <QueryProvider>
        <Probe />
      </QueryProvider>,
    );
    await screen.findByText("mounted");
    const client = getQueryClient();
    expect(seen).toBe(client);

    await client.prefetchQuery({ queryKey: ["tasks"], queryFn: () => [1] });
    await client.getMutationCache().build(client, { mutationFn: async () => 1 }).execute(undefined);
    clearQueryCache();
    expect(client.getQueryCache().getAll()).toEqual([]);
    expect(client.getMutationCache().getAll()).toEqual([]);
    expect(getQueryClient()).toBe(client);
  });
});

describe("invalidateQueryPrefixes", () => {
  it("marks stale every query under each named collection, and nothing else", async () => {
    const client = createQueryClient();
    const keys = [["tasks"], ["tasks", "list", { day: "2024-05-01" }], ["tasks-archive"], ["calendar-events", "list"], ["tags"]];
    for (const key of keys) await client.prefetchQuery({ queryKey: key, queryFn: () => key });
    await invalidateQueryPrefixes(client, ["tasks", "calendar-events", 42]);
    const invalidated = client
      .getQueryCache()
      .getAll()
      .filter((q) => q.state.isInvalidated)
      .map((q) => q.queryKey);
    expect(invalidated).toEqual([["tasks"], ["tasks", "list", { day: "2024-05-01" }], ["calendar-events", "list"]]);
  });

  it("ignores a payload that is not a list", async () => {
    const client = createQueryClient();
    await client.prefetchQuery({ queryKey: ["tasks"], queryFn: () => 1 });
    await invalidateQueryPrefixes(client, "tasks");
    await invalidateQueryPrefixes(client, undefined);
    expect(client.getQueryCache().find({ queryKey: ["tasks"] })!.state.isInvalidated).toBe(false);
  });
});
