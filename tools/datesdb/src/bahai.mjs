// Baha'i holy days of the Badi' calendar as fixed in 2015: the year begins on the day of the
// March equinox in Tehran (a day running from sunset to sunset), and the Twin Holy Birthdays
// fall on the first and second days after the eighth new moon after Naw-Ruz.
import * as Astronomy from 'astronomy-engine';

const DAY = 86400_000;
const TEHRAN_OFFSET = 3.5 * 3600_000; // Iran keeps standard time all year since 2022
const TEHRAN = new Astronomy.Observer(35.6892, 51.389, 1190);

const localDate = (ms) => new Date(ms + TEHRAN_OFFSET).toISOString().slice(0, 10);
const addDays = (iso, n) => new Date(Date.parse(`${iso}T00:00:00Z`) + n * DAY).toISOString().slice(0, 10);

function sunsetOn(isoDay) {
  const midnight = Date.parse(`${isoDay}T00:00:00Z`) - TEHRAN_OFFSET;
  return Astronomy.SearchRiseSet(Astronomy.Body.Sun, TEHRAN, -1, new Date(midnight), 1).date.getTime();
}

// The Gregorian day whose daylight part a Baha'i day covers, for an instant in Tehran.
function badiDay(ms) {
  const day = localDate(ms);
  return ms >= sunsetOn(day) ? addDays(day, 1) : day;
}

function nawRuz(year) {
  return badiDay(Astronomy.Seasons(year).mar_equinox.date.getTime());
}

// Days from Naw-Ruz: month m (1-19) day d of the Badi' year is (m - 1) * 19 + d - 1 days on.
const HOLY_DAYS = {
  'naw-ruz': 0,
  'ridvan-1': 31, // 13 Jalal
  'ridvan-9': 39,
  'ridvan-12': 42,
  'declaration-of-the-bab': 64, // 8 'Azamat
  'ascension-of-bahaullah': 69, // 13 'Azamat
  'martyrdom-of-the-bab': 111, // 17 Rahmat
  'day-of-the-covenant': 250, // 4 Qawl
  'ascension-of-abdul-baha': 252, // 6 Qawl
};

export function bahaiDate(year, which) {
  if (which in HOLY_DAYS) return addDays(nawRuz(year), HOLY_DAYS[which]);
  if (which === 'birth-of-the-bab' || which === 'birth-of-bahaullah') {
    const start = Astronomy.Seasons(year).mar_equinox.date.getTime();
    let t = start;
    for (let i = 0; i < 8; i++) t = Astronomy.SearchMoonPhase(0, new Date(t + DAY), 35).date.getTime();
    const first = addDays(badiDay(t), 1);
    return which === 'birth-of-the-bab' ? first : addDays(first, 1);
  }
  throw new Error(`unknown Baha'i day ${which}`);
}
