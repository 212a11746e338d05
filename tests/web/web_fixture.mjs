// What the web tests share: where the programs are, running the Linux
// runner, a scratch folder, and reading the runner's 8-bit PNG pictures.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { inflateSync } from 'node:zlib';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
// The native runner and the WebAssembly build (tools/test-web sets both).
export const runner = process.env.TARVOLEN_CLI ?? join(repo, 'build/release/shell/cli/tarvolen-cli');
export const webBuild = process.env.TARVOLEN_WEB ?? join(repo, 'build/web/shell/web');
export const site = join(webBuild, 'site');

const run = promisify(execFile);

// Runs the Linux runner with these arguments; rejects on a failing exit.
export async function runRunner(args) {
  return run(runner, args, { maxBuffer: 1 << 24 });
}

// The threaded WebAssembly build (tools/build-web makes it beside the other).
export const webThreadsBuild = process.env.TARVOLEN_WEB_THREADS ?? join(repo, 'build/web-threads/shell/web');

// Runs the WebAssembly trace program under node: the single-thread build,
// or with threads the threaded one on that many threads.
export async function runWasmTrace(args, threads = 0) {
  const program = threads ? join(webThreadsBuild, 'tarvolen-trace-threads.js') : join(webBuild, 'tarvolen-trace.js');
  const extra = threads ? ['--threads', `${threads}`] : [];
  return run(process.execPath, [program, ...args, ...extra], { maxBuffer: 1 << 24 });
}

// A fresh folder, removed when the test run ends.
export function scratch(t, name) {
  const folder = mkdtempSync(join(tmpdir(), `tarvolen-${name}-`));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// Decodes an 8-bit palette PNG (the runner's pictures): its size, the pixel
// indices row by row, and the palette as [r, g, b] triples.
export function readIndexedPng(path) {
  const bytes = readFileSync(path);
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${path}: not a PNG file`);
  let width = 0, height = 0, palette = [];
  const data = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error(`${path}: not 8-bit indexed`);
    } else if (type === 'PLTE') {
      for (let i = 0; i < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const indices = new Uint8Array(width * height);
  // One filter byte a row; one byte a pixel, so the left neighbour is 1 back.
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const out = indices.subarray(y * width, (y + 1) * width);
    const up = y > 0 ? indices.subarray((y - 1) * width, y * width) : new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? out[x - 1] : 0, b = up[x], c = x > 0 ? up[x - 1] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`${path}: unknown filter ${filter}`);
      out[x] = (row[x] + predicted) & 255;
    }
  }
  return { width, height, indices, palette };
}

// The first differing index of two byte arrays, or -1.
export function firstDifference(a, b) {
  if (a.length !== b.length) return Math.min(a.length, b.length);
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return i;
  return -1;
}
