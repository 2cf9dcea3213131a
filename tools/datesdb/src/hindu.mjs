// Hindu lunisolar dates, computed (the amanta reckoning, sunrise at New Delhi, Lahiri ayanamsa).
// A lunar month takes the name of the sidereal sign that the Sun enters during it; a month
// without such an entry is an extra month and is skipped. Tithi k (1-30) is the time in which
// the Moon's elongation from the Sun lies between 12(k-1) and 12k degrees. The results are
// estimates: calendars of different regions and schools can differ by a day.
import * as Astronomy from 'astronomy-engine';

const DAY = 86400_000;
const IST = 5.5 * 3600_000;
const DELHI = new Astronomy.Observer(28.6139, 77.209, 216);

export const MONTHS = ['Chaitra', 'Vaishakha', 'Jyeshtha', 'Ashadha', 'Shravana', 'Bhadrapada',
  'Ashvin', 'Kartika', 'Margashirsha', 'Pausha', 'Magha', 'Phalguna'];

// Lahiri ayanamsa in degrees, linear over the centuries that matter here.
const ayanamsa = (ms) => 23.853 + ((ms - Date.UTC(2000, 0, 1, 12)) / (365.25 * DAY)) * (50.29 / 3600);

const istDate = (ms) => new Date(ms + IST).toISOString().slice(0, 10);

// The instant the Sun reaches a sidereal longitude, searching from 1 January of the year.
function sankranti(year, siderealLon) {
  const start = Date.UTC(year, 0, 1);
  let t = start;
  // Two passes: the ayanamsa barely moves within a year.
  for (let i = 0; i < 2; i++) {
    const tropical = (siderealLon + ayanamsa(t)) % 360;
    t = Astronomy.SearchSunLongitude(tropical, new Date(start), 370).date.getTime();
  }
  return t;
}

export function sankrantiDate(year, siderealLon) {
  return istDate(sankranti(year, siderealLon));
}

function sunEvent(direction, dayStartMs) {
  return Astronomy.SearchRiseSet(Astronomy.Body.Sun, DELHI, direction, new Date(dayStartMs), 1).date.getTime();
}

// The moment of a day (IST) at which a tithi counts for it.
function momentOf(at, isoDay) {
  const midnight = Date.parse(`${isoDay}T00:00:00Z`) - IST;
  if (at === 'sunrise') return sunEvent(+1, midnight);
  if (at === 'afternoon') return sunEvent(+1, midnight) + 8 * 3600_000; // aparahna
  if (at === 'pradosh') return sunEvent(-1, midnight) + 3600_000;
  if (at === 'midnight') return midnight + DAY; // the night that ends the day
  throw new Error(`unknown moment ${at}`);
}

// The date (IST) on which tithi `tithi` of lunar month `month` counts at the given moment.
export function hinduDate(year, { month, tithi, at = 'sunrise' }) {
  const index = MONTHS.indexOf(month);
  if (index < 0) throw new Error(`unknown Hindu month ${month}`);
  if (!(tithi >= 1 && tithi <= 30)) throw new Error(`tithi ${tithi}`);
  let entry = sankranti(year, index * 30);
  // A month that starts in one year and holds the sign entry in the next (Pausha, Magha,
  // Phalguna can) is found from the entry of the year before when the date falls short.
  for (const y of [year, year - 1, year + 1]) {
    entry = sankranti(y, index * 30);
    const newMoon = Astronomy.SearchMoonPhase(0, new Date(entry - 31 * DAY), 31).date.getTime();
    const begin = Astronomy.SearchMoonPhase((tithi - 1) * 12, new Date(newMoon), 31).date.getTime();
    const end = Astronomy.SearchMoonPhase((tithi * 12) % 360, new Date(begin), 3).date.getTime();
    const first = istDate(begin - DAY);
    let chosen = null;
    for (let d = 0; d < 3 && !chosen; d++) {
      const day = new Date(Date.parse(`${first}T00:00:00Z`) + d * DAY).toISOString().slice(0, 10);
      const m = momentOf(at, day);
      if (m >= begin && m < end) chosen = day;
    }
    // A tithi that holds at no such moment (it begins and ends in between) counts for the day it begins.
    chosen ??= istDate(begin);
    if (chosen.startsWith(`${year}-`)) return chosen;
  }
  return `${year}-00-00`; // filtered out by the caller: not in this year
}
