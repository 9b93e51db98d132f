import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import type { SessionStatus } from "@/lib/auth/tauri-session";

import HomePage from "./page";

const replace = vi.fn();
const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ replace, push }) }));

const session = vi.hoisted(() => ({ status: "loading" as SessionStatus }));
vi.mock("@/lib/auth/tauri-session", () => ({ useTauriSession: () => ({ status: session.status, session: null }) }));

beforeEach(() => {
  replace.mockClear();
  push.mockClear();
});

describe("HomePage", () => {
  it("waits with the loading square while the session is read", () => {
    session.status = "loading";
    render(<HomePage />);
    expect(screen.getByRole("status")).toBeInTheDocument();
    expect(replace).not.toHaveBeenCalled();
  });

  it.each([
    ["unauthenticated", "/login"],
    ["authenticated", "/kanban"],
  ] as const)("sends a %s user to %s without a history entry", (status, route) => {
    session.status = status;
    render(<HomePage />);
    expect(replace).toHaveBeenCalledWith(route);
    expect(push).not.toHaveBeenCalled();
  });
});
