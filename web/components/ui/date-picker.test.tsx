import { afterEach, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { DatePicker } from "./date-picker";

afterEach(cleanup);

// Days are built from local parts: the picker works on the machine's calendar.
const march10 = new Date(2024, 2, 10);

function Harness({ initial, onDateChange }: { initial?: Date; onDateChange?: (d: Date | undefined) => void }) {
  const [date, setDate] = React.useState(initial);
  return (
    <DatePicker
      date={date}
      onDateChange={(next) => {
        onDateChange?.(next);
        setDate(next);
      }}
    />
  );
}

describe("DatePicker", () => {
  it("shows the placeholder, then the picked day, and closes on a pick", async () => {
    const user = userEvent.setup();
    const onDateChange = vi.fn();
    render(<Harness initial={march10} onDateChange={onDateChange} />);
    const trigger = screen.getByRole("button", { name: /Mar 10, 2024/ });
    await user.click(trigger);
    const grid = screen.getByRole("grid");
    await user.click(within(grid).getByRole("gridcell", { name: "15" }));
    expect(onDateChange).toHaveBeenCalledWith(new Date(2024, 2, 15));
    expect(screen.queryByRole("grid")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Mar 15, 2024/ })).toBeInTheDocument();
  });

  it("reports nothing when the chosen day is picked again", async () => {
    const user = userEvent.setup();
    const onDateChange = vi.fn();
    render(<Harness initial={march10} onDateChange={onDateChange} />);
    await user.click(screen.getByRole("button", { name: /Mar 10, 2024/ }));
    await user.click(within(screen.getByRole("grid")).getByRole("gridcell", { name: "10" }));
    expect(onDateChange).toHaveBeenCalledWith(undefined);
    expect(screen.getByRole("button", { name: "Pick a date" })).toBeInTheDocument();
  });

  it("puts the keyboard focus in the month grid", async () => {
    const user = userEvent.setup();
    render(<Harness initial={march10} />);
    await user.click(screen.getByRole("button", { name: /Mar 10, 2024/ }));
    expect(screen.getByRole("grid").contains(document.activeElement)).toBe(true);
  });

  it.each([
    [true, false],
    [false, true],
  ])("with usePortal %s the grid is inside the element holding the picker: %s", async (usePortal, inside) => {
    const user = userEvent.setup();
    render(
      <div data-testid="panel">
        <DatePicker onDateChange={() => {}} usePortal={usePortal} placeholder="When?" />
      </div>,
    );
    await user.click(screen.getByRole("button", { name: "When?" }));
    expect(screen.getByTestId("panel").contains(screen.getByRole("grid"))).toBe(inside);
  });

  it("offers a clear button only with onClear", async () => {
    const user = userEvent.setup();
    const onClear = vi.fn();
    const { rerender } = render(<DatePicker date={march10} onDateChange={() => {}} />);
    expect(screen.queryByRole("button", { name: "Clear date" })).not.toBeInTheDocument();
    rerender(<DatePicker date={march10} onDateChange={() => {}} onClear={onClear} />);
    await user.click(screen.getByRole("button", { name: "Clear date" }));
    expect(onClear).toHaveBeenCalledOnce();
  });
});
