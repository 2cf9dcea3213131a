// Date rules of the curated files (religious festivals, notable dates, events). A rule is an
// object; every form gives zero or more start dates in a year (lunar calendars can give two).
//   { "date": "MM-DD" }                               a fixed day
//   { "nth": 2, "weekday": "sun", "month": 5 }        nth weekday of a month (-1: the last)
//   { "weekday": "mon", "onOrAfter": "06-27" }        first such weekday on or after a day
//   { "weekday": "sun", "before": "12-25", "nth": 4 } nth such weekday before a day
//   { "easter": -47 }, { "orthodox": 0 }              days from Western / Orthodox Easter
//   { "calendar": "15 Nisan" }                        date-holidays rule grammar (Hebrew,
//                                                     Islamic, Chinese, Julian calendars)
//   { "hindu": { "month": "Kartika", "tithi": 15, "at": "sunrise" } }   lunar day, see hindu.mjs
//   { "sankranti": 270 }                              the Sun entering a sidereal longitude
//   { "bahai": "naw-ruz" | "twin-birthdays" }         Baha'i dates (astronomy, Tehran sunset)
//   { "solarTerm": 315, "utcOffset": 9 }              the day (at that UTC offset) the Sun
//                                                     reaches a tropical longitude
//   { "vagueYear": "2024-08-15" }                     a 365-day year without leap days
//   { "ethiopianNewYear": true }                      1 Meskerem: 11 September, or 12 before
//                                                     a Gregorian leap year
//   { "cofe": "festival" | "principal" }             with "date": the Church of England's
//                                                     transfers (see cofeTransfer)
//   { "event": "key" }                                the start of another event of the file
// and any of them with "offset": days, and "dates": { "YYYY": "YYYY-MM-DD" } for years whose
// date the organisers have published (these win over the rule).
import Holidays from 'date-holidays';
import * as Astronomy from 'astronomy-engine';
import { hinduDate, sankrantiDate } from './hindu.mjs';
import { bahaiDate } from './bahai.mjs';

const DAY = 86400_000;
const WEEKDAYS = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];

const pad = (n) => String(n).padStart(2, '0');
export const iso = (ms) => new Date(ms).toISOString().slice(0, 10);
export const utc = (isoDate) => Date.parse(`${isoDate}T00:00:00Z`);
export const addDays = (isoDate, n) => iso(utc(isoDate) + n * DAY);
const weekday = (isoDate) => new Date(utc(isoDate)).getUTCDay();

function weekdayIndex(name) {
  const i = WEEKDAYS.indexOf(name);
  if (i < 0) throw new Error(`unknown weekday ${name}`);
  return i;
}

// Gregorian Easter Sunday (the anonymous Gregorian algorithm).
export function easter(year) {
  const a = year % 19;
  const b = Math.floor(year / 100);
  const c = year % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const month = Math.floor((h + l - 7 * m + 114) / 31);
  const day = ((h + l - 7 * m + 114) % 31) + 1;
  return `${year}-${pad(month)}-${pad(day)}`;
}

// Orthodox Easter: the Julian computation, shifted to the Gregorian calendar.
export function orthodoxEaster(year) {
  const a = year % 4;
  const b = year % 7;
  const c = year % 19;
  const d = (19 * c + 15) % 30;
  const e = (2 * a + 4 * b - d + 34) % 7;
  const month = Math.floor((d + e + 114) / 31);
  const day = ((d + e + 114) % 31) + 1;
  const julianToGregorian = Math.floor(year / 100) - Math.floor(year / 400) - 2;
  return addDays(`${year}-${pad(month)}-${pad(day)}`, julianToGregorian);
}

function nthWeekday(year, month, n, wd) {
  if (n > 0) {
    const first = `${year}-${pad(month)}-01`;
    return addDays(first, ((wd - weekday(first) + 7) % 7) + 7 * (n - 1));
  }
  const last = iso(Date.UTC(year, month, 0));
  return addDays(last, -((weekday(last) - wd + 7) % 7) + 7 * (n + 1));
}

