import * as React from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { FilterCondition, SourceProperty } from "@/lib/types";
import { DisplayPropertyPicker } from "./display-property-picker";
import { FilterConditionEditor } from "./filter-condition-editor";

const schema: SourceProperty[] = [
  { id: "title", name: "Name", type: "title" },
  { id: "owner", name: "Owner", type: "date" },
  { id: "points", name: "Points", type: "number" },
  { id: "area", name: "Area", type: "select", options: [{ id: "a", name: "" }, { id: "b", name: "Ops" }] },
  { id: "files", name: "Files", type: "files" },
];

/** The editor over a list it keeps itself, as the settings dialog does; `latest` holds every list handed out. */
function Editor({ initial, latest }: { initial: FilterCondition[]; latest: FilterCondition[][] }) {
  const [conditions, setConditions] = React.useState(initial);
  return (
    <QueryClientProvider client={new QueryClient()}>
      <FilterConditionEditor
        provider="notion"
        configId="config-1"
        schema={schema}
        conditions={conditions}
        onChange={(next) => {
          latest.push(next);
          setConditions(next);
        }}
      />
    </QueryClientProvider>
  );
}

describe("FilterConditionEditor", () => {
  it("marks a condition whose property changed type as missing, and one on a removed property", () => {
    render(
      <Editor
        latest={[]}
        initial={[
          { propertyId: "owner", propertyName: "Owner", propertyType: "people", operator: "contains", value: "@me", valueLabel: "Me" },
          { propertyId: "gone", propertyName: "Gone", propertyType: "title", operator: "is_empty" },
          { propertyId: "points", propertyName: "Points", propertyType: "number", operator: "is_empty" },
        ]}
      />,
    );
    const rows = screen.getAllByTestId("filter-condition");
    const property = (row: HTMLElement) => within(row).getByRole("combobox", { name: "Property" });
    expect([rows.map((row) => property(row).getAttribute("data-missing"))]).toEqual([["true", "true", null]]);
    expect(property(rows[0]).textContent).toBe("Missing property");
    expect(property(rows[2]).textContent).toContain("Points");
    // The operator of the condition's own type still shows, with its value.
    expect(within(rows[0]).getByRole("combobox", { name: "Operator" }).textContent).toBe("contains");
    expect(within(rows[0]).getByRole("button", { name: "Me" })).toBeTruthy();
    expect(within(rows[0]).getAllByText("where")).toHaveLength(1);
    expect(within(rows[1]).getByText("and")).toBeTruthy();
  });

  it("stores a typed number as a number, keeps 0, and drops the value of an emptied field", () => {
    const latest: FilterCondition[][] = [];
    render(<Editor latest={latest} initial={[{ propertyId: "points", propertyName: "Points", propertyType: "number", operator: "greater_than" }]} />);
    const field = screen.getByRole("spinbutton", { name: "Value" });
    fireEvent.change(field, { target: { value: "3" } });
    expect(latest.at(-1)![0].value).toBe(3);
    fireEvent.change(field, { target: { value: "0" } });
    expect(latest.at(-1)![0].value).toBe(0);
    fireEvent.change(field, { target: { value: "" } });
    expect(latest.at(-1)![0]).not.toHaveProperty("value");
    expect((field as HTMLInputElement).value).toBe("");
  });

  it("adds a condition on the first filterable property when there is no people property, and removes rows", () => {
    const latest: FilterCondition[][] = [];
    render(<Editor latest={latest} initial={[]} />);
    expect(screen.getByText(/No filter — every row of the table will be listed\. Add a condition like/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add condition" }));
    expect(latest.at(-1)).toEqual([{ propertyId: "title", propertyName: "Name", propertyType: "title", operator: "contains" }]);
    expect(screen.getByRole("textbox", { name: "Value" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Remove condition" }));
    expect(latest.at(-1)).toEqual([]);
  });

  it("shows an option value of a select by name, even an option named with the empty text", () => {
    render(<Editor latest={[]} initial={[{ propertyId: "area", propertyName: "Area", propertyType: "select", operator: "equals", value: "Ops" }]} />);
    expect(screen.getByRole("combobox", { name: "Value" }).textContent).toBe("Ops");
  });
});

describe("DisplayPropertyPicker", () => {
  const properties: SourceProperty[] = ["a", "b", "c", "d"].map((id) => ({ id, name: id.toUpperCase(), type: "select" }));

  it("disables the others at three and counts no vanished property", () => {
    const { rerender } = render(<DisplayPropertyPicker schema={properties} selectedIds={["a", "b", "c"]} onChange={() => {}} />);
    expect(screen.getByText("Shown on each card in the side panel — 3/3 selected.")).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: "D" }).hasAttribute("disabled")).toBe(true);
    rerender(<DisplayPropertyPicker schema={properties} selectedIds={["gone", "a", "b"]} onChange={() => {}} />);
    expect(screen.getByText("Shown on each card in the side panel — 2/3 selected.")).toBeTruthy();
    expect(screen.getByRole("checkbox", { name: "D" }).hasAttribute("disabled")).toBe(false);
  });
});
