import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";

import { TooltipProvider } from "@/components/ui/tooltip";
import type { ExternalItem } from "@/lib/types";
import { ExternalItemCard } from "./external-item-card";

afterEach(cleanup);

const base: ExternalItem = { id: "1", connectionId: "c", key: "WEB-1", title: "Fix the login", project: "Website" };

function cardText(item: ExternalItem, props: { showKey?: boolean; showSiteName?: boolean } = {}) {
  const { getByTestId } = render(
    <TooltipProvider>
      <ExternalItemCard item={item} {...props} />
    </TooltipProvider>,
  );
  return getByTestId("external-item-card").textContent;
}

describe("ExternalItemCard", () => {
  it.each([
    ["a key and its project", base, {}, "WEB-1Fix the loginWebsite"],
    ["the display key first", { ...base, displayKey: "#42" }, { showKey: false }, "#42Fix the loginWebsite"],
    ["the project without a shown key", { ...base, configId: "cfg" }, { showKey: false }, "WebsiteFix the login"],
    ["the site name when asked", { ...base, siteName: "Acme" }, { showSiteName: true }, "WEB-1Fix the loginWebsite• Acme"],
    ["no site name otherwise", { ...base, siteName: "Acme" }, {}, "WEB-1Fix the loginWebsite"],
    ["the imported badge and status", { ...base, linkedTaskId: "t1", status: "Done", statusCategory: "done" as const }, {}, "WEB-1ImportedDoneFix the loginWebsite"],
    ["no pill for a closed sprint", { ...base, sprint: { state: "closed", endDate: "2026-01-02" } }, {}, "WEB-1Fix the loginWebsite"],
    [
      "chips: options as pills, dates shortened",
      { ...base, chips: [{ id: "a", name: "Area", type: "select", displayValue: "Ops", values: [{ name: "Ops" }] }, { id: "d", name: "Due", type: "date", displayValue: "2026-03-12", rawValue: "2026-03-12" }] },
      {},
      "WEB-1Fix the loginWebsiteOpsMar 12",
    ],
  ] as [string, ExternalItem, { showKey?: boolean; showSiteName?: boolean }, string][])("shows %s", (_what, item, props, text) => {
    expect(cardText(item, props)).toBe(text);
  });
});
