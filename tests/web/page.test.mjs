// The real page in headless Chromium, driven as a person drives it: both
// views appear and run, Pause stops them, a saved world opens and shows the
// island the Linux runner draws, Save As downloads the runner's file, a junk
// file brings the error dialog, a script loads, keys and the menu step the
// selection. Pictures are compared index for index with the runner's PNG
// files after the same frames (the page's frame clock: frame k has time k),
// on one thread and on several (the threaded build, allowed by the test
// server's isolation headers).
// Screenshots are left in $TARVOLEN_SHOTS (default: build/web/shots).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from '../../shell/web/serve.mjs';
import { firstDifference, readIndexedPng, repo, runRunner, scratch, site } from './web_fixture.mjs';

const { chromium } = createRequire(join(repo, 'shell/web/package.json'))('playwright-core');
const shots = process.env.TARVOLEN_SHOTS ?? join(repo, 'build/web/shots');
const browserPath = process.env.TARVOLEN_CHROMIUM ?? '/usr/bin/chromium';
// The slots of the full 10 MiB arena, which every native build gets.
const fullArenaSlots = 151;

let server, browser, base;

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page at this query, failing the test on any script error in it.
async function openPage(t, query, at = base) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 680 }, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  t.after(async () => {
    await context.close();
    assert.deepEqual(problems, []);
  });
  await page.goto(at + query);
  await page.waitForFunction(() => window.tarvolen.ready || window.tarvolen.error);
  assert.equal(await page.evaluate(() => window.tarvolen.error), null);
  return page;
}

const shot = (page, name) => page.screenshot({ path: join(shots, `${name}.png`) });

