// The service's data on disk: one SQLite file under the user's data folder, written through after
// every request so that an answer is only sent once what it changed is committed.
//
// The store knows nothing of the record shapes. Every top-level collection of `Data` is kept as it is:
// a list as one row per element (its position the key), anything else (the settings map) as one row.
// A save compares each row's JSON with what the file already holds and writes only the rows that differ,
// all in one transaction; a collection or field that the service gains later is kept the same way.
import Database from "better-sqlite3";
import { existsSync, mkdirSync, renameSync, rmSync } from "node:fs";
import { homedir } from "node:os";
import { dirname, join } from "node:path";
import type { Data } from "./store.ts";

/** Bumped when the layout of the tables changes; a file of another format is refused, not rewritten. */
const FORMAT = "1";

/** The data file of a user: `$XDG_DATA_HOME/quorvel-dev-service/data.sqlite` (`~/.local/share` by default). */
export function defaultDataFile(env: NodeJS.ProcessEnv = process.env): string {
  const base = env.XDG_DATA_HOME && env.XDG_DATA_HOME.startsWith("/") ? env.XDG_DATA_HOME : join(homedir(), ".local", "share");
  return join(base, "quorvel-dev-service", "data.sqlite");
}

/** The data file cannot be used; the message names it and says what to do. */
export class DataFileError extends Error {
  constructor(readonly path: string, message: string) {
    super(message);
    this.name = "DataFileError";
  }
}

type Kind = "list" | "value";

const SCHEMA = `
  CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
  CREATE TABLE collections (name TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('list', 'value'))) WITHOUT ROWID;
  CREATE TABLE records (
    collection TEXT NOT NULL REFERENCES collections (name),
    position INTEGER NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (collection, position)
  ) WITHOUT ROWID;
`;

const sqliteMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class DataFile {
  /** What the file holds, row by row, as last read or written: the base of the next save's comparison. */
  private readonly rows = new Map<string, { kind: Kind; bodies: string[] }>();

  private constructor(readonly path: string, private readonly db: Database.Database) {}

  /**
   * Opens the file, or creates it holding `seed()` when there is none. An existing file is read whole before
   * anything is written to it: a damaged one, one of another format or one that another service holds open
   * throws a DataFileError and is left as it is.
   */
  static open(path: string, seed: () => Data): { file: DataFile; data: Data; created: boolean } {
    let created = false;
    if (!existsSync(path)) {
      DataFile.create(path, seed());
      created = true;
    }
    let db: Database.Database;
    try {
      db = new Database(path, { fileMustExist: true, timeout: 200 });
    } catch (error) {
      throw new DataFileError(path, `cannot open the data file ${path}: ${sqliteMessage(error)}`);
    }
    const file = new DataFile(path, db);
    try {
      // Held until the service stops: a second service on the same file would overwrite this one's writes.
      db.pragma("locking_mode = EXCLUSIVE");
      try {
        db.exec("BEGIN EXCLUSIVE");
      } catch (error) {
        if ((error as { code?: string }).code === "SQLITE_BUSY") {
          throw new DataFileError(path, `the data file ${path} is in use by another dev-service; stop that one first`);
        }
        throw error;
      }
      const data = file.read(seed);
      db.exec("COMMIT");
      db.pragma("journal_mode = WAL");
      // A commit reaches the disk before the answer that reports it.
      db.pragma("synchronous = FULL");
      return { file, data, created };
    } catch (error) {
      db.close();
      if (error instanceof DataFileError) throw error;
      throw new DataFileError(path, `the data file ${path} is damaged or not a dev-service data file (${sqliteMessage(error)}); ` +
        "it was left as it is: move it away, or run `make reset-demo`, which keeps it beside the new one");
    }
  }

  /** Writes what changed since the last save, in one transaction; nothing of it is kept when it throws. */
  save(data: Data): void {
    const next = snapshot(data);
    const changes: (() => void)[] = [];
    const upsertCollection = this.db.prepare("INSERT INTO collections (name, kind) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET kind = excluded.kind");
    const upsertRecord = this.db.prepare("INSERT INTO records (collection, position, body) VALUES (?, ?, ?) ON CONFLICT (collection, position) DO UPDATE SET body = excluded.body");
    const trimRecords = this.db.prepare("DELETE FROM records WHERE collection = ? AND position >= ?");
    const dropCollection = this.db.prepare("DELETE FROM collections WHERE name = ?");
    for (const [name, { kind, bodies }] of next) {
      const before = this.rows.get(name);
      if (!before || before.kind !== kind) changes.push(() => upsertCollection.run(name, kind));
      bodies.forEach((body, position) => {
        if (before?.bodies[position] !== body) changes.push(() => upsertRecord.run(name, position, body));
      });
      if (before && before.bodies.length > bodies.length) changes.push(() => trimRecords.run(name, bodies.length));
    }
    for (const name of this.rows.keys()) {
      if (!next.has(name)) changes.push(() => { trimRecords.run(name, 0); dropCollection.run(name); });
    }
    if (changes.length === 0) return;
    this.db.transaction(() => { for (const change of changes) change(); })();
    this.rows.clear();
    for (const [name, entry] of next) this.rows.set(name, entry);
  }

  /** What the file holds now (after a failed save: what was last committed). */
  load(seed: () => Data): Data {
    return this.read(seed);
  }

  close(): void {
    this.db.close();
  }

  /** A new file holding `data`, written under another name and moved into place once complete. */
  private static create(path: string, data: Data): void {
    const partial = `${path}.new-${process.pid}`;
    try {
      mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
      rmSync(partial, { force: true });
      const db = new Database(partial);
      try {
        db.exec(SCHEMA);
        db.prepare("INSERT INTO meta (key, value) VALUES ('format', ?)").run(FORMAT);
        const file = new DataFile(partial, db);
        file.save(data);
      } finally {
        db.close();
      }
      renameSync(partial, path);
    } catch (error) {
      rmSync(partial, { force: true });
      throw new DataFileError(path, `cannot create the data file ${path}: ${sqliteMessage(error)}`);
    }
  }

  private read(seed: () => Data): Data {
    const check = this.db.pragma("quick_check", { simple: true });
    if (check !== "ok") throw new Error(`integrity check: ${String(check)}`);
    const tables = this.db.prepare("SELECT name FROM sqlite_master WHERE type = 'table'").pluck().all() as string[];
    for (const table of ["meta", "collections", "records"]) {
      if (!tables.includes(table)) throw new Error(`no ${table} table`);
    }
    const format = this.db.prepare("SELECT value FROM meta WHERE key = 'format'").pluck().get();
    if (format !== FORMAT) throw new Error(`format ${String(format)}, this service reads format ${FORMAT}`);

    const out: Record<string, unknown> = {};
    this.rows.clear();
    const collections = this.db.prepare("SELECT name, kind FROM collections").all() as { name: string; kind: Kind }[];
    const records = this.db.prepare("SELECT position, body FROM records WHERE collection = ? ORDER BY position");
    for (const { name, kind } of collections) {
      const rows = records.all(name) as { position: number; body: string }[];
      rows.forEach((row, index) => {
        if (row.position !== index) throw new Error(`${name} lacks its record ${index}`);
      });
      const values = rows.map((row) => {
        try {
          return JSON.parse(row.body) as unknown;
        } catch {
          throw new Error(`record ${row.position} of ${name} is not JSON`);
        }
      });
      if (kind === "value" && values.length !== 1) throw new Error(`${name} holds ${values.length} values`);
      out[name] = kind === "list" ? values : values[0];
      this.rows.set(name, { kind, bodies: rows.map((row) => row.body) });
    }
    // A collection the service gained since the file was written starts empty.
    for (const [name, value] of Object.entries(seed())) {
      if (!(name in out)) out[name] = Array.isArray(value) ? [] : {};
    }
    return out as unknown as Data;
  }
}

function snapshot(data: Data): Map<string, { kind: Kind; bodies: string[] }> {
  const out = new Map<string, { kind: Kind; bodies: string[] }>();
  for (const [name, value] of Object.entries(data)) {
    if (value === undefined) continue;
    out.set(name, Array.isArray(value)
      ? { kind: "list", bodies: value.map((record) => JSON.stringify(record ?? null)) }
      : { kind: "value", bodies: [JSON.stringify(value)] });
  }
  return out;
}

/**
 * Brings the demo data back: the file is filled anew with `seed()`. A file that cannot be read is kept beside
 * the new one under a name of its own, which the result gives.
 */
export function resetDataFile(path: string, seed: () => Data): { keptAs: string | null } {
  let keptAs: string | null = null;
  try {
    const { file } = DataFile.open(path, seed);
    try {
      file.save(seed());
    } finally {
      file.close();
    }
    return { keptAs };
  } catch (error) {
    if (!(error instanceof DataFileError) || error.message.includes("in use")) throw error;
    keptAs = `${path}.damaged-${new Date().toISOString().replace(/[:.]/g, "-")}`;
    renameSync(path, keptAs);
    for (const suffix of ["-wal", "-shm"]) if (existsSync(path + suffix)) renameSync(path + suffix, keptAs + suffix);
    const { file } = DataFile.open(path, seed);
    file.close();
    return { keptAs };
  }
}
