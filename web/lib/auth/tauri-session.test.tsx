import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useTauriSession } from "./tauri-session";

function Reader() {
  useTauriSession();
  return null;
}

describe("useTauriSession", () => {
  it("names its provider when used outside it", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Reader />)).toThrow("useTauriSession must be used within TauriSessionProvider");
    vi.restoreAllMocks();
  });
});