// The world's frame count, once the page holds at its frame limit.
async function holdAt(page, frames) {
  await page.evaluate((n) => { window.tarvolen.limit = n; }, frames);
  await page.waitForFunction((n) => window.tarvolen.frames === n && window.tarvolen.paints > 0, frames);
  // One more display frame, so the last frame's picture is painted too.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// Bytes out of the page travel as base64 text (a plain array is slow to pass).
const pageBytes = (page, take) =>
  page.evaluate(`(() => {
    const bytes = (${take})();
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  })()`).then((text) => new Uint8Array(Buffer.from(text, 'base64')));

const bufferBytes = (page, which, width) =>
  pageBytes(page, `() => {
    const M = window.tarvolen.module, at = M._web_buffer(${which});
    return M.HEAPU8.slice(at, at + ${width * width});
  }`);

const canvasBytes = (page, id, width) =>
  pageBytes(page, `() => new Uint8Array(document.getElementById('${id}').getContext('2d').getImageData(0, 0, ${width}, ${width}).data.buffer)`);

// Both 8-bit buffers, and both canvases' RGBA as the page painted them.
async function readViews(page) {
  return {
    terrain: { indices: await bufferBytes(page, 0, 512), rgba: await canvasBytes(page, 'terrain', 512) },
    map: { indices: await bufferBytes(page, 1, 256), rgba: await canvasBytes(page, 'map', 256) },
  };
}

// The runner's pictures after the same start and frames.
async function runnerViews(t, args) {
  const folder = scratch(t, 'page');
  const terrain = join(folder, 'terrain.png'), map = join(folder, 'map.png');
  await runRunner([...args, '--threads', '1', '--terrain-png', terrain, '--map-png', map]);
  return { terrain: readIndexedPng(terrain), map: readIndexedPng(map) };
}

function assertSameViews(actual, expected) {
  for (const view of ['terrain', 'map']) {
    const { indices, palette } = expected[view];
    const at = firstDifference(actual[view].indices, indices);
    assert.equal(at, -1, `${view} pixel ${at}: page ${actual[view].indices[at]}, runner ${indices[at]}`);
    const rgba = new Uint8Array(indices.length * 4);
    indices.forEach((index, i) => rgba.set([...palette[index], 255], 4 * i));
    const shownAt = firstDifference(actual[view].rgba, rgba);
    assert.equal(shownAt, -1, `${view} canvas byte ${shownAt} differs from the palette colour`);
  }
}

async function chooseMenu(page, popup, item) {
  await page.locator('.menubar > .popup > button', { hasText: popup }).click();
  const exactly = new RegExp(`^${item.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
  await page.locator('.menu:not([hidden]) li', { hasText: exactly }).click();
}

async function openFile(page, command, path) {
  const chooser = page.waitForEvent('filechooser');
  await chooseMenu(page, 'File', command);
  await (await chooser).setFiles(path);
}

// A menu item's check mark and sensitivity, by its command id.
const itemState = (page, id) =>
  page.locator(`.menu li[data-id="${id}"]`).evaluate((li) => ({
    checked: li.getAttribute('aria-checked'),
    disabled: li.getAttribute('aria-disabled'),
  }));

const terrainPixels = (page) => canvasBytes(page, 'terrain', 512);

test('both views run, with the full arena, and stand still when paused', async (t) => {
  const page = await openPage(t, '?seed=1&clock=frames&frames=0');
  for (const [id, width] of [['terrain', 512], ['map', 256]]) {
    const box = await page.locator(`#${id}`).boundingBox();
    assert.deepEqual([box.width, box.height], [width, width]);
  }
  assert.equal(await page.evaluate(() => window.tarvolen.module._web_max_beings()), fullArenaSlots);
  const labels = await page.locator('.menubar > .popup > button').allTextContents();
  assert.deepEqual(labels, ['File', 'Edit', 'Control', 'Help']);

  await holdAt(page, 30);
  const before = await terrainPixels(page);
  await holdAt(page, 31);
  assert.notEqual(firstDifference(await terrainPixels(page), before), -1, 'the terrain did not change');
  await shot(page, 'running');

  // While paused, frames still draw: the marks of speaking apes pulse with
  // the time, in a cycle of 64 sixtieths, and the brain view turns on every
  // frame drawn. So with the brain view hidden, frames 64 apart are alike.
  await chooseMenu(page, 'Control', 'Hide Brain');
  await chooseMenu(page, 'Control', 'Pause');
  assert.equal((await itemState(page, 40017)).checked, 'true');
  await holdAt(page, 40);
  const paused = await terrainPixels(page);
  await holdAt(page, 104);
  assert.equal(firstDifference(await terrainPixels(page), paused), -1, 'the terrain changed while paused');
  await shot(page, 'paused');
  // And it runs on when Pause is chosen again.
  await chooseMenu(page, 'Control', 'Pause');
  await holdAt(page, 168);
  assert.notEqual(firstDifference(await terrainPixels(page), paused), -1, 'the terrain stood still after Pause');
});

// The page's threads: 1 the single-thread build, more the threaded one (the
// test server sends the headers that allow it).
const seedRows = [
  { seed: 1, frames: 120, threads: 1 },
  { seed: 123456789, frames: 45, threads: 1 },
  { seed: 1, frames: 120, threads: 4 },
  { seed: 2026, frames: 200, threads: 8 },
];

for (const { seed, frames, threads } of seedRows) {
  test(`seed ${seed}, ${threads} thread(s): after ${frames} frames the page shows the runner's pictures`, async (t) => {
    const page = await openPage(t, `?seed=${seed}&clock=frames&frames=0&threads=${threads}`);
    assert.equal(await page.evaluate(() => window.tarvolen.threads), threads);
    await holdAt(page, frames);
    assertSameViews(await readViews(page), await runnerViews(t, ['--seed', `${seed}`, '--frames', `${frames}`]));
    await shot(page, `seed-${seed}-threads-${threads}`);
  });
}

