import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { startService, type Service } from "../server.ts";

describe("the update endpoint of test mode", () => {
  let service: Service;
  before(async () => {
    service = await startService({ port: 0, testMode: true });
  });
  after(() => service.close());

  const publish = (body: unknown) =>
    fetch(`${service.url}/__test/release`, { method: "POST", body: JSON.stringify(body) });

  it("answers 204 until a release is published, then its manifest and its package bytes", async () => {
    assert.equal((await fetch(`${service.url}/releases/latest.json`)).status, 204);

    const bytes = Buffer.from([0x1f, 0x8b, 0x00, 0xff, 0x10, 0x80]);
    const manifest = { version: "0.2.0", platforms: { "linux-x86_64": { url: `${service.url}/releases/packages/q.tar.gz`, signature: "c2ln" } } };
    assert.equal((await publish({ manifest, packages: { "q.tar.gz": bytes.toString("base64") } })).status, 200);

    const latest = await fetch(`${service.url}/releases/latest.json`);
    assert.equal(latest.status, 200);
    assert.deepEqual(await latest.json(), manifest);
    const packaged = await fetch(`${service.url}/releases/packages/q.tar.gz`);
    assert.equal(packaged.status, 200);
    assert.equal(packaged.headers.get("content-type"), "application/octet-stream");
    assert.equal(packaged.headers.get("content-length"), String(bytes.length));
    assert.deepEqual(Buffer.from(await packaged.arrayBuffer()), bytes, "binary bytes unchanged");
    assert.equal((await fetch(`${service.url}/releases/packages/other.tar.gz`)).status, 404);

    assert.equal((await publish({})).status, 200);
    assert.equal((await fetch(`${service.url}/releases/latest.json`)).status, 204);
    assert.equal((await fetch(`${service.url}/releases/packages/q.tar.gz`)).status, 404);
  });

  it("sends a package in the pieces asked for, all of its bytes in order", async () => {
    const bytes = Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 251));
    await publish({ manifest: { version: "0.2.0" }, packages: { "slow.tar.gz": bytes.toString("base64") }, pieces: 4, pieceDelayMs: 60 });
    const started = Date.now();
    const res = await fetch(`${service.url}/releases/packages/slow.tar.gz`);
    const reader = res.body!.getReader();
    const pieces: number[] = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      pieces.push(value.length);
    }
    assert.ok(Date.now() - started >= 150, "three pauses between four pieces");
    assert.ok(pieces.length >= 4, `read ${pieces.join(", ")}`);
    assert.equal(pieces.reduce((a, b) => a + b, 0), 1000);
  });

  it("refuses a package name that is a path, and a manifest that is not an object", async () => {
    assert.equal((await publish({ manifest: {}, packages: { "../x": "AA==" } })).status, 400);
    assert.equal((await publish({ manifest: "0.2.0" })).status, 400);
  });

  it("is not there outside test mode", async () => {
    const plain = await startService({ port: 0 });
    try {
      assert.equal((await fetch(`${plain.url}/releases/latest.json`)).status, 404);
    } finally {
      await plain.close();
    }
  });
});
