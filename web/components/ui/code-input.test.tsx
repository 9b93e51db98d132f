import { afterEach, describe, expect, it } from "vitest";
import * as React from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { CodeInput } from "./code-input";

afterEach(cleanup);

// The real owner of the value: a form keeps what the input reports.
function Harness({ initial = "", length = 6, log }: { initial?: string; length?: number; log?: string[] }) {
  const [value, setValue] = React.useState(initial);
  return (
    <>
      <CodeInput
        length={length}
        value={value}
        onChange={(next) => {
          log?.push(next);
          setValue(next);
        }}
      />
      <output data-testid="value">{value}</output>
    </>
  );
}

const box = (n: number) => screen.getByLabelText(`Digit ${n}`) as HTMLInputElement;
const value = () => screen.getByTestId("value").textContent;

describe("CodeInput", () => {
  it("labels one numeric box per digit", () => {
    render(<Harness length={4} />);
    expect(screen.getAllByRole("textbox")).toHaveLength(4);
    expect(box(4)).toHaveAttribute("inputmode", "numeric");
  });

  it("moves to the next box as digits are typed and ignores other characters", async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(box(1));
    await user.keyboard("1a2");
    expect(value()).toBe("12");
    expect(box(3)).toHaveFocus();
    await user.keyboard("3456");
    expect(value()).toBe("123456");
    expect(box(6)).toHaveFocus();
    // The last box keeps the focus and a new digit replaces its own.
    await user.keyboard("9");
    expect(value()).toBe("123459");
    expect(box(6)).toHaveFocus();
  });

  it.each([
    ["eight digits with dashes", "12-34-56-78", "123456", 6],
    ["fewer digits than boxes", " 4 2 ", "42", 3],
    ["no digits at all", "abc", "", 1],
  ])("pasting %s into any box fills from the start", async (_name, text, expected, focused) => {
    const user = userEvent.setup();
    render(<Harness initial="999" />);
    await user.click(box(3));
    await user.paste(text);
    expect(value()).toBe(expected);
    expect(box(focused)).toHaveFocus();
  });

  it("treats several characters arriving in one box (autofill) like a paste", () => {
    const log: string[] = [];
    render(<Harness log={log} />);
    fireEvent.change(box(1), { target: { value: "987 654 3" } });
    expect(log).toEqual(["987654"]);
    expect(box(6)).toHaveFocus();
  });

  it("replaces the digit of a box typed into without selecting it first", () => {
    const log: string[] = [];
    render(<Harness initial="123456" log={log} />);
    // The browser puts the new digit after the old one when the caret sits at the end of the box.
    fireEvent.change(box(3), { target: { value: "37" } });
    expect(log).toEqual(["127456"]);
  });

  it("clears with Backspace, then steps back into the previous box", async () => {
    const user = userEvent.setup();
    render(<Harness initial="12" />);
    await user.click(box(3));
    await user.keyboard("{Backspace}");
    expect(value()).toBe("1");
    expect(box(2)).toHaveFocus();
    await user.keyboard("{Backspace}");
    expect(value()).toBe("");
    expect(box(1)).toHaveFocus();
    await user.keyboard("{Backspace}");
    expect(value()).toBe("");
    expect(box(1)).toHaveFocus();
  });

  it("clears a filled box in place with Backspace", async () => {
    const user = userEvent.setup();
    render(<Harness initial="123" />);
    await user.click(box(2));
    await user.keyboard("{Backspace}");
    expect(value()).toBe("13");
    expect(box(2)).toHaveFocus();
  });

  it("moves with the arrows without passing the ends, selecting the box's digit", async () => {
    const user = userEvent.setup();
    render(<Harness initial="123456" />);
    await user.click(box(1));
    await user.keyboard("{ArrowLeft}");
    expect(box(1)).toHaveFocus();
    await user.keyboard("{ArrowRight}{ArrowRight}");
    expect(box(3)).toHaveFocus();
    expect([box(3).selectionStart, box(3).selectionEnd]).toEqual([0, 1]);
    await user.click(box(6));
    await user.keyboard("{ArrowRight}");
    expect(box(6)).toHaveFocus();
  });
});