test('an opened .tvl file shows the island the runner draws for it', async (t) => {
  const folder = scratch(t, 'open');
  const world = join(folder, 'day.tvl');
  await runRunner(['--seed', '5', '--cycles', '300', '--save', world]);
  const page = await openPage(t, '?seed=9&clock=frames&frames=0&threads=1');
  assert.equal((await itemState(page, 40105)).disabled, 'true');
  await openFile(page, 'Open...', world);
  await page.waitForFunction(() => document.querySelector('li[data-id="40105"]').getAttribute('aria-disabled') === 'false');
  await holdAt(page, 60);
  assertSameViews(await readViews(page), await runnerViews(t, ['--seed', '9', '--open', world, '--frames', '60']));
  await shot(page, 'opened');
});

test('Save As downloads the file the runner saves, named by the .tvl rule (on 4 threads)', async (t) => {
  const folder = scratch(t, 'save');
  const page = await openPage(t, '?seed=3&clock=frames&frames=0&threads=4');
  await holdAt(page, 90);
  await chooseMenu(page, 'File', 'Save As...');
  await page.locator('#save-name').fill('island');
  await shot(page, 'save-as');
  const download = page.waitForEvent('download');
  await page.locator('#save-dialog button[value="save"]').click();
  const file = await download;
  assert.equal(file.suggestedFilename(), 'island.tvl');
  const saved = join(folder, 'page.tvl');
  await file.saveAs(saved);
  const expected = join(folder, 'runner.tvl');
  await runRunner(['--seed', '3', '--frames', '90', '--save', expected]);
  assert.ok(readFileSync(saved).equals(readFileSync(expected)), 'the downloaded file differs from the runner\'s');

  // "&Save" is enabled now and saves again under the same name.
  assert.equal((await itemState(page, 40105)).disabled, 'false');
  const again = page.waitForEvent('download');
  await chooseMenu(page, 'File', 'Save');
  assert.equal((await again).suggestedFilename(), 'island.tvl');
});

test('a junk file brings the error dialog and leaves the world running', async (t) => {
  const folder = scratch(t, 'junk');
  const junk = join(folder, 'junk.tvl');
  writeFileSync(junk, 'sim{ this is not a world ;; \u0000\u00ff');
  const page = await openPage(t, '?seed=6');
  await page.waitForFunction(() => window.tarvolen.module._web_would_ask() === 1);
  await openFile(page, 'Open...', junk);
  // The running world is asked about first: discarded, as far as Open goes.
  await page.locator('#unsaved-dialog button[value="discard"]').click();
  const dialog = page.locator('#message-dialog');
  await dialog.waitFor({ state: 'visible' });
  assert.equal(await dialog.locator('h2').textContent(), 'Tarvolen File Error');
  assert.equal(await dialog.locator('#message-text').textContent(), 'File processing failed');
  // The file as the user named it, without the page's folder in memory.
  assert.match(await dialog.locator('#message-detail').textContent(), /^junk\.tvl(\n|$)/);
  await shot(page, 'junk-file');
  // Frames run on once the dialog is closed.
  const frames = await page.evaluate(() => window.tarvolen.totalFrames);
  await dialog.locator('button').click();
  await dialog.waitFor({ state: 'hidden' });
  await page.waitForFunction((n) => window.tarvolen.totalFrames > n + 10, frames);
  assert.equal((await itemState(page, 40105)).disabled, 'true');
});

test('a script from examples/ loads and the world runs under it as in the runner', async (t) => {
  const script = join(repo, 'examples/grass.tvs');
  const page = await openPage(t, '?seed=4&clock=frames&frames=0&threads=1');
  await openFile(page, 'Open Script...', script);
  await page.waitForFunction(() => window.tarvolen.module._web_script_loaded() === 1);
  await holdAt(page, 60);
  assert.equal(await page.locator('#message-dialog').isVisible(), false);
  assertSameViews(await readViews(page), await runnerViews(t, ['--seed', '4', '--script', script, '--frames', '60']));
  await shot(page, 'script');
});