function calendarDates(rule, year) {
  const hd = new Holidays();
  if (!hd.setHoliday(rule, { name: { en: 'x' }, type: 'public' })) throw new Error(`rule not understood: ${rule}`);
  return (hd.getHolidays(year) ?? []).map((h) => h.date.slice(0, 10));
}

const isLeap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

// Common Worship: a Principal Feast or Festival in Holy Week or Easter Week (Palm Sunday to the
// Second Sunday of Easter) moves to the Monday after the Second Sunday of Easter; a Festival
// on a Sunday of Advent, Lent or Eastertide moves to the Monday.
function cofeTransfer(date, kind) {
  const year = Number(date.slice(0, 4));
  const e = utc(easter(year));
  const t = utc(date);
  if (t >= e - 7 * DAY && t <= e + 7 * DAY) return iso(e + 8 * DAY);
  if (kind === 'festival' && weekday(date) === 0) {
    const advent = utc(baseDates({ weekday: 'sun', before: '12-25', nth: 4 }, year)[0]);
    const lent = e - 46 * DAY;
    const pentecost = e + 49 * DAY;
    if ((t >= advent && t < utc(`${year}-12-25`)) || (t >= lent && t <= pentecost)) return addDays(date, 1);
  }
  return date;
}

function baseDates(rule, year, events) {
  if (rule.date && rule.cofe) return [cofeTransfer(`${year}-${rule.date}`, rule.cofe)];
  if (rule.date) return [`${year}-${rule.date}`];
  if (rule.solarTerm !== undefined) {
    const t = Astronomy.SearchSunLongitude(rule.solarTerm, new Date(Date.UTC(year, 0, 1)), 366);
    return [iso(t.date.getTime() + (rule.utcOffset ?? 0) * 3600_000)];
  }
  if (rule.vagueYear) {
    const anchor = utc(rule.vagueYear);
    const k = Math.floor((utc(`${year}-01-01`) - anchor) / (365 * DAY));
    return [k, k + 1].map((n) => iso(anchor + n * 365 * DAY)).filter((d) => d.startsWith(`${year}-`));
  }
  if (rule.ethiopianNewYear) return [`${year}-09-${isLeap(year + 1) ? 12 : 11}`];
  if (rule.nth !== undefined && rule.month) {
    const d = nthWeekday(year, rule.month, rule.nth, weekdayIndex(rule.weekday));
    // France's Mothers' Day gives way to Pentecost by a week.
    if (rule.unlessPentecost && d === addDays(easter(year), 49)) return [addDays(d, 7)];
    return [d];
  }
  if (rule.onOrAfter) {
    const from = `${year}-${rule.onOrAfter}`;
    return [addDays(from, (weekdayIndex(rule.weekday) - weekday(from) + 7) % 7)];
  }
  if (rule.before) {
    const to = addDays(`${year}-${rule.before}`, -1);
    return [addDays(to, -((weekday(to) - weekdayIndex(rule.weekday) + 7) % 7) - 7 * ((rule.nth ?? 1) - 1))];
  }
  if (rule.easter !== undefined) return [addDays(easter(year), rule.easter)];
  if (rule.orthodox !== undefined) return [addDays(orthodoxEaster(year), rule.orthodox)];
  if (rule.calendar) return calendarDates(rule.calendar, year);
  if (rule.hindu) return [hinduDate(year, rule.hindu)];
  if (rule.sankranti !== undefined) return [sankrantiDate(year, rule.sankranti)];
  if (rule.bahai) return [bahaiDate(year, rule.bahai)];
  if (rule.event) {
    if (!events?.has(rule.event)) throw new Error(`rule refers to unknown event ${rule.event}`);
    return events.get(rule.event)(year);
  }
  throw new Error(`rule has no form: ${JSON.stringify(rule)}`);
}

// Start dates of a rule in a year, and whether they were published rather than computed.
export function ruleDates(rule, year, events) {
  const published = rule.dates?.[String(year)];
  if (published) return { dates: [].concat(published), published: true };
  const dates = baseDates(rule, year, events)
    .map((d) => (rule.offset ? addDays(d, rule.offset) : d))
    .filter((d) => d.startsWith(`${year}-`));
  return { dates, published: false };
}
