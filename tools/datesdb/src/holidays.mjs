// Public holidays of the 62 public-holiday countries: the date-holidays library, corrected by
// the curated overlay in data/holiday-overlay.json. One record per date and holiday name, with
// the bits of every country that has it; HighPar/LowPar where it holds in part of a country.
import Holidays from 'date-holidays';
import {
  COUNTRY, SID, NO_TOPIC, ALL_REGIONS, HOLIDAY_COUNTRIES, holidayBits,
} from './catalogue.mjs';
import { plainQuotes } from './ansi_text.mjs';

const TYPES = ['public', 'bank'];
const DAY = 86400_000;
const MAX_LISTED_PARTS = 6;

const ISLAMIC_MONTHS = /Muharram|Safar|Rabi|Jumada|Rajab|Shaban|Ramadan|Shawwal|Dhu al/;

function addDays(iso, n) {
  const d = new Date(`${iso}T00:00:00Z`);
  return new Date(d.getTime() + n * DAY).toISOString().slice(0, 10);
}

// Days a holiday covers. Durations run from its start to its end in the country's time, so a
// change of clocks makes a day 23 or 25 hours, and some rules give a last part-day ("PT90H").
function spanDays(h) {
  const hours = (new Date(h.end).getTime() - new Date(h.start).getTime()) / 3600_000;
  return Math.max(1, Math.floor((hours + 2) / 24));
}

// The holiday days of one calendar: date, title and what the memo must say about each.
// `extra` carries overlay facts (a note, a source) keyed by the holiday's name.
function expand(calendar, year, extra = {}) {
  const days = [];
  for (const h of calendar.getHolidays(year, 'en') ?? []) {
    if (!TYPES.includes(h.type)) continue;
    let name = plainQuotes(h.name).trim();
    if (h.substitute && !/substitute/i.test(name)) name += ' (substitute day)';
    const n = spanDays(h);
    const date = h.date.slice(0, 10); // the holiday's own date, not its start time
    for (let i = 0; i < n; i++) {
      const day = addDays(date, i);
      if (!day.startsWith(`${year}-`)) continue;
      days.push({
        date: day,
        title: i === 0 ? name : `${name} (day ${i + 1})`,
        bank: h.type === 'bank',
        substitute: Boolean(h.substitute || extra[h.name]?.substitute),
        lunar: ISLAMIC_MONTHS.test(h.rule ?? ''),
        note: extra[h.name]?.note,
      });
    }
  }
  return days;
}

const dayKey = (d) => `${d.date}|${d.title}`;

function libraryCalendar(code, opts) {
  return new Holidays(code, opts);
}

// A calendar for one country: the library's (or an empty one) with the overlay applied.
function countryCalendar(code, overlay, ...place) {
  const opts = { languages: ['en'], types: TYPES };
  const entry = overlay[code];
  const hd = entry?.base === 'none' ? new Holidays(opts) : libraryCalendar(code, opts);
  if (place.length && entry?.base !== 'none') hd.init(code, ...place, opts);
  return hd;
}

function applyOverlay(days, entry, year) {
  if (!entry) return days;
  const removed = new Set(entry.remove ?? []);
  const renamed = (t) => t.replace(/^(.*?)( \(day \d+\))?$/, (all, base, day) => `${entry.rename?.[base] ?? base}${day ?? ''}`);
  const kept = days
    .filter((d) => !removed.has(d.title.replace(/ \(day \d+\)$/, '')))
    .map((d) => ({ ...d, title: renamed(d.title) }));
  const added = new Holidays({ languages: ['en'], types: TYPES });
  const notes = {};
  for (const h of entry.add ?? []) {
    if (h.years && !h.years.includes(year)) continue;
    if (!added.setHoliday(h.rule, { name: { en: h.name }, type: h.type ?? 'public' })) {
      throw new Error(`overlay rule not understood: ${h.rule} (${h.name})`);
    }
    notes[h.name] = { note: h.note, substitute: h.substitute };
  }
  const all = [...kept, ...expand(added, year, notes)];
  const seen = new Set();
  return all.filter((d) => !seen.has(dayKey(d)) && seen.add(dayKey(d)));
}

