import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { OnboardingGuard } from "./onboarding-guard";

const replace = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ replace, push: vi.fn() }) }));

interface OnboardingState {
  isLoading: boolean;
  isUnauthenticated: boolean;
  isCompleted: boolean;
  isError: boolean;
}
const onboarding = vi.hoisted(() => ({ current: {} as OnboardingState }));
vi.mock("@/lib/queries/user-settings", () => ({ useOnboarding: () => onboarding.current }));

const state = (changes: Partial<OnboardingState>): OnboardingState => ({
  isLoading: false, isUnauthenticated: false, isCompleted: false, isError: false, ...changes,
});

const guarded = () => (
  <OnboardingGuard>
    <p>tutorial</p>
  </OnboardingGuard>
);

beforeEach(() => replace.mockClear());

describe("OnboardingGuard", () => {
  it.each([
    ["loading", { isLoading: true }, null],
    ["signed out", { isUnauthenticated: true }, "/login"],
    ["completed", { isCompleted: true }, "/kanban"],
    ["settings unreadable", { isError: true }, "/kanban"],
  ] as const)("%s: only the loading square, then %s", (_case, changes, route) => {
    onboarding.current = state(changes);
    render(guarded());
    expect(screen.getByRole("status")).toBeInTheDocument();
    expect(screen.queryByText("tutorial")).toBeNull();
    if (route) expect(replace).toHaveBeenCalledWith(route);
    else expect(replace).not.toHaveBeenCalled();
  });

  it("keeps the tutorial once shown when it is marked completed under the last click, but not after a sign-out", () => {
    onboarding.current = state({});
    const view = render(guarded());
    expect(screen.getByText("tutorial")).toBeInTheDocument();

    onboarding.current = state({ isCompleted: true });
    view.rerender(guarded());
    expect(screen.getByText("tutorial")).toBeInTheDocument();
    expect(replace).not.toHaveBeenCalled();

    onboarding.current = state({ isUnauthenticated: true });
    view.rerender(guarded());
    expect(screen.queryByText("tutorial")).toBeNull();
    expect(replace).toHaveBeenCalledWith("/login");
  });
});
