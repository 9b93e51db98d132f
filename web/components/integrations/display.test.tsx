import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { OptionPill, OptionPillList, optionColorClasses, OPTION_COLOR_CLASSES } from "@/components/ui/option-pill";
import { TooltipProvider } from "@/components/ui/tooltip";
import { avatarColor, PersonAvatar, personInitials, ProjectAvatar } from "./avatars";
import { issueKind, IssueTypeIcon } from "./issue-type-icon";
import { priorityRank } from "@/lib/integrations/priority";
import { PriorityIcon } from "./priority-icon";
import { getIntegrationProvider, INTEGRATION_PROVIDER_LIST } from "./providers";
import { SprintPill, sprintLabel } from "./sprint-pill";
import { StatusPill } from "./status-pill";

afterEach(cleanup);

describe("priorityRank", () => {
  it.each([
    ["Highest", 0],
    ["CRITICAL", 0],
    ["Très Haute", 0],
    ["high", 1],
    ["Major", 1],
    ["haute", 1],
    ["Medium", 2],
    ["MOYENNE", 2],
    ["low", 3],
    ["Minor", 3],
    ["Basse", 3],
    ["lowest", 4],
    ["TRIVIAL", 4],
    ["très basse", 4],
    ["urgent", 2.5],
    ["", 2.5],
    [undefined, 2.5],
    [null, 2.5],
    ["constructor", 2.5],
  ])("%s ranks %s", (priority, rank) => {
    expect(priorityRank(priority)).toBe(rank);
  });

  it("sorts unknown priorities just after medium", () => {
    const names = ["low", "?", "Critical", "medium", "trivial", "high"];
    expect([...names].sort((a, b) => priorityRank(a) - priorityRank(b))).toEqual([
      "Critical", "high", "medium", "?", "low", "trivial",
    ]);
  });

  it("draws an unknown priority with the medium glyph and colour", () => {
    render(<PriorityIcon priority="Blocker" />);
    const icon = screen.getByRole("img", { name: "Blocker" });
    expect(icon).toHaveAttribute("data-level", "medium");
    expect(icon.querySelector("path")).toHaveAttribute("stroke", "#EA7D24");
  });
});

describe("IssueTypeIcon", () => {
  it.each([
    ["Bug", "bug"],
    ["bogue", "bug"],
    ["Story", "story"],
    ["IMPROVEMENT", "story"],
    ["Amélioration", "story"],
    ["Récit", "story"],
    ["Epic", "epic"],
    ["Sub-task", "task"],
    ["Subtask", "task"],
    ["Sous-tâche", "task"],
    ["Tâche", "task"],
    ["Spike", "task"],
    ["", "task"],
    [undefined, "task"],
    ["toString", "task"],
  ])("%s is a %s", (type, kind) => {
    expect(issueKind(type)).toBe(kind);
  });

  it("matches a decomposed accent too", () => {
    expect(issueKind("Sous-ta\u0302che")).toBe("task");
    expect(issueKind("Ame\u0301lioration")).toBe("story");
  });

  it("draws the kind's colour", () => {
    render(<IssueTypeIcon type="Sous-Tâche" />);
    expect(screen.getByRole("img", { name: "Sous-Tâche" }).querySelector("rect")).toHaveAttribute("fill", "#4BADE8");
  });
});

describe("avatars", () => {
  it.each([
    ["A", "#00A3BF"],
    ["Ana", "#FF5630"],
    ["Marie-Claire Dupont", "#00875A"],
    // Hashes past 2^31 must stay unsigned.
    ["Jean-Baptiste Poquelin de Molière", "#6554C0"],
    // UTF-16 code units, not code points.
    ["😀 Emoji", "#00A3BF"],
  ])("%s takes %s", (name, color) => {
    expect(avatarColor(name)).toBe(color);
  });

  it.each([
    ["  ana   maria  lopez ", "AM"],
    ["ana", "AN"],
    ["x", "X"],
    ["   ", ""],
    ["😀 smile", "😀S"],
  ])("initials of %j are %j", (name, initials) => {
    expect(personInitials(name)).toBe(initials);
  });

  it("draws the initials and the colour", () => {
    const { container } = render(
      <>
        <PersonAvatar name=" ana  lopez " />
        <ProjectAvatar name="  marketing" />
        <ProjectAvatar name="" />
      </>,
    );
    const [person, project, empty] = [...container.children] as HTMLElement[];
    expect(person).toHaveTextContent("AL");
    const rgb = (hex: string) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;
    expect(person.style.backgroundColor).toBe(rgb(avatarColor(" ana  lopez ")));
    expect(project).toHaveTextContent("M");
    expect(empty).toHaveTextContent("?");
  });
});