function subdivisions(code, overlay) {
  if (overlay[code]?.base === 'none') return [];
  const hd = new Holidays();
  const states = hd.getStates(code, 'en') ?? {};
  return Object.entries(states).map(([s, name]) => ({
    state: s,
    name,
    regions: Object.entries(hd.getRegions(code, s, 'en') ?? {}).map(([r, rname]) => ({ r, name: rname })),
  }));
}

// Holiday days of one country with the parts of the country they hold in (null: everywhere).
export function countryHolidays(code, year, overlay) {
  const national = applyOverlay(expand(countryCalendar(code, overlay), year), overlay[code], year);
  const states = subdivisions(code, overlay);
  const result = new Map(national.map((d) => [dayKey(d), { ...d, parts: null }]));
  if (states.length === 0) return [...result.values()];

  // Where each day holds: whole states, or single regions of a state.
  const where = new Map();
  const note = (d, part, whole) => {
    if (!where.has(dayKey(d))) where.set(dayKey(d), { day: d, whole: new Set(), parts: [] });
    const w = where.get(dayKey(d));
    if (whole) w.whole.add(part);
    w.parts.push(part);
  };
  for (const s of states) {
    const stateDays = expand(countryCalendar(code, overlay, s.state), year);
    for (const d of applyOverlay(stateDays, overlay[code], year)) note(d, s.name, true);
    for (const r of s.regions) {
      for (const d of expand(countryCalendar(code, overlay, s.state, r.r), year)) {
        if (!stateDays.some((x) => dayKey(x) === dayKey(d))) note(d, `${r.name} (${s.name})`, false);
      }
    }
  }
  for (const [k, w] of where) {
    const everywhere = w.whole.size === states.length;
    if (everywhere) {
      if (!result.has(k)) result.set(k, { ...w.day, parts: null });
      continue;
    }
    result.set(k, { ...(result.get(k) ?? w.day), parts: [...new Set(w.parts)].sort(), of: states.length });
  }
  // A national day that no state keeps (a state calendar that drops it) stays nationwide.
  return [...result.values()];
}

function partsText(catalogueName, d) {
  const country = catalogueName.replace(/ {2,}/g, ' '); // "Korea  South" as the catalogue spells it
  if (d.parts.length > MAX_LISTED_PARTS) {
    return `${country}: only in ${d.parts.length} of its ${d.of} states or regions.`;
  }
  return `${country}: only in ${d.parts.join(', ')}.`;
}

// Records of the public holidays of every public-holiday country.
export function holidayRecords(year, overlay) {
  const merged = new Map();
  for (const c of HOLIDAY_COUNTRIES) {
    for (const d of countryHolidays(c.code, year, overlay)) {
      const k = dayKey(d);
      if (!merged.has(k)) merged.set(k, { date: d.date, title: d.title, countries: [] });
      merged.get(k).countries.push({ c, d });
    }
  }
  const records = [];
  for (const m of merged.values()) {
    let high = 0;
    let low = 0;
    let highPar = 0;
    let lowPar = 0;
    const memo = [];
    for (const { c, d } of m.countries) {
      const [h, l] = holidayBits(c.entry);
      high += h;
      low += l;
      if (d.parts) {
        highPar += h;
        lowPar += l;
        memo.push(partsText(c.name, d));
      }
    }
    const any = (f) => m.countries.some(({ d }) => d[f]);
    if (any('substitute')) memo.push('Substitute day: the holiday itself falls on a weekend or another holiday.');
    if (any('lunar')) memo.push('The date depends on the sighting of the moon and may move by a day.');
    if (any('bank')) {
      const banks = m.countries.filter(({ d }) => d.bank).map(({ c }) => c.name);
      memo.push(`Bank holiday (banks and many offices closed) in ${banks.join(', ')}.`);
    }
    for (const n of new Set(m.countries.map(({ d }) => d.note).filter(Boolean))) memo.push(n);
    records.push({
      key: `ph|${m.date}|${m.title}`,
      EventDate: m.date,
      EventTitle: m.title,
      EventMemo: memo.join(' '),
      SID: SID.PUBLIC_HOLIDAY,
      TID: NO_TOPIC,
      Country: COUNTRY.PUBLIC_HOLIDAY,
      HighRele: high,
      LowRele: low,
      HighPar: highPar,
      LowPar: lowPar,
      Region: ALL_REGIONS,
    });
  }
  return records;
}
