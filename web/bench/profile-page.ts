// A CPU profile of one page's load for a seeded account, summed by function: where the time of a
// slow page goes. PROFILE_PATH (default /backlog/), PROFILE_TASKS (default 10000), PROFILE_PANEL
// (a side panel id, default none) and PROFILE_TOP (rows, default 30). Against E2E_SERVICE_URL.
import { PASSWORD, signInContext, verifiedUser } from "../e2e/support/accounts.ts";
import { control, launchBrowser, serviceUrl } from "../e2e/support/browser.ts";
import { seedAccount } from "./seed.ts";

const path = process.env.PROFILE_PATH ?? "/backlog/";
const tasks = Number(process.env.PROFILE_TASKS ?? 10_000);
const panel = process.env.PROFILE_PANEL ?? null;
const top = Number(process.env.PROFILE_TOP ?? 30);

async function main() {
  // The splash as a user sees it: the figures are counted after it, as they always were.
  const browser = await launchBrowser({ splash: "real" });
  const user = await verifiedUser("Profile");
  await control("seed", seedAccount(user.id, tasks));
  const context = await browser.newContext({ viewport: { width: 1600, height: 900 }, timezoneId: "Europe/Paris", locale: "en-US" });
  await signInContext(context, user.email, PASSWORD);
  await context.addInitScript((id) => localStorage.setItem("quorvel-user-settings", JSON.stringify({ rightSidebarActivePanel: id })), panel);
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send("Profiler.enable");
  await session.send("Profiler.setSamplingInterval", { interval: 500 });
  await session.send("Profiler.start");
  await page.goto(`${serviceUrl()}${path}`);
  await page.locator("[data-testid=task-card]").first().waitFor({ timeout: 300_000 });
  await page.waitForTimeout(2_000);
  const { profile } = await session.send("Profiler.stop");
  await browser.close();

  // Self time per function (and where it lives), from the samples' time deltas.
  const self = new Map<number, number>();
  profile.samples?.forEach((id, i) => self.set(id, (self.get(id) ?? 0) + (profile.timeDeltas?.[i] ?? 0)));
  const byName = new Map<string, number>();
  let total = 0;
  for (const node of profile.nodes) {
    const time = self.get(node.id) ?? 0;
    total += time;
    const { functionName, url, lineNumber, columnNumber } = node.callFrame;
    const where = url ? `${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}` : "";
    const name = `${functionName || "(anonymous)"} ${where}`.trim();
    byName.set(name, (byName.get(name) ?? 0) + time);
  }
  console.log(`${path} at ${tasks} tasks: ${(total / 1000).toFixed(0)} ms sampled`);
  const print = (rows: Map<string, number>) => {
    for (const [name, time] of [...rows].sort((a, b) => b[1] - a[1]).slice(0, top)) {
      console.log(`${(time / 1000).toFixed(1).padStart(9)} ms  ${((time / total) * 100).toFixed(1).padStart(5)} %  ${name}`);
    }
  };
  console.log("self time:");
  print(byName);

  // Total time per function, its callees included (a function on the stack twice counts once):
  // what a hot spot costs with everything it calls.
  const nodes = new Map(profile.nodes.map((node) => [node.id, node]));
  const parent = new Map<number, number>();
  for (const node of profile.nodes) for (const child of node.children ?? []) parent.set(child, node.id);
  const nameOf = (id: number) => {
    const { functionName, url, lineNumber, columnNumber } = nodes.get(id)!.callFrame;
    const where = url ? `${url.split("/").pop()}:${lineNumber + 1}:${columnNumber + 1}` : "";
    return `${functionName || "(anonymous)"} ${where}`.trim();
  };
  const inclusive = new Map<string, number>();
  for (const [id, time] of self) {
    const seen = new Set<string>();
    for (let at: number | undefined = id; at !== undefined; at = parent.get(at)) seen.add(nameOf(at));
    for (const name of seen) inclusive.set(name, (inclusive.get(name) ?? 0) + time);
  }
  console.log("total time (callees included):");
  print(inclusive);

  // The busy stretches (long tasks, roughly): runs of samples with no idle gap, each with the
  // functions that took most of it, callees included.
  const idle = new Set(profile.nodes.filter((node) => node.callFrame.functionName === "(idle)").map((node) => node.id));
  const samples = profile.samples ?? [];
  let at = profile.startTime;
  let stretch: { start: number; end: number; ids: number[] } | null = null;
  const stretches: { start: number; end: number; ids: number[] }[] = [];
  samples.forEach((id, i) => {
    at += profile.timeDeltas?.[i] ?? 0;
    if (idle.has(id)) {
      if (stretch) stretches.push(stretch);
      stretch = null;
      return;
    }
    stretch ??= { start: at, end: at, ids: [] };
    stretch.end = at;
    stretch.ids.push(id);
  });
  if (stretch) stretches.push(stretch);
  console.log("busy stretches over 50 ms:");
  for (const { start, end, ids } of stretches.filter((s) => s.end - s.start > 50_000)) {
    const rows = new Map<string, number>();
    for (const id of ids) {
      const seen = new Set<string>();
      for (let node: number | undefined = id; node !== undefined; node = parent.get(node)) seen.add(nameOf(node));
      for (const name of seen) rows.set(name, (rows.get(name) ?? 0) + 1);
    }
    const named = [...rows].filter(([name]) => !/^\(root\)/.test(name) && !/^[a-zA-Z]{1,2} /.test(name));
    const heads = named.sort((a, b) => b[1] - a[1]).slice(0, Number(process.env.PROFILE_STRETCH_TOP ?? 12)).map(([name, n]) => `${name} ${Math.round((n / ids.length) * 100)}%`);
    console.log(`  +${((start - profile.startTime) / 1000).toFixed(0)} ms, ${((end - start) / 1000).toFixed(0)} ms: ${heads.join(" | ")}`);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
