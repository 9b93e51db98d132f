// The data file as a user meets it: the service started as `make run` starts it, stopped or killed, started again.
import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import Database from "better-sqlite3";
import { DataFile, defaultDataFile } from "./data-file.ts";
import { signJwt } from "./jwt.ts";
import { DEMO_EMAIL, DEMO_USER_ID, seedData, type Data } from "./store.ts";

const SECRET = "data-file-test-secret";
const main = new URL("./main.ts", import.meta.url).pathname;
const token = signJwt({ sub: DEMO_USER_ID, email: DEMO_EMAIL, name: "Demo User", picture: null,
  exp: Math.floor(Date.now() / 1000) + 3600 }, SECRET);
const auth = { Authorization: `Bearer ${token}`, "Content-Type": "application/json" };

interface Running {
  url: string;
  child: ChildProcess;
  output: () => string;
  exited: Promise<number | null>;
}

function run(home: string, args: string[] = []): { child: ChildProcess; output: () => string; exited: Promise<number | null> } {
  const child = spawn(process.execPath, ["--import", "tsx", main, ...args], {
    env: { ...process.env, XDG_DATA_HOME: home, PORT: "0", JWT_SECRET: SECRET, QUORVEL_TEST_MODE: "0", EXPORT_DIR: home },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let text = "";
  child.stdout!.on("data", (chunk) => { text += chunk; });
  child.stderr!.on("data", (chunk) => { text += chunk; });
  // "close", not "exit": the process may be gone before everything it wrote has been read from its pipes.
  const exited = new Promise<number | null>((resolve) => child.on("close", (code) => resolve(code)));
  return { child, output: () => text, exited };
}

async function start(home: string): Promise<Running> {
  const started = run(home);
  for (;;) {
    const url = /listening on (http:\/\/\S+)/.exec(started.output())?.[1];
    if (url) return { ...started, url };
    if (started.child.exitCode !== null) throw new Error(`the service stopped: ${started.output()}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function stop(service: Running, signal: NodeJS.Signals = "SIGTERM") {
  service.child.kill(signal);
  await service.exited;
}

async function call(service: Running, method: string, path: string, body?: unknown) {
  const res = await fetch(service.url + path, { method, headers: auth, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: res.status, body: await res.json() as any };
}

const dataFileOf = (home: string) => join(home, "quorvel-dev-service", "data.sqlite");

describe("the data file", { concurrency: true }, () => {
  const homes: string[] = [];
  const newHome = () => {
    const home = mkdtempSync(join(tmpdir(), "quorvel-data-file-"));
    homes.push(home);
    return home;
  };
  after(() => { for (const home of homes) rmSync(home, { recursive: true, force: true }); });

  it("is created with the demo account, and gives back every kind of change after a restart", async () => {
    const home = newHome();
    let service = await start(home);
    assert.match(service.output(), new RegExp(`data in ${dataFileOf(home)} \\(new, with the demo account\\)`));
    const demo = await call(service, "GET", "/api/tasks");
    assert.ok(demo.body.some((t: { title: string }) => t.title === "Write the quarterly plan"));

    const created = await call(service, "POST", "/api/tasks", { title: "Call the bank", deadlineType: "next_week" });
    assert.equal(created.status, 201);
    assert.equal((await call(service, "PATCH", "/api/tasks", { id: "task-4", title: "Review the big pull request" })).status, 200);
    // A record from the middle of a list: the ones after it move up.
    assert.equal((await call(service, "DELETE", "/api/tasks?id=task-2")).status, 200);
    assert.equal((await call(service, "PATCH", "/api/user/settings", { themeMode: "dark" })).status, 200);
    const tasks = await call(service, "GET", "/api/tasks");
    const events = await call(service, "GET", "/api/calendar-events?start=2000-01-01T00:00:00Z&end=2100-01-01T00:00:00Z");
    await stop(service);

    service = await start(home);
    try {
      assert.doesNotMatch(service.output(), /new, with the demo account/);
      assert.deepEqual(await call(service, "GET", "/api/tasks"), tasks);
      assert.deepEqual(await call(service, "GET", "/api/calendar-events?start=2000-01-01T00:00:00Z&end=2100-01-01T00:00:00Z"), events);
      assert.equal((await call(service, "GET", "/api/user/settings")).body.themeMode, "dark");
      const titles = tasks.body.map((t: { title: string }) => t.title);
      assert.ok(titles.includes("Call the bank") && titles.includes("Review the big pull request") && !titles.includes("Team sync"));
    } finally {
      await stop(service);
    }
  });

  it("keeps every answered write of a burst cut short by SIGKILL", async () => {
    const home = newHome();
    let service = await start(home);
    const answered: string[] = [];
    let sent = 0;
    const worker = async () => {
      while (sent < 400) {
        sent += 1;
        try {
          const res = await call(service, "POST", "/api/tasks", { title: `Burst ${sent}` });
          if (res.status === 201) answered.push(res.body.id);
          if (answered.length === 40) service.child.kill("SIGKILL");
        } catch {
          return; // the connection went with the process
        }
      }
    };
    await Promise.all(Array.from({ length: 8 }, worker));
    await service.exited;
    assert.ok(answered.length >= 40, "the burst ran until the kill");

    service = await start(home);
    try {
      const ids = new Set((await call(service, "GET", "/api/tasks")).body.map((t: { id: string }) => t.id));
      assert.deepEqual(answered.filter((id) => !ids.has(id)), []);
    } finally {
      await stop(service);
    }
  });

  it("refuses a second service on the same file, and that one writes nothing", async () => {
    const home = newHome();
    const first = await start(home);
    try {
      const second = run(home);
      assert.equal(await second.exited, 1);
      assert.match(second.output(), new RegExp(`${dataFileOf(home)} is in use by another dev-service`));
      assert.equal((await call(first, "POST", "/api/tasks", { title: "Still mine" })).status, 201);
    } finally {
      await stop(first);
    }
  });

  describe("a file it cannot read stops the service, naming the file, and is left as it was", { concurrency: true }, () => {
    const damaged: [string, (path: string) => void][] = [
      ["bytes that are no database", (path) => writeFileSync(path, "not a database at all, but a shopping list\n".repeat(200))],
      ["a data file cut short", (path) => {
        writeFileSync(path, readFileSync(path).subarray(0, 4096 + 100));
      }],
      ["a database of something else", (path) => {
        rmSync(path);
        const db = new Database(path);
        db.exec("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
        db.close();
      }],
      ["a record that is not JSON", (path) => {
        const db = new Database(path);
        db.prepare("UPDATE records SET body = '{\"id\": ' WHERE collection = 'tasks' AND position = 0").run();
        db.close();
      }],
      ["a folder in its place", (path) => { rmSync(path); mkdirSync(path); }],
    ];
    for (const [name, damage] of damaged) {
      it(name, async () => {
        const home = newHome();
        const path = dataFileOf(home);
        // Enough records to span several pages, so that a cut file loses some.
        const { file, data } = DataFile.open(path, () => seedData());
        file.save({ ...data, tasks: [...data.tasks, ...Array.from({ length: 30 }, (_, i) => ({ ...data.tasks[0], id: `filler-${i}`,
          title: `Filler ${i} ${"x".repeat(400)}` }))] });
        file.close();
        damage(path);
        const before = isDirectory(path) ? null : readFileSync(path);

        const refused = run(home);
        assert.equal(await refused.exited, 1);
        assert.match(refused.output(), new RegExp(`\\[dev-service\\] .*the data file ${path}`));
        assert.doesNotMatch(refused.output(), /listening/);
        if (before) assert.ok(readFileSync(path).equals(before), "the file is unchanged");
        else assert.ok(isDirectory(path));
      });
    }
  });

  it("is filled with the demo data anew by --reset-demo; an unreadable one is kept beside it", async () => {
    const home = newHome();
    let service = await start(home);
    await call(service, "POST", "/api/tasks", { title: "Gone after the reset" });
    await stop(service);

    const reset = run(home, ["--reset-demo"]);
    assert.equal(await reset.exited, 0);
    assert.match(reset.output(), new RegExp(`demo data is back in ${dataFileOf(home)}`));
    service = await start(home);
    const titles = (await call(service, "GET", "/api/tasks")).body.map((t: { title: string }) => t.title);
    assert.ok(titles.includes("Team sync") && !titles.includes("Gone after the reset"));

    const busy = run(home, ["--reset-demo"]);
    assert.equal(await busy.exited, 1, "a running service keeps its file");
    assert.match(busy.output(), /in use by another dev-service/);
    await stop(service);

    const path = dataFileOf(home);
    writeFileSync(path, "garbage");
    const again = run(home, ["--reset-demo"]);
    assert.equal(await again.exited, 0);
    const kept = /kept as (\S+)/.exec(again.output())?.[1];
    assert.ok(kept && readFileSync(kept, "utf8") === "garbage", again.output());
    service = await start(home);
    try {
      assert.equal((await call(service, "GET", "/api/tasks")).status, 200);
    } finally {
      await stop(service);
    }
  });
});

const isDirectory = (path: string) => statSync(path).isDirectory();

describe("DataFile", () => {
  let dir: string;
  before(() => { dir = mkdtempSync(join(tmpdir(), "quorvel-data-file-unit-")); });
  after(() => rmSync(dir, { recursive: true, force: true }));

  it("keeps new fields and collections, starts a collection it lacks empty, and drops one that went away", () => {
    const path = join(dir, "shapes.sqlite");
    const seed = () => seedData(new Date("2024-05-06T08:00:00Z"));
    const { file, data, created } = DataFile.open(path, seed);
    assert.ok(created);
    const grown = { ...data, tasks: data.tasks.map((t, i) => (i === 0 ? { ...t, brandNewField: { nested: [1, 2] } } : t)),
      brandNewCollection: [{ id: "n-1" }] } as Data;
    delete (grown as Partial<Data>).taskSeries;
    file.save(grown);
    file.close();

    const reopened = DataFile.open(path, seed);
    try {
      const back = reopened.data as Data & { brandNewCollection: unknown[] };
      assert.deepEqual((back.tasks[0] as unknown as { brandNewField: unknown }).brandNewField, { nested: [1, 2] });
      assert.deepEqual(back.brandNewCollection, [{ id: "n-1" }]);
      // Known to the service but not in the file: empty, not the demo's records.
      assert.deepEqual(back.taskSeries, []);
      assert.deepEqual(back.settings, data.settings);
    } finally {
      reopened.file.close();
    }
  });

  it("commits nothing of a save that fails, and reads back what was committed", () => {
    const path = join(dir, "failing.sqlite");
    const { file, data } = DataFile.open(path, () => seedData());
    try {
      const cyclic: Record<string, unknown> = { id: "loop" };
      cyclic.self = cyclic;
      const broken = { ...data, tasks: [{ ...data.tasks[0], title: "Changed" }, ...data.tasks.slice(1), cyclic] } as unknown as Data;
      assert.throws(() => file.save(broken));
      assert.equal(file.load(() => seedData()).tasks[0].title, data.tasks[0].title);
    } finally {
      file.close();
    }
  });
});

// Where the file goes without an XDG_DATA_HOME, and with a relative one (which the base directory rules ignore).
describe("defaultDataFile", () => {
  it("follows XDG_DATA_HOME, else ~/.local/share", () => {
    assert.equal(defaultDataFile({ XDG_DATA_HOME: "/x/data" }), "/x/data/quorvel-dev-service/data.sqlite");
    assert.equal(defaultDataFile({ XDG_DATA_HOME: "relative" }), join(process.env.HOME ?? "", ".local/share/quorvel-dev-service/data.sqlite"));
    assert.equal(defaultDataFile({}), join(process.env.HOME ?? "", ".local/share/quorvel-dev-service/data.sqlite"));
  });
});
