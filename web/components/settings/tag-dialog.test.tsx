import { fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { createElement, type ReactElement } from "react";
import { describe, expect, it } from "vitest";
import type { Tag } from "@/lib/types";
import { TagDialog } from "./tag-dialog";

const chores: Tag = { id: "c1", name: "Chores", color: "#2196F3", isPersonal: false, isDefault: false, parentId: "home" };
const garden: Tag = { ...chores, id: "c2", name: "Garden" };

describe("TagDialog's form", () => {
  const client = new QueryClient();
  const wrap = (ui: ReactElement) => createElement(QueryClientProvider, { client }, ui);
  const dialog = (open: boolean, tag: Tag | null) =>
    wrap(createElement(TagDialog, { open, onOpenChange: () => {}, tag, parentId: tag?.parentId ?? null, mode: "channel" }));
  const name = () => screen.getByPlaceholderText<HTMLInputElement>(/Project name|Work, Personal/);

  it("keeps unsaved edits over a refetch of the same tag, and starts afresh on reopening or for another tag", () => {
    const view = render(dialog(true, chores));
    expect(name().value).toBe("Chores");
    fireEvent.change(name(), { target: { value: "Housework" } });

    // The list was fetched again: a new object for the same tag.
    view.rerender(dialog(true, { ...chores }));
    expect(name().value).toBe("Housework");

    view.rerender(dialog(true, garden));
    expect(name().value).toBe("Garden");

    view.rerender(dialog(false, null));
    view.rerender(dialog(true, null));
    expect(name().value).toBe("");
  });
});
