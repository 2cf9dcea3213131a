#!/usr/bin/env node
// Writes the dump of the dates table and updates the ID registry.
//   node src/cli.mjs [--year 2027] [--dump DWDates.tsv] [--registry ids.tsv] [--overlay FILE]
import { writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';
import { fileURLToPath } from 'node:url';
import { generate, loadJson, DEFAULT_OVERLAY } from './generate.mjs';
import { Registry } from './registry.mjs';

const here = (p) => fileURLToPath(new URL(p, import.meta.url));
const { values } = parseArgs({
  options: {
    year: { type: 'string', default: '2027' },
    dump: { type: 'string', default: here('../DWDates.tsv') },
    registry: { type: 'string', default: here('../ids.tsv') },
    overlay: { type: 'string', default: DEFAULT_OVERLAY },
  },
});
const year = Number(values.year);
if (!Number.isInteger(year) || year < 1900 || year > 2200) {
  console.error(`bad --year ${values.year}`);
  process.exit(2);
}
const registry = Registry.load(values.registry);
const dump = generate({ year, overlay: loadJson(values.overlay), registry });
writeFileSync(values.dump, dump);
writeFileSync(values.registry, registry.serialise());
console.log(`${values.dump}: ${dump.split('\n').length - 1} lines; highest ID ${registry.highest}`);
