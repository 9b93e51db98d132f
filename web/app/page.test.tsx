import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import HomePage from "./page";

const replace = vi.fn();
const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ replace, push }) }));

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

beforeEach(() => {
  replace.mockClear();
  push.mockClear();
});

describe("HomePage", () => {
  it("waits with the loading square while the session or the settings are read", () => {
    onboarding.current = state({ isLoading: true });
    render(<HomePage />);
    expect(screen.getByRole("status")).toBeInTheDocument();
    expect(replace).not.toHaveBeenCalled();
  });

  it.each([
    ["a signed-out user", { isUnauthenticated: true }, "/login"],
    ["a user who has not completed the tutorial", {}, "/onboarding"],
    ["a user who completed it", { isCompleted: true }, "/kanban"],
    ["a user whose settings cannot be read", { isError: true }, "/kanban"],
  ] as const)("sends %s to %s without a history entry", (_who, changes, route) => {
    onboarding.current = state(changes);
    render(<HomePage />);
    expect(replace).toHaveBeenCalledWith(route);
    expect(push).not.toHaveBeenCalled();
  });
});