test('keys and the Control menu step the selection; zoom scales the views', async (t) => {
  const page = await openPage(t, '?seed=8&clock=frames&frames=0');
  await holdAt(page, 5);
  const selected = () => page.evaluate(() => window.tarvolen.module._web_selected());
  const beings = await page.evaluate(() => window.tarvolen.module._web_beings());
  const start = await selected();
  await page.locator('#terrain').click({ position: { x: 5, y: 500 } });  // focus the terrain window
  await page.keyboard.down('Control');
  await page.keyboard.press('ArrowUp');
  assert.equal(await selected(), (start + 1) % beings);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await selected(), (start + beings - 1) % beings);
  await page.keyboard.up('Control');
  await chooseMenu(page, 'Control', 'Next Ape');
  assert.equal(await selected(), start);

  await chooseMenu(page, 'Control', 'Hide Brain');
  assert.equal(await page.locator('.menu li[data-id="40022"]').textContent(), 'Show Brain');

  await page.locator('[data-zoom="2"]').click();
  const box = await page.locator('#map').boundingBox();
  assert.deepEqual([box.width, box.height], [512, 512]);
  await shot(page, 'zoom-2');
});

test('About shows its screen and pauses; a click in the terrain takes it away', async (t) => {
  const page = await openPage(t, '?seed=12');
  await page.waitForFunction(() => window.tarvolen.frames > 10);
  // The square of the about screen holds nothing but its blank and its ink.
  const aboutSquare = async () => {
    const terrain = await bufferBytes(page, 0, 512);
    const seen = new Set();
    for (let y = 128; y < 384; ++y) for (let x = 128; x < 384; ++x) seen.add(terrain[y * 512 + x]);
    return [...seen].sort((a, b) => a - b);
  };
  await chooseMenu(page, 'Help', 'About Tarvolen...');
  await page.waitForFunction((n) => window.tarvolen.frames > n + 3, await page.evaluate(() => window.tarvolen.frames));
  assert.deepEqual(await aboutSquare(), [0, 253]);
  assert.equal((await itemState(page, 40017)).checked, 'true', 'About paused without checking Pause');
  await shot(page, 'about');
  // A click shorter than a frame still reaches a frame.
  await page.locator('#terrain').click({ position: { x: 256, y: 256 }, delay: 0 });
  await page.waitForFunction((n) => window.tarvolen.frames > n + 3, await page.evaluate(() => window.tarvolen.frames));
  assert.ok((await aboutSquare()).length > 2, 'the about screen is still up');
  // The world stays paused until Pause is chosen.
  const paused = await page.evaluate(() => window.tarvolen.module._web_pace());
  assert.equal(paused, 1);
  await chooseMenu(page, 'Control', 'Pause');
  assert.equal(await page.evaluate(() => window.tarvolen.module._web_pace()), 2);
});

test('at zoom 3, Ctrl with a press on the map carries the selected ape to the pointer', async (t) => {
  const page = await openPage(t, '?seed=13&clock=frames&frames=0&zoom=3');
  await holdAt(page, 5);
  const marksNear = async (cx, cy) => {
    const map = await bufferBytes(page, 1, 256);
    let marks = 0;
    for (let y = cy - 4; y <= cy + 4; ++y) for (let x = cx - 4; x <= cx + 4; ++x) if (map[((y & 255) << 8) | (x & 255)] >= 252) ++marks;
    return marks;
  };
  // A place on the map with no ape near it.
  let spot = null;
  for (let y = 20; y < 236 && !spot; y += 9) for (let x = 20; x < 236 && !spot; x += 9) if (!(await marksNear(x, y))) spot = [x, y];
  assert.ok(spot, 'no empty place on the map');
  const box = await page.locator('#map').boundingBox();
  assert.equal(box.width, 768);
  await page.keyboard.down('Control');
  await page.mouse.move(box.x + 3 * spot[0] + 1, box.y + 3 * spot[1] + 1);
  await page.mouse.down();
  await holdAt(page, 6);  // the frame that applies the held press
  await page.mouse.up();
  await page.keyboard.up('Control');
  assert.ok((await marksNear(...spot)) > 0, `no ape at map cell ${spot} after the press`);
  await shot(page, 'carried');
});

