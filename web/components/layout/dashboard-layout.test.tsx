import { render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { DashboardLayout } from "./dashboard-layout";

// The dashboard itself needs the app router; here only the router's choice matters.
vi.mock("./dashboard-providers", () => ({
  DashboardProviders: ({ children }: { children: ReactNode }) => <div data-testid="dashboard">{children}</div>,
}));
vi.mock("@/components/tasks/quick-add-window-view", () => ({ QuickAddWindowView: () => null }));

type ShellScope = { __TAURI_INTERNALS__?: unknown };

function inShell(label: string | undefined) {
  (window as unknown as ShellScope).__TAURI_INTERNALS__ = { metadata: { currentWindow: { label } } };
}

afterEach(() => {
  delete (window as unknown as ShellScope).__TAURI_INTERNALS__;
});

const page = <p data-testid="route-page">the route&apos;s page</p>;

describe("DashboardLayout", () => {
  it.each([
    ["main", "dashboard"],
    ["quick-add", "quick-add"],
    ["focus-bar", "focus-bar"],
    // Any other label gets the dashboard, also one that is a name of every object.
    ["settings", "dashboard"],
    ["constructor", "dashboard"],
  ])("in the window %j shows the %s", async (label, shown) => {
    inShell(label);
    render(<DashboardLayout>{page}</DashboardLayout>);
    if (shown === "dashboard") {
      await screen.findByTestId("dashboard");
      expect(screen.getByTestId("route-page")).toBeInTheDocument();
    } else {
      expect((await screen.findByTestId("window-view")).dataset.window).toBe(shown);
      expect(screen.queryByTestId("route-page")).not.toBeInTheDocument();
      expect(screen.queryByTestId("dashboard")).not.toBeInTheDocument();
    }
  });

  it("always shows the dashboard in the web build", async () => {
    render(<DashboardLayout>{page}</DashboardLayout>);
    await screen.findByTestId("dashboard");
  });

  it("draws nothing for a window whose label cannot be had", async () => {
    inShell(undefined);
    const { container } = render(<DashboardLayout>{page}</DashboardLayout>);
    await waitFor(() => expect(container).toBeEmptyDOMElement());
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(container).toBeEmptyDOMElement();
  });
});
