// The start-up update in three windows against the real updater plugin (run by
// its native test host behind the simulated shell) and a package that the test
// signs with minisign and publishes on the dev-service: the toasts and their
// percentages come from the plugin's own progress events, main installs while
// the other windows neither check nor take the update, and the installed tree
// holds the new program.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import type { Browser, Page } from "playwright-core";
import { control, launchBrowser, screenshot, serviceUrl } from "./support/browser.ts";
import { HARNESS_PATH, loadHarness, serveHarness } from "./support/harness.ts";
import { SimulatedShell, WINDOW_LABELS, type WindowLabel } from "./support/shell.ts";

const root = join(import.meta.dirname, "..", "..");
const hostProgram = join(root, process.env.QUORVEL_BUILD_DIR ?? "build", "native", "updater", "updater_bridge_host");
const hasMinisign = (() => {
  try {
    execFileSync("minisign", ["-v"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
})();
const missing = !existsSync(hostProgram)
  ? `the native test host is not built (${hostProgram}; make native builds it)`
  : !hasMinisign
    ? "minisign is not installed (scripts/install-deps.sh installs it)"
    : false;

type Outgoing = { id: number; ok: boolean; value: unknown } | { event: string; target: string | null; payload: unknown };

/** The updater plugin in its native host: calls go in on stdin, answers and events come out on stdout, in order. */
class NativeUpdater {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<number, { resolve(value: unknown): void; reject(error: Error): void }>();
  private nextId = 1;
  private delivered: Promise<void> = Promise.resolve();

  constructor(args: string[], onEvent: (target: string, event: string, payload: unknown) => Promise<void>) {
    this.child = spawn(hostProgram, args, { stdio: ["pipe", "pipe", "pipe"] });
    this.child.stderr.on("data", (chunk) => process.stderr.write(chunk));
    createInterface({ input: this.child.stdout }).on("line", (line) => {
      const message = JSON.parse(line) as Outgoing;
      // An answer settles only after the events sent before it have reached their page.
      this.delivered = this.delivered.then(async () => {
        if ("event" in message) {
          if (message.target) await onEvent(message.target, message.event, message.payload);
          return;
        }
        const call = this.pending.get(message.id);
        this.pending.delete(message.id);
        if (message.ok) call?.resolve(message.value);
        else call?.reject(new Error(String(message.value)));
      });
    });
  }

  call(window: WindowLabel, cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdin.write(JSON.stringify({ id, window, cmd, args }) + "\n");
    });
  }

  async close(): Promise<void> {
    this.child.stdin.end();
    await new Promise((resolve) => this.child.once("exit", resolve));
  }
}

const platformKey = `linux-${process.arch === "arm64" ? "aarch64" : "x86_64"}`;
const downloading = "Mise à jour 0.2.0 en cours de téléchargement…";
const installed = "Mise à jour 0.2.0 installée, redémarrage…";
const percentOf = (text: string) => Number(/^Mise à jour 0\.2\.0 — (\d+)%$/.exec(text)?.[1] ?? NaN);

describe("desktop build: the update installed by the real updater", { skip: missing }, () => {
  let browser: Browser;
  let shell: SimulatedShell;
  let updater: NativeUpdater;
  let folder: string;
  let tree: string;
  const consoleErrors = new Map<WindowLabel, string[]>();

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "quorvel-update-e2e-"));
    tree = join(folder, "prefix");
    // The installed tree and a release of a newer program, as make install and make package lay them down.
    writeFileSync(join(folder, "old"), "old program\n");
    execFileSync("bash", [join(root, "scripts/layout.sh"), join(folder, "old"), tree, join(tree, "bin")]);
    // Incompressible, so the download takes several pieces.
    writeFileSync(join(folder, "new"), Buffer.concat([Buffer.from("new program\n"), randomBytes(256 * 1024)]));
    const packageFile = join(folder, "quorvel.tar.gz");
    execFileSync("bash", [join(root, "scripts/package.sh"), join(folder, "new"), packageFile], { stdio: "ignore" });
    execFileSync("minisign", ["-G", "-W", "-p", join(folder, "key.pub"), "-s", join(folder, "key.sec")], { stdio: "ignore" });
    execFileSync("minisign", ["-S", "-s", join(folder, "key.sec"), "-m", packageFile, "-t", `quorvel 0.2.0 ${platformKey}`], { stdio: "ignore" });
    const name = `quorvel-0.2.0-${randomBytes(4).toString("hex")}.tar.gz`;
    await control("release", {
      manifest: {
        version: "0.2.0",
        notes: "Faster kanban",
        pub_date: "2026-12-01T10:00:00Z",
        platforms: {
          [platformKey]: {
            url: `${serviceUrl()}/releases/packages/${name}`,
            signature: readFileSync(`${packageFile}.minisig`).toString("base64"),
          },
        },
      },
      packages: { [name]: readFileSync(packageFile).toString("base64") },
      pieces: 5,
      pieceDelayMs: 150,
    });

    browser = await launchBrowser();
    shell = await SimulatedShell.open(browser, { path: HARNESS_PATH, setup: serveHarness });
    updater = new NativeUpdater(
      [`${serviceUrl()}/releases/latest.json`, readFileSync(join(folder, "key.pub")).toString("base64"), tree, "0.1.0-beta.17"],
      (target, event, payload) => shell.emitTo(target, event, payload),
    );
    for (const command of ["check", "download", "install", "download_and_install"]) {
      shell.handle(`plugin:updater|${command}`, (args, caller) => updater.call(caller.label, `plugin:updater|${command}`, args));
    }
    shell.handle("plugin:process|restart", () => null);
    for (const label of WINDOW_LABELS) {
      const page = shell.page(label);
      consoleErrors.set(label, []);
      page.on("console", (message) => {
        if (message.type() === "error") consoleErrors.get(label)!.push(message.text());
      });
      await loadHarness(page);
      await page.evaluate(() => window.harness.mountToaster());
    }
  });
  after(async () => {
    await control("release", {});
    await updater?.close();
    await shell?.close();
    await browser?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("every window starts its check; only main checks, downloads with its progress shown, installs and relaunches", async () => {
    const runCheck = (page: Page) => page.evaluate(() => window.harness.platform.checkForUpdates());
    // The hidden windows' pages start first, as they may at start-up: they must not take the one update.
    await Promise.all(["quick-add", "focus-bar"].map((label) => runCheck(shell.page(label as WindowLabel))));
    await runCheck(shell.page("main"));

    const toasts = new Map<WindowLabel, string[]>();
    for (const label of WINDOW_LABELS) toasts.set(label, await shell.page(label).evaluate(() => window.harness.toastTexts));
    // Main's toast: the download, its percentages as the pieces arrived, then installed.
    const texts = toasts.get("main")!;
    assert.equal(texts[0], downloading);
    assert.equal(texts[texts.length - 1], installed);
    const percents = texts.slice(1, -1).map(percentOf);
    assert.ok(percents.length >= 2, `several progress steps: ${texts.join(" | ")}`);
    assert.ok(percents.every((p, i) => Number.isInteger(p) && (i === 0 || p > percents[i - 1])), texts.join(" | "));
    assert.equal(percents[percents.length - 1], 100, "the pieces add up to the announced length");
    await screenshot(shell.page("main"), "update-installed-by-the-real-updater");

    // The other windows asked nothing and showed nothing.
    for (const label of WINDOW_LABELS.filter((l) => l !== "main")) {
      assert.deepEqual(toasts.get(label), [], label);
      assert.deepEqual(consoleErrors.get(label), [], label);
    }
    assert.deepEqual(
      shell.calls.filter((call) => call.cmd.startsWith("plugin:updater") || call.cmd.startsWith("plugin:process")).map((call) => `${call.label} ${call.cmd}`),
      ["main plugin:updater|check", "main plugin:updater|download_and_install", "main plugin:process|restart"],
    );
    assert.deepEqual(consoleErrors.get("main"), []);
    assert.equal(readFileSync(join(tree, "bin", "quorvel")).subarray(0, 12).toString(), "new program\n");
    assert.match(readFileSync(join(tree, "share/applications/com.quorvel.app.desktop"), "utf8"), new RegExp(`^Exec=${tree}/bin/quorvel %u$`, "m"));
  });
});