test('a .tvl file dropped on the page opens as "Open..." opens it', async (t) => {
  const page = await openPage(t, '?seed=14');
  const text = readFileSync(join(repo, 'tests/data/files/two_beings.tvl'), 'latin1');
  await page.evaluate((content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], 'two_beings.tvl'));
    document.getElementById('terrain').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
  }, text);
  if (await page.evaluate(() => window.tarvolen.module._web_would_ask()))
    await page.locator('#unsaved-dialog button[value="discard"]').click();
  await page.waitForFunction(() => document.querySelector('li[data-id="40105"]').getAttribute('aria-disabled') === 'false');
  assert.equal(await page.evaluate(() => window.tarvolen.module._web_beings()), 2);
});

test('served without the isolation headers, the page runs on one thread', async (t) => {
  const plain = await serve(site, 0, { isolated: false });
  t.after(() => plain.close());
  const page = await openPage(t, '?seed=15&threads=4', `http://127.0.0.1:${plain.address().port}/`);
  assert.equal(await page.evaluate(() => window.crossOriginIsolated), false);
  assert.equal(await page.evaluate(() => window.tarvolen.threads), 1);
  await page.waitForFunction(() => window.tarvolen.frames > 10);
});

// The population window: the runner's chart laid out in the module and
// drawn on the page's canvas (its population curve in the curve's colour,
// the frames, marks and labels in ink), drawn again only when new rows
// came, and closed by its close box, which unchecks the item.
test('Control > Population shows the chart of the world, drawn again only as it moves on', async (t) => {
  const page = await openPage(t, '?seed=1&clock=frames&frames=0&threads=1');
  assert.deepEqual(await itemState(page, 40026), { checked: 'false', disabled: 'false' });
  await holdAt(page, 600);
  await chooseMenu(page, 'Control', 'Population');
  assert.equal((await itemState(page, 40026)).checked, 'true');
  await page.locator('#population-window').waitFor({ state: 'visible' });
  assert.match(await page.locator('#population-window .title').innerText(), /^Tarvolen: Population/);
  await page.waitForFunction(() => window.tarvolenPopulation.state.draws > 0);
  const near = (rgba, [r, g, b]) => {
    let n = 0;
    for (let i = 0; i < rgba.length; i += 4)
      if (Math.abs(rgba[i] - r) + Math.abs(rgba[i + 1] - g) + Math.abs(rgba[i + 2] - b) < 30) ++n;
    return n;
  };
  const chart = () => pageBytes(page, `() => new Uint8Array(document.getElementById('population').getContext('2d')
    .getImageData(0, 0, 720, 480).data.buffer)`);
  const first = await chart();
  assert.ok(near(first, [31, 89, 191]) > 300, 'no population curve');
  assert.ok(near(first, [38, 38, 38]) > 1000, 'no frames, marks or labels');
  // The upper panel's frame on the layout's pixels: its left edge and its top.
  const at = (x, y) => Array.from(first.subarray(4 * (720 * y + x), 4 * (720 * y + x) + 3));
  assert.deepEqual(at(84, 150), [38, 38, 38]);
  assert.deepEqual(at(400, 60), [38, 38, 38]);
  await page.locator('#population-window').screenshot({ path: join(shots, 'population.png') });

  // Held, the world takes no rows: nothing is drawn again.
  const draws = await page.evaluate(() => window.tarvolenPopulation.state.draws);
  await page.waitForTimeout(1200);
  assert.equal(await page.evaluate(() => window.tarvolenPopulation.state.draws), draws);
  await holdAt(page, 1200);
  await page.waitForFunction((n) => window.tarvolenPopulation.state.draws > n, draws);
  assert.notEqual(firstDifference(await chart(), first), -1, 'the chart did not move on');

  await page.locator('#population-close').click();
  await page.locator('#population-window').waitFor({ state: 'hidden' });
  assert.equal((await itemState(page, 40026)).checked, 'false');
  await chooseMenu(page, 'Control', 'Population');
  await page.locator('#population-window').waitFor({ state: 'visible' });
  await chooseMenu(page, 'Control', 'Population');
  await page.locator('#population-window').waitFor({ state: 'hidden' });
});

