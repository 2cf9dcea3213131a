// Shared by the generator's tests: the committed dump, read back.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseDump } from '../src/dump.mjs';
import { HOLIDAY_COUNTRIES, holidayBits } from '../src/catalogue.mjs';

export const here = (p) => fileURLToPath(new URL(p, import.meta.url));
export const DUMP_PATH = here('../DWDates.tsv');
export const REGISTRY_PATH = here('../ids.tsv');
export const committed = () => parseDump(readFileSync(DUMP_PATH, 'utf8'));

export const country = (code) => HOLIDAY_COUNTRIES.find((c) => c.code === code);

// Does a public-holiday record hold for the country (and, with whole, all of it)?
export function holdsIn(record, code, { whole = false } = {}) {
  const [h, l] = holidayBits(country(code).entry);
  const rele = (record.HighRele & h) !== 0 || (record.LowRele & l) !== 0;
  const par = (record.HighPar & h) !== 0 || (record.LowPar & l) !== 0;
  return record.Country === 6 && rele && (!whole || !par);
}
