import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";

import { Button } from "@/components/ui/button";

import { AlertProvider, useAlert } from "./alert-provider";

function setup() {
  const wrapper = ({ children }: { children: ReactNode }) => <AlertProvider>{children}</AlertProvider>;
  const { result } = renderHook(() => useAlert(), { wrapper });
  return { alert: () => result.current, user: userEvent.setup() };
}

/** Starts a request and, once its dialog is on screen, hands back the answer's promise (wrapped, so it is not awaited). */
async function ask<T>(start: () => Promise<T>, title: string): Promise<{ answer: Promise<T> }> {
  let answer!: Promise<T>;
  act(() => {
    answer = start();
  });
  await screen.findByRole("dialog", { name: title });
  return { answer };
}

describe("useAlert: confirm", () => {
  it.each([
    ["the confirm button", "Confirm", true],
    ["the cancel button", "Cancel", false],
  ])("answers %s", async (_name, button, expected) => {
    const { alert, user } = setup();
    const { answer } = await ask(() => alert().confirm({ title: "Delete the task?", description: "This cannot be undone." }), "Delete the task?");
    expect(screen.getByText("This cannot be undone.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: button }));
    await expect(answer).resolves.toBe(expected);
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  });

  it("answers false on Escape, and uses the given labels", async () => {
    const { alert, user } = setup();
    const { answer } = await ask(() => alert().confirm({ title: "Leave?", confirmLabel: "Leave", cancelLabel: "Stay" }), "Leave?");
    expect(screen.getByRole("button", { name: "Leave" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Stay" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    await expect(answer).resolves.toBe(false);
  });

  it("settles an open request as cancelled when a second one of the same kind arrives", async () => {
    const { alert, user } = setup();
    const { answer: first } = await ask(() => alert().confirm({ title: "First?" }), "First?");
    const { answer: second } = await ask(() => alert().confirm({ title: "Second?" }), "Second?");
    await expect(first).resolves.toBe(false);
    await user.click(screen.getByRole("button", { name: "Confirm" }));
    await expect(second).resolves.toBe(true);
  });
  it("a cancelled question frees the press that asked it: pressing again at once asks again", async () => {
    const sent = vi.fn();
    function Delete() {
      const { confirm } = useAlert();
      return <Button onPress={async () => (await confirm({ title: "Delete the task?" })) && sent()}>Delete</Button>;
    }
    render(<AlertProvider><Delete /></AlertProvider>);
    const user = userEvent.setup();
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await screen.findByRole("dialog", { name: "Delete the task?" });
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
    // Well within a double click's interval of the first press.
    await user.click(screen.getByRole("button", { name: "Delete" }));
    await screen.findByRole("dialog", { name: "Delete the task?" });
    await user.click(screen.getByRole("button", { name: "Confirm" }));
    await waitFor(() => expect(sent).toHaveBeenCalledOnce());
  });
});

describe("useAlert: choose", () => {
  it("lists the options in order, focuses the first, and answers the chosen id", async () => {
    const { alert, user } = setup();
    const { answer } = await ask(
      () =>
        alert().choose({
          title: "Move the task",
          options: [
            { id: "today", title: "Today", description: "Keep it on the board" },
            { id: "delete", title: "Delete", variant: "destructive" },
          ],
        }),
      "Move the task",
    );
    const today = screen.getByRole("button", { name: /Today/ });
    const remove = screen.getByRole("button", { name: /Delete/ });
    expect(today.compareDocumentPosition(remove) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    await waitFor(() => expect(today).toHaveFocus());
    expect(remove.className).toMatch(/text-danger/);
    await user.click(remove);
    await expect(answer).resolves.toBe("delete");
  });

  it("with no options shows only the cancel button and answers null", async () => {
    const { alert, user } = setup();
    const { answer } = await ask(() => alert().choose({ title: "Nothing to pick", options: [] }), "Nothing to pick");
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Annuler"]);
    await user.click(screen.getByRole("button", { name: "Annuler" }));
    await expect(answer).resolves.toBeNull();
  });
});

describe("useAlert: confirmRescheduleEvents", () => {
  const events = [
    { id: "e1", startTime: new Date(2025, 0, 6, 9, 0), endTime: new Date(2025, 0, 6, 9, 30) },
    { id: "e2", startTime: new Date(2025, 0, 6, 13, 5), endTime: new Date(2025, 0, 6, 14, 0) },
    { id: "e3", startTime: new Date(2025, 0, 6, 17, 45).toISOString(), endTime: new Date(2025, 0, 6, 18, 15).toISOString() },
  ];

  it("lists one time row per event and answers with the button pressed", async () => {
    const { alert, user } = setup();
    const { answer: keep } = await ask(() => alert().confirmRescheduleEvents({ taskTitle: "Write the plan", events }), "Events planifies aujourd'hui");
    expect(screen.getAllByTestId("reschedule-event").map((row) => row.textContent)).toEqual([
      "09:00 - 09:30",
      "13:05 - 14:00",
      "17:45 - 18:15",
    ]);
    expect(screen.getByText('"Write the plan"')).toHaveClass("font-medium");
    await user.click(screen.getByRole("button", { name: "Garder les events" }));
    await expect(keep).resolves.toEqual({ confirmed: true, deleteEvents: false });

    const { answer: remove } = await ask(() => alert().confirmRescheduleEvents({ taskTitle: "Write the plan", events }), "Events planifies aujourd'hui");
    await user.click(screen.getByRole("button", { name: "Supprimer les events" }));
    await expect(remove).resolves.toEqual({ confirmed: true, deleteEvents: true });
  });

  it("answers not confirmed when closed with Escape", async () => {
    const { alert, user } = setup();
    const { answer } = await ask(() => alert().confirmRescheduleEvents({ taskTitle: "T", events }), "Events planifies aujourd'hui");
    await user.keyboard("{Escape}");
    await expect(answer).resolves.toEqual({ confirmed: false, deleteEvents: false });
  });
});

describe("useAlert outside its provider", () => {
  it("throws an error that names the provider", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const Broken = () => {
      useAlert();
      return null;
    };
    expect(() => render(<Broken />)).toThrow("useAlert must be used within an AlertProvider");
    error.mockRestore();
  });
});