// Paused, the page runs frames at the desktop programs' still pace (ten a
// second, not one a display frame), and puts on its canvases only the box of
// pixels that changed: the brain view turning, none of the island around it.
test('paused, the page runs ten frames a second and puts only what changed', async (t) => {
  const page = await openPage(t, '?seed=1&threads=1');
  await page.evaluate(() => {
    window.puts = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...box) {
      window.puts.push({ canvas: this.canvas.id, area: box.length ? box[2] * box[3] : image.width * image.height });
      return put.call(this, image, x, y, ...box);
    };
  });
  await chooseMenu(page, 'Control', 'Pause');
  await page.waitForTimeout(500);
  const before = await page.evaluate(() => { window.puts = []; return window.tarvolen.totalFrames; });
  await page.waitForTimeout(3000);
  const { frames, puts } = await page.evaluate(() => ({ frames: window.tarvolen.totalFrames, puts: window.puts }));
  const still = frames - before;
  assert.ok(still >= 5 && still <= 45, `${still} frames in 3 s while paused`);
  const terrain = puts.filter((p) => p.canvas === 'terrain');
  assert.ok(terrain.length > 0, 'the brain view did not turn');
  for (const p of terrain) assert.ok(p.area < 512 * 512 / 4, `a paused frame put ${p.area} terrain pixels`);
  // Running again, whole pictures change.
  await chooseMenu(page, 'Control', 'Pause');
  await page.waitForFunction(() => window.puts.some((p) => p.canvas === 'terrain' && p.area > 512 * 256));
});

// The label of a menu item as the page shows it, by its command id.
const itemText = (page, id) => page.locator(`.menu li[data-id="${id}"]`).textContent();
const cycles = (page) => page.evaluate(() => window.tarvolen.module._web_cycles());

test('Save As saves on Enter in the name', async (t) => {
  const page = await openPage(t, '?seed=21');
  await chooseMenu(page, 'File', 'Save As...');
  await page.locator('#save-name').fill('world1');
  const download = page.waitForEvent('download');
  await page.locator('#save-name').press('Enter');
  assert.equal((await download).suggestedFilename(), 'world1.tvl');
  assert.equal((await itemState(page, 40105)).disabled, 'false');
});

test('New and Exit ask before unsaved work is lost: Cancel keeps it, Discard goes on, Save downloads it first', async (t) => {
  const page = await openPage(t, '?seed=22');
  await page.waitForFunction(() => window.tarvolen.module._web_cycles() > 30);
  const question = page.locator('#unsaved-dialog');
  await chooseMenu(page, 'File', 'New');
  await question.waitFor({ state: 'visible' });
  assert.equal(await page.locator('#unsaved-text').textContent(), 'Save the world before making a new one?');
  assert.match(await page.locator('#unsaved-detail').textContent(), /^It has run \d+ cycles since/);
  await shot(page, 'unsaved-question');
  // Cancel: the same world runs on (its cycles are not counted afresh).
  const ran = await cycles(page);
  await question.locator('button[value="cancel"]').click();
  await page.waitForFunction((n) => window.tarvolen.module._web_cycles() > n, ran);
  // Save, with no file yet: the name is asked, the world downloaded, then the new one.
  await chooseMenu(page, 'File', 'New');
  await question.locator('button[value="save"]').click();
  await page.locator('#save-dialog').waitFor({ state: 'visible' });
  await page.locator('#save-name').fill('kept');
  const download = page.waitForEvent('download');
  await page.locator('#save-name').press('Enter');
  assert.equal((await download).suggestedFilename(), 'kept.tvl');
  await page.waitForFunction(() => window.tarvolen.module._web_cycles() < 1000);
  assert.equal((await itemState(page, 40105)).disabled, 'true', 'New leaves Save greyed');
  // Exit: Discard ends the page.
  await page.waitForFunction(() => window.tarvolen.module._web_would_ask() === 1);
  await page.keyboard.press('Control+q');
  await question.waitFor({ state: 'visible' });
  assert.equal(await page.locator('#unsaved-text').textContent(), 'Save the world before Tarvolen ends?');
  await question.locator('button[value="discard"]').click();
  await page.locator('#ended').waitFor({ state: 'visible' });
});

