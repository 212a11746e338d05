// The engine built for WebAssembly, run under node, writes the same trace as
// the Linux runner, byte for byte: worlds from seeds, a world read from a
// file, a world under a being script; on one thread, and the threaded build
// on several (threads: 0 is the single-thread build).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { repo, runRunner, runWasmTrace, scratch } from './web_fixture.mjs';

const twoBeings = join(repo, 'tests/data/files/two_beings.tvl');
const rows = [
  { name: 'seed 1', args: ['--seed', '1', '--cycles', '1000'] },
  { name: 'seed 1 on 4 threads', args: ['--seed', '1', '--cycles', '1000'], threads: 4 },
  { name: 'seed 123456789', args: ['--seed', '123456789', '--cycles', '1000'] },
  { name: 'seed 4294967295', args: ['--seed', '4294967295', '--cycles', '600'] },
  { name: 'seed 0 through midnight', args: ['--seed', '0', '--cycles', '1500'] },
  { name: 'a file', args: ['--seed', '5', '--open', twoBeings, '--cycles', '800'] },
  { name: 'a script', args: ['--seed', '11', '--script', join(repo, 'examples/grass.tvs'), '--cycles', '800'] },
  {
    name: 'a script on 3 threads',
    args: ['--seed', '11', '--script', join(repo, 'examples/grass.tvs'), '--cycles', '800'],
    threads: 3,
  },
  {
    name: 'a file under a script',
    args: ['--seed', '2', '--open', twoBeings, '--script', join(repo, 'examples/partner.tvs'), '--cycles', '600'],
  },
];

for (const row of rows) {
  test(`trace under node equals the runner's: ${row.name}`, async (t) => {
    const folder = scratch(t, 'trace');
    const native = join(folder, 'native.trace');
    const wasm = join(folder, 'wasm.trace');
    // The runner on one thread, the WebAssembly build has no other.
    await runRunner([...row.args, '--threads', '1', '--trace', native]);
    await runWasmTrace([...row.args, '--trace', wasm], row.threads ?? 0);
    const expected = readFileSync(native);
    const cycles = Number(row.args[row.args.indexOf('--cycles') + 1]);
    assert.equal(expected.toString().trimEnd().split('\n').length, cycles);
    const actual = readFileSync(wasm);
    if (!actual.equals(expected)) {
      const a = actual.toString().split('\n'), e = expected.toString().split('\n');
      const line = e.findIndex((l, i) => l !== a[i]);
      assert.fail(`traces part at line ${line + 1}: runner "${e[line]}", wasm "${a[line]}"`);
    }
  });
}

test('the runner on every core writes the trace of one thread', async (t) => {
  const folder = scratch(t, 'trace');
  await runRunner(['--seed', '77', '--cycles', '400', '--trace', join(folder, 'cores.trace')]);
  await runWasmTrace(['--seed', '77', '--cycles', '400', '--trace', join(folder, 'wasm.trace')]);
  assert.ok(readFileSync(join(folder, 'wasm.trace')).equals(readFileSync(join(folder, 'cores.trace'))));
});
