import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import HomePage from "./page";

describe("HomePage", () => {
  it("names the product", () => {
    render(<HomePage />);
    expect(screen.getByTestId("app-name")).toHaveTextContent("Quorvel");
  });
});