test('a file read only in part opens with a warning', async (t) => {
  const folder = scratch(t, 'partial');
  const partial = join(folder, 'partial.tvl');
  const lines = readFileSync(join(repo, 'tests/shell/data/island.tvl'), 'latin1').split('\n');
  writeFileSync(partial, lines.slice(0, lines.length - 5).join('\n'));
  const page = await openPage(t, '?seed=23&clock=frames&frames=0');  // held: nothing unsaved
  await openFile(page, 'Open...', partial);
  const dialog = page.locator('#message-dialog');
  await dialog.waitFor({ state: 'visible' });
  assert.equal(await dialog.locator('h2').textContent(), 'Tarvolen File Warning');
  assert.equal(await dialog.locator('#message-text').textContent(), 'Only part of the file could be read');
  assert.match(await dialog.locator('#message-detail').textContent(), /^partial\.tvl\n/);
  await shot(page, 'partial-warning');
  await dialog.locator('button').click();
  assert.equal(await page.evaluate(() => window.tarvolen.module._web_beings()), 2);
});

test('Close names the loaded script and drops it; Edit > Clear takes the error lines away', async (t) => {
  const page = await openPage(t, '?seed=24&clock=frames&frames=0');
  await openFile(page, 'Open Script...', join(repo, 'examples/grass.tvs'));
  await page.waitForFunction(() => window.tarvolen.module._web_script_loaded() === 1);
  assert.equal(await itemText(page, 40104), 'Close Script grass.tvs');
  assert.equal((await itemState(page, 40104)).disabled, 'false');
  await chooseMenu(page, 'File', 'Close Script grass.tvs');
  assert.equal(await page.evaluate(() => window.tarvolen.module._web_script_loaded()), 0);
  assert.equal(await itemText(page, 40104), 'Close');
  assert.equal((await itemState(page, 40104)).disabled, 'true');

  // A script that does not compile: its lines over the terrain, then cleared.
  await chooseMenu(page, 'Control', 'Hide Brain');
  await openFile(page, 'Open Script...', join(repo, 'tests/shell/data/broken.txt'));
  const dialog = page.locator('#message-dialog');
  await dialog.waitFor({ state: 'visible' });
  await dialog.locator('button').click();
  const inkInLines = async () => {
    const terrain = await bufferBytes(page, 0, 512);
    let ink = 0;
    // Right of the meter box that the first letters fall on.
    for (let y = 74; y < 98; ++y) for (let x = 48; x < 250; ++x) ink += terrain[y * 512 + x] === 253;
    return ink;
  };
  await holdAt(page, 10);
  const before = await inkInLines();
  assert.ok(before > 20, `no error lines to clear (${before} ink pixels)`);
  await shot(page, 'error-lines');
  await chooseMenu(page, 'Edit', 'Clear');
  await holdAt(page, 11);
  const after = await inkInLines();
  assert.equal(after, 0, `the error lines stayed (${after} of ${before} ink pixels)`);
  await shot(page, 'error-lines-cleared');
});

