import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AnimatedCheckbox } from "./animated-checkbox";

afterEach(cleanup);

describe("AnimatedCheckbox", () => {
  it.each([
    [false, true],
    [true, false],
  ])("checked %s reports %s on click", async (checked, next) => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<AnimatedCheckbox checked={checked} onChange={onChange} aria-label="Done" />);
    const box = screen.getByRole("checkbox", { name: "Done" });
    expect(box).toHaveAttribute("aria-checked", String(checked));
    await user.click(box);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(next);
  });

  it("ignores clicks while disabled", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<AnimatedCheckbox checked={false} onChange={onChange} disabled />);
    await user.click(screen.getByRole("checkbox"));
    expect(onChange).not.toHaveBeenCalled();
  });

  it.each([
    [{}, "16"],
    [{ size: "small" as const }, "12"],
    [{ className: "h-5 w-5" }, "12"],
  ])("draws the mark at the box's size (%o)", (props, px) => {
    render(<AnimatedCheckbox checked {...props} />);
    const mark = screen.getByRole("checkbox").querySelector("svg")!;
    expect(mark.style.width).toBe(`${px}px`);
  });
});
