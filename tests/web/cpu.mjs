// The page's use of the processor in headless Chromium, in each state a user
// leaves it in: running, paused, and paused with the population window open.
// Every process of the browser is counted (the page's own, the compositor's
// and the browser's), as a share of one core. Run by tools/web-cpu; not a
// test (the figures depend on the machine and its load).
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

import { serve } from '../../shell/web/serve.mjs';
import { repo, site } from './web_fixture.mjs';

const seconds = Number(process.env.SECONDS_EACH ?? 8);
const ticks = 100;  // USER_HZ: /proc counts times in hundredths of a second

// user + system time of a process and all its descendants, in ticks.
function treeTicks(root) {
  const parent = new Map(), spent = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      spent.set(Number(name), Number(fields[11]) + Number(fields[12]));
    } catch { /* the process ended meanwhile */ }
  }
  let sum = 0;
  for (const [pid, t] of spent) {
    for (let p = pid; p; p = parent.get(p)) if (p === root) { sum += t; break; }
  }
  return sum;
}

const { chromium } = createRequire(join(repo, 'shell/web/package.json'))('playwright-core');
const server = await serve(site, 0);
const launched = await chromium.launchServer({ executablePath: process.env.TARVOLEN_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox'] });
const root = launched.process().pid;
const browser = await chromium.connect(launched.wsEndpoint());
try {
  const page = await browser.newPage({ viewport: { width: 1300, height: 1100 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=1&threads=${process.env.THREADS ?? 1}`);
  await page.waitForFunction(() => window.tarvolen.ready);
  const choose = async (popup, item) => {
    await page.locator('.menubar > .popup > button', { hasText: popup }).click();
    await page.locator('.menu:not([hidden]) li', { hasText: new RegExp(`^${item}$`) }).click();
    await page.mouse.move(1290, 1090);  // away from the menus
  };
  const measure = async (label) => {
    await page.waitForTimeout(2000);
    const before = treeTicks(root), paints = await page.evaluate(() => window.tarvolen.paints);
    await page.waitForTimeout(seconds * 1000);
    const spent = treeTicks(root) - before;
    const painted = await page.evaluate(() => window.tarvolen.paints) - paints;
    console.log(`${(label + ':').padEnd(36)} ${(100 * spent / ticks / seconds).toFixed(1).padStart(6)} % of one core` +
      `  (${(painted / seconds).toFixed(1)} paints/s)`);
  };
  await measure('running');
  await choose('Control', 'Pause');
  await measure('paused');
  await choose('Control', 'Population');
  await measure('paused, population window open');
} finally {
  await browser.close();
  await launched.close();
  server.close();
}
