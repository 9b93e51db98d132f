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

describe("TagDialog's name among its siblings", () => {
  const work: Tag = { id: "work", name: "Work", color: "#2196F3", isPersonal: false, isDefault: false, parentId: null, children: [
    { id: "deep", name: "Deep work", color: "#2196F3", isPersonal: false, isDefault: false, parentId: "work" },
  ] };
  const home: Tag = { id: "home", name: "Home", color: "#4CAF50", isPersonal: false, isDefault: false, parentId: null, children: [] };

  function open(props: { tag?: Tag | null; parentId?: string | null; mode: "context" | "channel" }) {
    const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, retry: false } } });
    client.setQueryData(["tags"], [work, home]);
    render(createElement(QueryClientProvider, { client }, createElement(TagDialog, { open: true, onOpenChange: () => {}, ...props })));
    return screen.getByPlaceholderText<HTMLInputElement>(/Project name|Work, Personal/);
  }
  const button = (name: string) => screen.getByRole("button", { name });

  it.each<[string, Parameters<typeof open>[0], string, string | null]>([
    ["a context named as another, in another case", { mode: "context" }, "  work ", 'A context named "Work" already exists'],
    ["a channel named as a sibling", { mode: "channel", parentId: "work" }, "DEEP WORK", 'This context already has a channel named "Deep work"'],
    ["a channel named as a context", { mode: "channel", parentId: "work" }, "Home", null],
    ["a channel named as one of another context", { mode: "channel", parentId: "home" }, "Deep work", null],
    ["a context renamed to its own name in another case", { mode: "context", tag: work }, "WORK", null],
  ])("%s", (_name, props, typed, error) => {
    const field = open(props);
    fireEvent.change(field, { target: { value: typed } });
    expect(field.value).toBe(typed);
    if (error) {
      expect(screen.getByRole("alert")).toHaveTextContent(error);
      expect(button(props.tag ? "Save" : "Create")).toBeDisabled();
    } else {
      expect(screen.queryByRole("alert")).not.toBeInTheDocument();
      expect(button(props.tag ? "Save" : "Create")).toBeEnabled();
    }
  });
});
