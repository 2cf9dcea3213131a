import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Registry, NOTE_ID, NOTE_KEY } from '../src/registry.mjs';
import { generate, loadJson, DEFAULT_OVERLAY } from '../src/generate.mjs';
import { parseDump } from '../src/dump.mjs';
import { REGISTRY_PATH, committed } from './helpers.mjs';

const idsByKey = (registry) => new Map(registry.byKey);

test('adding an event leaves every existing ID unchanged and gives it a new one', () => {
  const registry = Registry.load(REGISTRY_PATH);
  const before = idsByKey(registry);
  const overlay = loadJson(DEFAULT_OVERLAY);
  overlay.countries.FR = {
    ...(overlay.countries.FR ?? {}),
    add: [...(overlay.countries.FR?.add ?? []), { rule: '06-21', name: 'Test Music Day', source: 'test' }],
  };
  const dump = parseDump(generate({ year: 2027, overlay, registry }));

  for (const [key, id] of before) assert.equal(registry.byKey.get(key), id, key);
  const added = dump.records.find((r) => r.EventTitle === 'Test Music Day');
  assert.ok(added, 'the new event is in the dump');
  assert.ok(!before.has(`ph|2027-06-21|Test Music Day`));
  assert.ok(![...before.values()].includes(added.ID), 'a new ID, not a reused one');
  assert.equal(registry.byKey.size, before.size + 1);
});

test('the committed dump uses the committed registry, never ID 0, and keeps 4235 for the note', () => {
  const registry = Registry.load(REGISTRY_PATH);
  const { records } = committed();
  for (const r of records) {
    assert.ok(r.ID > 0);
    assert.equal(registry.byId.get(r.ID) !== undefined, true, `ID ${r.ID} is registered`);
  }
  const note = records.find((r) => r.ID === NOTE_ID);
  assert.equal(registry.byId.get(NOTE_ID), NOTE_KEY);
  assert.equal(note.Country, 6);
  assert.equal(note.HighRele, 0x7fffffff);
  assert.equal(note.LowRele, 0x7fffffff);
  assert.equal(note.EventDate, '2027-01-01');
});

test('the registry hands out IDs once and refuses a broken file', () => {
  const r = new Registry([[1, 'a'], [4234, 'b']]);
  const ids = r.assign(['a', 'c', 'd', 'b']);
  assert.deepEqual([...ids], [['a', 1], ['c', 2], ['d', 3], ['b', 4234]]);
  // Numbering continues past the reserved note ID without taking it.
  const big = new Registry(Array.from({ length: 4236 }, (_, i) => i + 1).filter((i) => i !== NOTE_ID).map((i) => [i, `k${i}`]));
  assert.equal(big.assign(['new']).get('new'), 4237);

  assert.throws(() => Registry.parse('0\tzero\n'), /bad ID 0/);
  assert.throws(() => Registry.parse('5\ta\n5\tb\n'), /used twice/);
  assert.throws(() => Registry.parse('5\ta\n6\ta\n'), /listed twice/);
  assert.throws(() => Registry.parse(`7\t${NOTE_KEY}\n`), /4235/);
  assert.throws(() => Registry.parse('5 a\n'), /line 1/);
});

test('a key the generator stops producing keeps its ID in the registry', () => {
  const text = readFileSync(REGISTRY_PATH, 'utf8');
  const registry = Registry.parse(`${text}32000\tph|2027-02-30|Retired test key\n`);
  generate({ year: 2027, overlay: loadJson(DEFAULT_OVERLAY), registry });
  assert.equal(registry.byKey.get('ph|2027-02-30|Retired test key'), 32000);
  assert.match(registry.serialise(), /^32000\tph\|2027-02-30\|Retired test key$/m);
});

test('the shipped settings file sizes the written-ID table to the highest ID + 1', () => {
  const ini = readFileSync(new URL('../../../program/DW98.ini', import.meta.url), 'utf8');
  const high = Number(/^High=(\d+)\s*$/m.exec(ini)?.[1]);
  assert.equal(high, Registry.load(REGISTRY_PATH).highest + 1);
  assert.ok(high <= 32767, '[Support] High is read as a 16-bit integer');
});