describe("SprintPill", () => {
  it.each([
    [{ state: "closed", startDate: "2024-05-01", endDate: "2024-05-14" }, null],
    [{ state: "active", startDate: "2024-05-01", endDate: "2024-05-14" }, "→ May 14"],
    [{ state: "active" }, "Sprint"],
    [{ state: "future", startDate: "2024-05-15", endDate: "2024-05-28" }, "May 15 → May 28"],
    [{ state: "future", startDate: "2024-05-15" }, "May 15"],
    [{ state: "future", endDate: "2024-05-28" }, "Sprint"],
    [{ state: "future", startDate: "not a date" }, "Sprint"],
    [{}, "Sprint"],
  ])("%o reads %j", (sprint, label) => {
    expect(sprintLabel(sprint)).toBe(label);
  });

  it("reads a bare day as that calendar day in every time zone", () => {
    // 2024-05-01 is May 1 whatever TZ the suite runs under; read as UTC it would be April 30 in the Americas.
    expect(sprintLabel({ state: "active", endDate: "2024-05-01" })).toBe("→ May 1");
  });

  it("draws nothing for a closed sprint and explains the others in a tooltip", async () => {
    const user = userEvent.setup();
    const { container, rerender } = render(
      <TooltipProvider delayDuration={0}>
        <SprintPill sprint={{ state: "closed" }} />
      </TooltipProvider>,
    );
    expect(container).toBeEmptyDOMElement();
    rerender(
      <TooltipProvider delayDuration={0}>
        <SprintPill sprint={{ state: "active", endDate: "2024-05-14" }} />
      </TooltipProvider>,
    );
    await user.hover(screen.getByText("→ May 14"));
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Sprint en cours");
  });
});

describe("StatusPill and option pills", () => {
  it.each([
    ["todo", "todo"],
    ["in_progress", "in_progress"],
    ["done", "done"],
    [undefined, "todo"],
    ["weird", "todo"],
  ])("category %s tints as %s", (statusCategory, shown) => {
    render(
      <TooltipProvider>
        <StatusPill status="In review" statusCategory={statusCategory} />
      </TooltipProvider>,
    );
    expect(screen.getByText("In review")).toHaveAttribute("data-category", shown);
  });

  it("draws a coloured status as that option", () => {
    render(
      <TooltipProvider>
        <StatusPill status="Blocked" statusCategory="todo" color="red" />
      </TooltipProvider>,
    );
    expect(screen.getByText("Blocked").parentElement!.className).toContain("bg-[#FFE2DD]");
  });

  it.each([
    ["purple", OPTION_COLOR_CLASSES.purple],
    ["Purple", OPTION_COLOR_CLASSES.purple],
    ["teal", OPTION_COLOR_CLASSES.default],
    ["__proto__", OPTION_COLOR_CLASSES.default],
    [null, OPTION_COLOR_CLASSES.default],
  ])("option colour %s", (color, classes) => {
    expect(optionColorClasses(color)).toBe(classes);
  });

  it("draws nothing for an empty option list", () => {
    const { container } = render(
      <TooltipProvider>
        <OptionPillList options={[]} />
        <OptionPillList options={undefined} />
      </TooltipProvider>,
    );
    expect(container).toBeEmptyDOMElement();
  });

  it("shows the option's name as text and as tooltip", async () => {
    const user = userEvent.setup();
    render(
      <TooltipProvider delayDuration={0}>
        <OptionPill option={{ name: "A rather long option name", color: "blue" }} />
      </TooltipProvider>,
    );
    await user.hover(screen.getByText("A rather long option name"));
    expect(await screen.findByRole("tooltip")).toHaveTextContent("A rather long option name");
  });
});

describe("the integration providers", () => {
  it("knows Jira and Notion by id and nothing else", () => {
    expect(INTEGRATION_PROVIDER_LIST.map((provider) => provider.id)).toEqual(["jira", "notion"]);
    expect(getIntegrationProvider("jira")?.itemNoun).toBe("ticket");
    expect(getIntegrationProvider("notion")?.groupNoun).toBe("table");
    for (const id of ["linear", "toString", "__proto__", "", null, undefined]) {
      expect(getIntegrationProvider(id)).toBeUndefined();
    }
  });
});
