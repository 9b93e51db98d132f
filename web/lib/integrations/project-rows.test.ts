// @vitest-environment node
import { describe, expect, it } from "vitest";
import { buildProjectRows } from "./project-rows";

describe("buildProjectRows", () => {
  it("keys projects by projectKey or the key's prefix, names them by their first item, adds mapped-only ones, sorts by name", () => {
    const rows = buildProjectRows(
      [
        { key: "XYZ-1", project: "Zeta" },
        { key: "ABC-12", project: "Alpha" },
        { key: "ABC-7", project: "Alpha renamed" },
        { key: "SOLO" },
        { key: "-12", project: "Nameless" },
        { key: "WEB-3", projectKey: "WEBSITE", project: "Website" },
        { key: "", projectKey: "", project: "Empty" },
      ],
      [
        { projectKey: "OLD", projectName: "Archive" },
        { projectKey: "ABC", projectName: "Stored name" },
        { projectKey: "NEW" },
      ],
      "en",
    );
    expect(rows).toEqual([
      { key: "ABC", name: "Alpha" },
      { key: "OLD", name: "Archive" },
      { key: "NEW", name: "NEW" },
      { key: "WEBSITE", name: "Website" },
      { key: "XYZ", name: "Zeta" },
    ]);
  });

  it("names a project without a name by its key and sorts in the locale's order", () => {
    expect(buildProjectRows([{ key: "ÉTÉ-1", project: "Été" }, { key: "EAU-1", project: "eau" }, { key: "FOO-1" }], [], "fr"))
      .toEqual([{ key: "EAU", name: "eau" }, { key: "ÉTÉ", name: "Été" }, { key: "FOO", name: "FOO" }]);
  });
});
