import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ExpandableDialog, type ExpandableDialogProps } from "./expandable-dialog";

afterEach(cleanup);
// The body's height animation measures the page, and jsdom has no scrolling.
beforeAll(() => {
  window.scrollTo = () => {};
});

function Harness(props: Partial<ExpandableDialogProps>) {
  const [open, setOpen] = React.useState(true);
  const [title, setTitle] = React.useState("");
  return (
    <>
      <button onClick={() => setOpen(true)}>reopen</button>
      <ExpandableDialog
        open={open}
        onOpenChange={setOpen}
        headerValue={title}
        onHeaderChange={setTitle}
        {...props}
      />
    </>
  );
}

describe("ExpandableDialog", () => {
  it("starts collapsed, expands, and is collapsed again after closing and reopening", async () => {
    const user = userEvent.setup();
    render(<Harness showMoreContent={<p>More fields</p>}>{<p>Description</p>}</Harness>);
    expect(screen.queryByText("Description")).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Show more" }));
    expect(screen.getByText("Description")).toBeInTheDocument();
    expect(screen.getByText("More fields")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Show less" })).toBeInTheDocument();

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "reopen" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.queryByText("Description")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Show more" })).toBeInTheDocument();
  });

  it("leaves a controlled expansion to its owner", async () => {
    const user = userEvent.setup();
    const onShowMoreToggle = vi.fn();
    const { rerender } = render(
      <Harness showMoreExpanded onShowMoreToggle={onShowMoreToggle}>
        <p>Description</p>
      </Harness>,
    );
    expect(screen.getByText("Description")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Show less" }));
    expect(onShowMoreToggle).toHaveBeenCalledWith(false);
    // The owner has not changed its mind yet: still expanded.
    expect(screen.getByText("Description")).toBeInTheDocument();
    rerender(
      <Harness showMoreExpanded={false} onShowMoreToggle={onShowMoreToggle}>
        <p>Description</p>
      </Harness>,
    );
    await waitFor(() => expect(screen.queryByText("Description")).not.toBeInTheDocument());
  });

  it("has no toggle without a body", () => {
    render(<Harness footerLeftActions={<span>left</span>} />);
    expect(screen.getByText("left")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Show/ })).not.toBeInTheDocument();
  });

  it.each([
    ["a plain title", {}, true],
    ["a disabled title", { headerDisabled: true }, false],
    ["the checkbox shown", { showCheckbox: true, onCheckboxChange: () => {} }, false],
  ])("with %s the title input is focused on open: %s", (_name, props, focused) => {
    render(<Harness headerPlaceholder="Task name" {...props} />);
    const input = screen.getByPlaceholderText("Task name");
    if (focused) expect(input).toHaveFocus();
    else expect(input).not.toHaveFocus();
  });

  it("shows the checkbox only with its handler and strikes the title through when checked", async () => {
    const user = userEvent.setup();
    const onCheckboxChange = vi.fn();
    const { rerender } = render(<Harness showCheckbox headerValue="Write report" />);
    expect(screen.queryByRole("checkbox")).not.toBeInTheDocument();

    rerender(<Harness showCheckbox headerValue="Write report" checkboxChecked onCheckboxChange={onCheckboxChange} />);
    expect(screen.getByDisplayValue("Write report")).toHaveClass("line-through");
    await user.click(screen.getByRole("checkbox"));
    expect(onCheckboxChange).toHaveBeenCalledWith(false);
  });

  it("shows the floating actions and the keyboard hints while open", async () => {
    const user = userEvent.setup();
    render(
      <Harness
        actionButtons={<button>Create</button>}
        topLeftActions={<button>Focus</button>}
        keyboardHints={<span>Enter to save</span>}
      />,
    );
    expect(screen.getByRole("button", { name: "Create" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Focus" })).toBeInTheDocument();
    // The hints never take a click, so a click on them cannot close the dialog as an outside click.
    expect(screen.getByText("Enter to save").parentElement).toHaveClass("pointer-events-none");
    await user.keyboard("{Escape}");
    expect(screen.queryByText("Enter to save")).not.toBeInTheDocument();
  });

  it("hands the title and its keys to the owner", async () => {
    const user = userEvent.setup();
    const onKeyDown = vi.fn();
    render(<Harness onKeyDown={onKeyDown} />);
    await user.keyboard("Plan{Enter}");
    expect(screen.getByPlaceholderText("Title")).toHaveValue("Plan");
    expect(onKeyDown).toHaveBeenLastCalledWith(expect.objectContaining({ key: "Enter" }));
  });
});
