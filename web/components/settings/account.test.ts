// @vitest-environment node
import { describe, expect, it } from "vitest";

import { displayNameOf, initialsOf } from "./account";
import { TIMEZONES, timezoneOptions } from "./timezones";

describe("initialsOf", () => {
  it.each([
    ["two words", "Ada Lovelace", "ada@x.io", "AL"],
    ["as typed, not upper-cased", "ada", "ada@x.io", "a"],
    ["only the first two words", "jean paul sartre", null, "jp"],
    ["empty words skipped", "  ada   lovelace ", null, "al"],
    ["no name: the e-mail's letter in upper case", null, "bob@x.io", "B"],
    ["a blank name counts as none", "   ", "bob@x.io", "B"],
    ["neither", "", null, "U"],
    ["a letter outside the basic plane stays whole", "😀 smile", null, "😀s"],
  ])("%s", (_case, name, email, initials) => {
    expect(initialsOf(name, email)).toBe(initials);
  });

  it("names the account User without a name", () => {
    expect(displayNameOf(null)).toBe("User");
    expect(displayNameOf("Ada")).toBe("Ada");
  });
});

describe("timezoneOptions", () => {
  const values = (options: { value: string }[]) => options.map((option) => option.value);

  it("is the table, in its order, for a known browser zone", () => {
    expect(timezoneOptions("Europe/Paris", "Asia/Tokyo")).toEqual(TIMEZONES);
    expect(TIMEZONES).toHaveLength(30);
  });

  it("puts an unknown browser zone first, marked", () => {
    const options = timezoneOptions("Europe/Lisbon", "Europe/Paris");
    expect(options[0]).toEqual({ value: "Europe/Lisbon", label: "Europe/Lisbon (Browser)" });
    expect(options).toHaveLength(31);
  });

  it("keeps a stored zone that neither the table nor the browser offers", () => {
    expect(values(timezoneOptions("Europe/Lisbon", "Africa/Nairobi")).slice(0, 3)).toEqual([
      "Europe/Lisbon",
      "Africa/Nairobi",
      "Europe/Paris",
    ]);
    expect(values(timezoneOptions("Europe/Lisbon", "Europe/Lisbon")).filter((v) => v === "Europe/Lisbon")).toHaveLength(1);
    expect(timezoneOptions(null, undefined)).toEqual(TIMEZONES);
  });
});
