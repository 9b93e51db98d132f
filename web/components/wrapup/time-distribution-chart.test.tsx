import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { Task } from "@/lib/types";
import { TimeDistributionChart } from "./time-distribution-chart";

const DAY = new Date(2025, 2, 5);
const task = (id: string, duration: number | null): Task => ({
  id, title: id, description: null, status: "done", type: "normal", scheduledDate: null, deadlineType: null,
  deadlineSetAt: null, duration, tag: null, createdAt: "", updatedAt: "", completedAt: "2025-03-05T12:00:00+01:00",
  seriesId: null, externalSource: null, externalKey: null, externalUrl: null, externalConfigId: null, externalSyncError: null,
});

describe("TimeDistributionChart", () => {
  it.each<[string, Task[], boolean]>([
    ["no finished task", [], true],
    ["finished tasks of no minutes", [task("a", 0), task("b", 0)], true],
    ["a finished task without duration (30 minutes)", [task("a", null)], false],
  ])("%s", (_name, tasks, empty) => {
    // The user's zone is the default one (Paris); the tasks finish at noon there, on the chart's day.
    render(<TimeDistributionChart tasks={tasks} tags={[]} date={DAY} />);
    expect(screen.queryByText("No completed tasks yet") !== null).toBe(empty);
    expect(screen.queryByText("30min") !== null).toBe(!empty);
  });
});
