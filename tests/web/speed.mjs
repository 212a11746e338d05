// Speed of the page against the native runner on one thread, the same world
// (seed 1) side by side: frames per second (a cycle and a redraw each) and
// being-cycles per second (the living beings of each cycle, summed, over the
// time). Also the WebAssembly engine's bare cycles under node, and both on
// THREADS threads (default 4). Run by tools/web-speed; not a test (times
// depend on the machine and its load).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { serve } from '../../shell/web/serve.mjs';
import { repo, runRunner, runWasmTrace, site } from './web_fixture.mjs';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';

const seed = Number(process.env.SEED ?? 1);
const frames = Number(process.env.FRAMES ?? 2000);
const threads = Number(process.env.THREADS ?? 4);
const folder = mkdtempSync(join(tmpdir(), 'tarvolen-speed-'));

async function timed(run) {
  const start = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

try {
  const traceFile = join(folder, 'native.trace');
  const nativeCycles = await timed(() =>
    runRunner(['--seed', `${seed}`, '--cycles', `${frames}`, '--threads', '1', '--trace', traceFile]));
  const beingCycles = readFileSync(traceFile, 'utf8').trim().split('\n').reduce((sum, line) => sum + Number(line.split(' ')[1]), 0);
  const nativeFrames = await timed(() => runRunner(['--seed', `${seed}`, '--frames', `${frames}`, '--threads', '1']));
  const nodeCycles = await timed(() =>
    runWasmTrace(['--seed', `${seed}`, '--cycles', `${frames}`, '--trace', join(folder, 'wasm.trace')]));

  const nativeThreaded = await timed(() =>
    runRunner(['--seed', `${seed}`, '--frames', `${frames}`, '--threads', `${threads}`]));

  const { chromium } = createRequire(join(repo, 'shell/web/package.json'))('playwright-core');
  const server = await serve(site, 0);
  const browser = await chromium.launch({ executablePath: process.env.TARVOLEN_CHROMIUM ?? '/usr/bin/chromium' });
  // The page's frames from the first to the held one, and its paints meanwhile.
  async function pageRun(pageThreads) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=${seed}&clock=frames&frames=${frames}&threads=${pageThreads}`);
    await page.waitForFunction(() => window.tarvolen.heldAt !== null, null, { timeout: 600000, polling: 100 });
    const result = await page.evaluate(() => ({
      seconds: (window.tarvolen.heldAt - window.tarvolen.firstFrameAt) / 1000,
      paints: window.tarvolen.paints,
      threads: window.tarvolen.threads,
    }));
    await page.close();
    return result;
  }
  const single = await pageRun(1);
  const threadedPage = await pageRun(threads);
  await browser.close();
  server.close();

  const row = (what, seconds, count) =>
    `${what.padEnd(44)} ${seconds.toFixed(2).padStart(7)} s ${Math.round(count / seconds).toString().padStart(9)} /s ` +
    `${Math.round(beingCycles / seconds).toLocaleString('en').padStart(12)} being-cycles/s`;
  console.log(`seed ${seed}, ${frames} cycles, ${beingCycles} being-cycles, one thread`);
  console.log(row('native runner, --cycles', nativeCycles, frames));
  console.log(row('native runner, --frames (cycle + both views)', nativeFrames, frames));
  console.log(row('WebAssembly under node, cycles', nodeCycles, frames));
  console.log(row(`page in Chromium, frames (${single.paints} paints)`, single.seconds, frames));
  console.log(`and on ${threads} threads:`);
  console.log(row('native runner, --frames', nativeThreaded, frames));
  console.log(row(`page in Chromium, ${threadedPage.threads} threads (${threadedPage.paints} paints)`, threadedPage.seconds, frames));
} finally {
  rmSync(folder, { recursive: true, force: true });
}
