import { afterEach, describe, expect, it, vi } from "vitest";
import * as React from "react";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { CalendarConnection } from "@/lib/types";
import { CalendarSetupDialog } from "./calendar-setup-dialog";

afterEach(cleanup);

const connection = (id: string, name: string): CalendarConnection => ({
  id, name, provider: "google", calendarId: `${id}@group.calendar.google.com`, isActive: false, isExportTarget: false,
  needsReauth: false,
});
const calendars = [connection("a", "Work"), connection("b", "Family"), connection("c", "Holidays")];

function Harness({ onComplete }: { onComplete: (ids: string[], exportId: string | null) => Promise<void> }) {
  const [open, setOpen] = React.useState(true);
  return (
    <>
      <button onClick={() => setOpen(true)}>reopen</button>
      <CalendarSetupDialog open={open} onOpenChange={setOpen} calendars={calendars} onComplete={onComplete} />
    </>
  );
}

const card = (name: RegExp | string) => screen.getByRole("checkbox", { name });
const choice = (name: RegExp | string) => screen.getByRole("radio", { name });

describe("CalendarSetupDialog", () => {
  it("completes with the calendars in the order picked and the export choice, then starts afresh", async () => {
    const user = userEvent.setup();
    const onComplete = vi.fn(async () => {});
    render(<Harness onComplete={onComplete} />);

    expect(screen.getByRole("button", { name: "Next" })).toBeDisabled();
    await user.click(card(/Holidays/));
    await user.click(card(/Work/));
    expect(screen.getByText("google • c@group.calendar.google.com")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Next" }));

    // Step 2 offers "No automatic export" (chosen) and the selected calendars in list order.
    expect(screen.getAllByRole("radio").map((r) => r.textContent)).toEqual([
      "No automatic exportTasks won't be exported to any calendar",
      "Workgoogle • a@group.calendar.google.com",
      "Holidaysgoogle • c@group.calendar.google.com",
    ]);
    expect(choice(/No automatic export/)).toHaveAttribute("aria-checked", "true");
    await user.click(choice(/Holidays/));
    await user.click(screen.getByRole("button", { name: "Complete Setup" }));

    expect(onComplete).toHaveBeenCalledWith(["c", "a"], "c");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await user.click(screen.getByText("reopen"));
    expect(card(/Work/)).toHaveAttribute("aria-checked", "false");
    expect(screen.getByRole("button", { name: "Next" })).toBeDisabled();
  });

  it("refuses an export calendar that was unselected afterwards, without saving", async () => {
    const user = userEvent.setup();
    const onComplete = vi.fn(async () => {});
    render(<Harness onComplete={onComplete} />);
    await user.click(card(/Work/));
    await user.click(card(/Family/));
    await user.click(screen.getByRole("button", { name: "Next" }));
    await user.click(choice(/Family/));
    await user.click(screen.getByRole("button", { name: "Back" }));
    await user.click(card(/Family/));
    await user.click(screen.getByRole("button", { name: "Next" }));
    await user.click(screen.getByRole("button", { name: "Complete Setup" }));

    expect(screen.getByRole("alert")).toHaveTextContent("Export calendar must be one of the selected calendars");
    expect(onComplete).not.toHaveBeenCalled();
    // A new choice clears the message, and "No automatic export" saves without an export id.
    await user.click(choice(/No automatic export/));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Complete Setup" }));
    expect(onComplete).toHaveBeenCalledWith(["a"], null);
  });

  it("stays open with its choices when saving fails, and keeps them when closed without completing", async () => {
    const user = userEvent.setup();
    let fail!: (error: Error) => void;
    const onComplete = vi.fn(() => new Promise<void>((_resolve, reject) => { fail = reject; }));
    render(<Harness onComplete={onComplete} />);
    await user.click(card(/Work/));
    await user.click(screen.getByRole("button", { name: "Next" }));
    await user.click(screen.getByRole("button", { name: "Complete Setup" }));

    expect(screen.getByRole("button", { name: "Saving..." })).toBeDisabled();
    fail(new Error("500"));
    expect(await screen.findByRole("alert")).toHaveTextContent("Failed to save calendar settings. Please try again.");
    expect(screen.getByRole("button", { name: "Complete Setup" })).toBeEnabled();

    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    await user.click(screen.getByText("reopen"));
    expect(screen.getByText("Choose a calendar where your tasks will be exported (optional)")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Back" }));
    expect(card(/Work/)).toHaveAttribute("aria-checked", "true");
  });
});
