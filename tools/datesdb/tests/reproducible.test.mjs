// Re-running the generator gives the committed dump and registry byte for byte, whatever the
// machine's time zone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, copyFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { here, DUMP_PATH, REGISTRY_PATH } from './helpers.mjs';

for (const tz of [undefined, 'Pacific/Kiritimati', 'America/Los_Angeles']) {
  test(`the generator reproduces the committed dump with TZ=${tz ?? '(inherited)'}`, () => {
    const dir = mkdtempSync(join(tmpdir(), 'dwdates-'));
    try {
      const dump = join(dir, 'DWDates.tsv');
      const registry = join(dir, 'ids.tsv');
      copyFileSync(REGISTRY_PATH, registry);
      const env = { ...process.env };
      if (tz) env.TZ = tz;
      execFileSync(process.execPath, [here('../src/cli.mjs'), '--year', '2027', '--dump', dump, '--registry', registry], { env, stdio: 'pipe' });
      // Compared as text for a readable diff on failure; equal text is equal bytes in UTF-8.
      assert.equal(readFileSync(dump, 'utf8'), readFileSync(DUMP_PATH, 'utf8'));
      assert.equal(readFileSync(registry, 'utf8'), readFileSync(REGISTRY_PATH, 'utf8'));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
}

test('the year is a parameter: another year gets its own records and new IDs', () => {
  const dir = mkdtempSync(join(tmpdir(), 'dwdates-'));
  try {
    const dump = join(dir, 'DWDates.tsv');
    const registry = join(dir, 'ids.tsv');
    copyFileSync(REGISTRY_PATH, registry);
    execFileSync(process.execPath, [here('../src/cli.mjs'), '--year', '2028', '--dump', dump, '--registry', registry], { stdio: 'pipe' });
    const text = readFileSync(dump, 'utf8');
    const rows = text.split('\n').filter((l) => /^\d+\t/.test(l));
    assert.ok(rows.length > 1000);
    assert.ok(rows.every((l) => l.split('\t')[1].startsWith('2028-')));
    assert.match(text, /^4235\t2028-01-01\tAbout the public holidays\t/m);
    assert.match(text, /\t2028-04-16\tEaster Sunday\t/); // Easter 2028: 16 April
    const after = new Set(readFileSync(registry, 'utf8').split('\n'));
    const lost = readFileSync(REGISTRY_PATH, 'utf8').split('\n').filter((l) => !after.has(l));
    assert.deepEqual(lost, [], 'every 2027 registry line is kept');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
