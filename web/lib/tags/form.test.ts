// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Tag } from "@/lib/types";
import { changedTagFields, DEFAULT_TAG_COLOR, initialTagForm, isContextDialog, TAG_COLORS, tagRequestBody } from "./form";

const work: Tag = { id: "t1", name: "Work", color: "#2196F3", isPersonal: true, isDefault: true, parentId: null };

describe("tag form rules", () => {
  it("starts a new tag empty with the default colour, which no swatch offers", () => {
    expect(initialTagForm(null)).toEqual({ name: "", color: "#E17C4F", isPersonal: false, isDefault: false });
    expect(TAG_COLORS).toHaveLength(26);
    expect(TAG_COLORS).not.toContain(DEFAULT_TAG_COLOR);
    expect(initialTagForm(work)).toEqual({ name: "Work", color: "#2196F3", isPersonal: true, isDefault: true });
  });

  it.each([
    ["context", null, true],
    ["context", "t1", true],
    ["channel", "t1", false],
    ["channel", null, true],
  ] as const)("mode %s with parent %s is a context dialog: %s", (mode, parentId, expected) => {
    expect(isContextDialog(mode, parentId)).toBe(expected);
  });

  it("sends a trimmed name; a channel never carries the flags and keeps its parent", () => {
    const form = { name: "  Launch  ", color: "#4CAF50", isPersonal: true, isDefault: true };
    expect(tagRequestBody(form, null, true)).toEqual({ name: "Launch", color: "#4CAF50", isPersonal: true, isDefault: true, parentId: null });
    expect(tagRequestBody(form, "t1", false)).toEqual({ name: "Launch", color: "#4CAF50", isPersonal: false, isDefault: false, parentId: "t1" });
  });
});

describe("changedTagFields: what an edit sends", () => {
  const channel: Tag = { id: "c1", name: "Blog", color: "#4CAF50", isPersonal: false, isDefault: false, parentId: "t1" };
  it.each([
    ["nothing changed", work, true, {}, {}],
    ["a renamed context, trimmed", work, true, { name: " Job " }, { name: "Job" }],
    ["a flag of a context", work, true, { isDefault: false }, { isDefault: false }],
    ["a channel's colour; its parent is never sent", channel, false, { color: "#E91E63" }, { color: "#E91E63" }],
  ])("%s", (_name, tag, isContext, edit, body) => {
    expect(changedTagFields({ ...initialTagForm(tag), ...edit }, tag, isContext)).toEqual(body);
  });
});
