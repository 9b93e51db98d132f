// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Tag } from "@/lib/types";
import { flattenTags, resolveTagPick, stripTagTrigger, tagCandidates, tagTriggerQuery } from "./tag-completion";

const tag = (id: string, name: string, parentId: string | null = null, children?: Tag[]): Tag => ({
  id, name, color: "#3b82f6", isPersonal: false, isDefault: false, parentId, children,
});

// As GET /api/tags answers: contexts with their channels.
const tree: Tag[] = [
  tag("work", "Work", null, [tag("meetings", "Meetings", "work"), tag("deep", "Deep Work", "work")]),
  tag("personal", "Personal", null, [tag("health", "Health", "personal")]),
  tag("side", "Side projects"),
];

describe("flattenTags", () => {
  it("lists each context followed by its channels, in the list's order, with display names", () => {
    expect(flattenTags(tree).map((row) => [row.tag.id, row.displayName, row.depth])).toEqual([
      ["work", "Work", 0],
      ["meetings", "Work > Meetings", 1],
      ["deep", "Work > Deep Work", 1],
      ["personal", "Personal", 0],
      ["health", "Personal > Health", 1],
      ["side", "Side projects", 0],
    ]);
  });

  it("takes only top-level elements as contexts, and nothing from a missing list", () => {
    const stray = tag("stray", "Stray", "work");
    expect(flattenTags([stray, ...tree]).some((row) => row.tag.id === "stray")).toBe(false);
    expect(flattenTags(undefined)).toEqual([]);
    expect(flattenTags(null)).toEqual([]);
  });
});

describe("the title's tag trigger", () => {
  it.each([
    ["Call #wo", "wo"],
    ["Call #", ""],
    ["#", ""],
    ["Call #Wo_2", "wo_2"],
    ["C#", ""],
    ["#one #two", "two"],
    ["Call #wo ", null],
    ["Call #wé", null],
    ["Call #w-", null],
    ["Call wo", null],
    ["", null],
  ])("%j gives the query %j", (text, query) => {
    expect(tagTriggerQuery(text)).toBe(query);
  });

  it.each([
    ["Call #wo", "Call "],
    ["Call#wo", "Call"],
    ["#", ""],
    ["#one #two", "#one "],
    ["Call #wo ", "Call #wo "],
  ])("stripping %j leaves %j", (text, rest) => {
    expect(stripTagTrigger(text)).toBe(rest);
  });
});

describe("tagCandidates", () => {
  const rows = flattenTags(tree);
  const ids = (query: string, selected?: string | null) => tagCandidates(rows, query, selected).map((row) => row.tag.id);

  it("offers every tag but the selected one for a bare '#'", () => {
    expect(ids("")).toEqual(["work", "meetings", "deep", "personal", "health", "side"]);
    expect(ids("", "meetings")).toEqual(["work", "deep", "personal", "health", "side"]);
  });

  it.each([
    ["a context's name brings its channels along", "wo", null, ["work", "meetings", "deep"]],
    ["without case", "WO", null, ["work", "meetings", "deep"]],
    ["a channel's name alone keeps only the channel", "heal", null, ["health"]],
    ["the selected tag stays out", "wo", "work", ["meetings", "deep"]],
    ["nothing matches", "zzz", null, []],
  ])("%s", (_name, query, selected, expected) => {
    expect(ids(query, selected)).toEqual(expected);
  });
});

describe("resolveTagPick", () => {
  const rows = flattenTags(tree);

  it.each([
    ["no-tag", { kind: "no-tag" }],
    ["manage-tags", { kind: "manage" }],
    ["health", { kind: "tag", tag: rows[4].tag }],
    // Picked from a list that no longer holds it (deleted meanwhile): the task is left without a tag.
    ["deleted-meanwhile", { kind: "no-tag" }],
    ["", { kind: "no-tag" }],
  ])("%j", (value, pick) => {
    expect(resolveTagPick(value, rows)).toEqual(pick);
  });
});
