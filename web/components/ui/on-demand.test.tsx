import { afterEach, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";

import { loadWithRetry, ONLINE_TRIES, onDemand, type RetryDeps } from "./on-demand";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const chunkError = () => new TypeError("Loading chunk 5506 failed.");

/** A network the test turns off and on; a try without network fails as a chunk load does. */
function network(online = true) {
  let onlineNow = online;
  let back: (() => void) | null = null;
  const deps: RetryDeps = {
    offline: () => !onlineNow,
    waitOnline: () => (onlineNow ? Promise.resolve() : new Promise<void>((resolve) => (back = resolve))),
    sleep: () => Promise.resolve(),
  };
  return {
    deps,
    get online() {
      return onlineNow;
    },
    comeBack() {
      onlineNow = true;
      back?.();
    },
  };
}

describe("loadWithRetry", () => {
  it("waits for the network as long as it is away, then loads without counting those tries", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const net = network(false);
    const load = vi.fn(async () => {
      if (!net.online) throw chunkError();
      return "module";
    });
    const loaded = loadWithRetry(load, net.deps);
    await Promise.resolve();
    expect(load).toHaveBeenCalledTimes(1);
    net.comeBack();
    await expect(loaded).resolves.toBe("module");
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each([
    { failures: ONLINE_TRIES - 1, outcome: "loads" },
    { failures: ONLINE_TRIES, outcome: "fails" },
  ])("online, $failures failed tries: it $outcome", async ({ failures, outcome }) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const net = network(true);
    let tries = 0;
    const load = vi.fn(async () => {
      tries += 1;
      if (tries <= failures) throw chunkError();
      return "module";
    });
    const loaded = loadWithRetry(load, net.deps);
    if (outcome === "loads") await expect(loaded).resolves.toBe("module");
    else await expect(loaded).rejects.toThrow("Loading chunk");
    expect(load).toHaveBeenCalledTimes(Math.min(failures + 1, ONLINE_TRIES));
  });
});

describe("onDemand", () => {
  function Piece({ name }: { name: string }) {
    return <p>Loaded {name}</p>;
  }
  const loading = ({ offline }: { offline: boolean }) => <p>{offline ? "Waiting for the network" : "Loading"}</p>;

  function setOnline(online: boolean) {
    vi.spyOn(window.navigator, "onLine", "get").mockReturnValue(online);
    if (online) window.dispatchEvent(new Event("online"));
  }

  it("offline at the first showing: says it waits, and shows the piece once the network is back", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    setOnline(false);
    const load = vi.fn(async () => {
      if (!window.navigator.onLine) throw chunkError();
      return Piece;
    });
    const Lazy = onDemand(load, { loading, failure: "Couldn't load the piece." });
    render(<Lazy name="notes" />);
    expect(await screen.findByText("Waiting for the network")).toBeInTheDocument();
    await act(async () => setOnline(true));
    expect(await screen.findByText("Loaded notes")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("a preload made before the network went away serves every later showing", async () => {
    const load = vi.fn(async () => Piece);
    const Lazy = onDemand(load, { loading, failure: "Couldn't load the piece." });
    await Lazy.preload();
    setOnline(false);
    render(<Lazy name="editor" />);
    expect(screen.getByText("Loaded editor")).toBeInTheDocument();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("a load that keeps failing online says so, and its Retry loads it (no failure is remembered)", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    setOnline(true);
    let fail = true;
    const load = vi.fn(async () => {
      if (fail) throw chunkError();
      return Piece;
    });
    const Lazy = onDemand(load, { loading, failure: "Couldn't load the piece." });
    try {
      render(<Lazy name="chart" />);
      await act(async () => {
        await vi.runAllTimersAsync();
      });
      expect(await screen.findByRole("alert")).toHaveTextContent("Couldn't load the piece.");
      expect(load).toHaveBeenCalledTimes(ONLINE_TRIES);
      fail = false;
      fireEvent.click(screen.getByRole("button", { name: "Retry" }));
      expect(await screen.findByText("Loaded chart")).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });
});