test('speed: real time runs 60 cycles a second; a held press turns 60 steps a second, paused', async (t) => {
  const page = await openPage(t, '?seed=25&threads=1');
  await chooseMenu(page, 'Control', 'Real Time');
  assert.equal((await itemState(page, 40031)).checked, 'true');
  assert.equal((await itemState(page, 40027)).checked, 'false');
  await page.waitForTimeout(300);
  const start = await cycles(page);
  await page.waitForTimeout(2000);
  const ran = (await cycles(page)) - start;
  assert.ok(ran >= 100 && ran <= 140, `at real time ${ran} cycles in 2 s`);
  await chooseMenu(page, 'Control', 'As Fast as It Goes');
  assert.equal((await itemState(page, 40027)).checked, 'true');

  // Paused: the status line counts no being-cycles.
  await page.keyboard.press('Control+p');
  assert.equal((await itemState(page, 40017)).checked, 'true', 'Ctrl+P did not pause');
  await page.waitForTimeout(2300);
  assert.equal(await page.evaluate(() => window.tarvolen.beingCycles), 0);
  assert.match(await page.locator('#speed').textContent(), / 0 being-cycles\/s/);

  const facing = () => page.evaluate(() => window.tarvolen.module._web_selected_facing());
  const box = await page.locator('#terrain').boundingBox();
  const first = await facing();
  await page.mouse.move(box.x + 100, box.y + 256);
  await page.mouse.down();
  await page.waitForTimeout(2000);
  await page.mouse.up();
  const turned = (first - (await facing()) + 256) % 256;
  assert.ok(turned >= 100 && turned <= 135, `a two-second hold turned the ape ${turned} steps`);
});

test('Hide Map hides the map picture; Double Size doubles both and is kept for the next visit', async (t) => {
  const page = await openPage(t, '?seed=26');
  await chooseMenu(page, 'Control', 'Hide Map');
  assert.equal(await page.locator('#map').isVisible(), false);
  assert.equal(await page.locator('#menubar').isVisible(), true);
  await chooseMenu(page, 'Control', 'Show Map');
  assert.equal(await page.locator('#map').isVisible(), true);
  await chooseMenu(page, 'Control', 'Double Size');
  assert.equal((await itemState(page, 40033)).checked, 'true');
  assert.deepEqual(Object.values(await page.locator('#terrain').boundingBox()).slice(2), [1024, 1024]);
  assert.equal(await page.evaluate(() => localStorage.getItem('tarvolen-zoom')), '2');
  await page.reload();
  await page.waitForFunction(() => window.tarvolen.ready);
  assert.equal((await itemState(page, 40033)).checked, 'true');
  assert.deepEqual(Object.values(await page.locator('#map').boundingBox()).slice(2), [512, 512]);
  await page.locator('[data-zoom="1"]').click();
  assert.equal((await itemState(page, 40032)).checked, 'true');
  assert.equal(await page.evaluate(() => localStorage.getItem('tarvolen-zoom')), '1');
});

test('the keyboard alone: Tab reaches both windows and the menus, Enter and Space open them, Ctrl comes with the key', async (t) => {
  const page = await openPage(t, '?seed=27&clock=frames&frames=0');
  await holdAt(page, 3);
  const reached = [];
  await page.evaluate(() => document.activeElement?.blur());
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id || document.activeElement.textContent));
  }
  for (const want of ['map-window', 'terrain-window', 'File', 'Control']) assert.ok(reached.includes(want), `Tab never reached ${want}: ${reached}`);
  const file = page.locator('.menubar > .popup > button', { hasText: 'File' });
  await file.focus();
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('.menu:not([hidden])').count(), 1, 'Enter did not open the File menu');
  await page.keyboard.press('Escape');
  await page.locator('.menubar > .popup > button', { hasText: 'Help' }).focus();
  await page.keyboard.press('Space');
  assert.equal(await page.locator('.menu:not([hidden]) li').first().textContent(), 'About Tarvolen...');
  await page.keyboard.press('Escape');
  // A Ctrl that went down while the page had no focus comes with the arrow.
  await page.locator('#terrain-window').focus();
  const selected = () => page.evaluate(() => window.tarvolen.module._web_selected());
  const start = await selected();
  await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', ctrlKey: true, bubbles: true })));
  assert.equal(await selected(), (start + 1) % (await page.evaluate(() => window.tarvolen.module._web_beings())));
});
