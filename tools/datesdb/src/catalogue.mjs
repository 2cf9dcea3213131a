// The fixed vocabulary the wizard compiles in: the IDs that the table's columns carry.

// Country column values.
export const COUNTRY = Object.freeze({
  FRANCE: 0,
  GERMANY: 1,
  UK: 2,
  NORTH_AMERICA: 3,
  EVERY_COUNTRY: 4,
  INTERNATIONAL: 5,
  PUBLIC_HOLIDAY: 6,
});

// SID column values. The writers file every value of 3 or more under "Public Holidays".
export const SID = Object.freeze({
  CULTURE: 0,
  SPORT: 1,
  TRADE_FAIR: 2,
  INTERNATIONAL: 3,
  PUBLIC_HOLIDAY: 6,
});

// TID of the moon-phase topics, by the place whose local time they use.
export const MOON_TOPIC = Object.freeze({ FR: 25, DE: 26, UK: 27, NA: 28 });

// TID of public holidays: their category has no topics.
export const NO_TOPIC = 0;

export const REGION_BITS = 19;
export const ALL_REGIONS = (1 << REGION_BITS) - 1;

// Region bit numbers.
export const REGION = Object.freeze({
  SOUTHERN_FRANCE: 0,
  CENTRAL_FRANCE: 1,
  NORTHERN_FRANCE: 2,
  PARIS: 3,
  NORTHERN_GERMANY: 4,
  CENTRAL_GERMANY: 5,
  SOUTHERN_GERMANY_AUSTRIA: 6,
  SOUTHERN_BRITAIN: 7,
  CENTRAL_BRITAIN: 8,
  LONDON: 9,
  NORTHERN_BRITAIN: 10,
  NORTHERN_IRELAND: 11,
  NORTHEAST: 12,
  NORTHWEST: 13,
  MIDWEST_CENTRAL: 14,
  SOUTH: 15,
  SOUTHEAST: 16,
  SOUTHWEST: 17,
  CANADA: 18,
});

export const regionMask = (...bits) => bits.reduce((m, b) => m | (1 << b), 0);

// All region bits of a country, for records that concern the whole country.
export const COUNTRY_REGIONS = Object.freeze({
  [COUNTRY.FRANCE]: regionMask(0, 1, 2, 3),
  [COUNTRY.GERMANY]: regionMask(4, 5, 6),
  [COUNTRY.UK]: regionMask(7, 8, 9, 10, 11),
  [COUNTRY.NORTH_AMERICA]: regionMask(12, 13, 14, 15, 16, 17, 18),
});

// The 62 public-holiday countries in entry order with their ISO 3166 codes. Entries 0 to 30
// are bit `entry` of HighRele/HighPar, entries 31 to 61 bit `entry - 31` of LowRele/LowPar.
export const HOLIDAY_COUNTRIES = Object.freeze(
  [
    ['Armenia', 'AM'], ['Australia', 'AU'], ['Austria', 'AT'], ['Bahrain', 'BH'],
    ['Belgium', 'BE'], ['Bulgaria', 'BG'], ['Canada', 'CA'], ['China', 'CN'],
    ['Croatia', 'HR'], ['Czech Republic', 'CZ'], ['Denmark', 'DK'], ['Egypt', 'EG'],
    ['Estonia', 'EE'], ['Finland', 'FI'], ['France', 'FR'], ['Germany', 'DE'],
    ['Greece', 'GR'], ['Hong Kong', 'HK'], ['Hungary', 'HU'], ['Iceland', 'IS'],
    ['India', 'IN'], ['Iran', 'IR'], ['Ireland', 'IE'], ['Israel', 'IL'],
    ['Italy', 'IT'], ['Japan', 'JP'], ['Jordan', 'JO'], ['Kenya', 'KE'],
    ['Korea  South', 'KR'], ['Kuwait', 'KW'], ['Latvia', 'LV'],
    ['Lithuania', 'LT'], ['Luxembourg', 'LU'], ['Malaysia', 'MY'], ['Mexico', 'MX'],
    ['Netherlands', 'NL'], ['New Zealand', 'NZ'], ['Nigeria', 'NG'], ['Norway', 'NO'],
    ['Oman', 'OM'], ['Pakistan', 'PK'], ['Poland', 'PL'], ['Portugal', 'PT'],
    ['Qatar', 'QA'], ['Romania', 'RO'], ['Russia', 'RU'], ['Saudi Arabia', 'SA'],
    ['Singapore', 'SG'], ['Slovakia', 'SK'], ['Slovenia', 'SI'], ['South Africa', 'ZA'],
    ['Spain', 'ES'], ['Sweden', 'SE'], ['Switzerland', 'CH'], ['Syria', 'SY'],
    ['Taiwan', 'TW'], ['Turkey', 'TR'], ['United Arab Emirates', 'AE'],
    ['United Kingdom', 'GB'], ['United States', 'US'], ['Uzbekistan', 'UZ'],
    ['Vietnam', 'VN'],
  ].map(([name, code], entry) => Object.freeze({ entry, name, code })),
);

// Every public-holiday country: all 31 bits of each mask.
export const ALL_HOLIDAY_BITS = 0x7fffffff;

// The [high, low] mask pair with the bit of one public-holiday entry set.
export function holidayBits(entry) {
  return entry < 31 ? [2 ** entry, 0] : [0, 2 ** (entry - 31)];
}

// Topics the catalogue offers per country (Available = 1), by category.
const ALL4 = [0, 1, 2, 3];
const offered = (pairs) => pairs.flatMap(([tid, countries]) => countries.map((c) => [c, tid]));
export const OFFERED_TOPICS = Object.freeze(offered([
  // culture
  [69, [1, 2, 3]], [70, ALL4], [71, ALL4], [72, ALL4], [73, ALL4], [74, ALL4], [75, [1, 2, 3]], [76, ALL4],
  // sport
  [30, [3]], [31, ALL4], [33, [3]], [32, [3]], [34, [2]], [35, ALL4], [36, [2]], [46, ALL4], [37, ALL4],
  [38, [3]], [39, [0, 2, 3]], [41, ALL4], [42, ALL4], [43, [0, 2]], [44, [0, 2, 3]], [45, ALL4], [47, [2]],
  [48, ALL4], [49, [3]],
  // trade fairs
  [51, ALL4], [52, ALL4], [53, ALL4], [54, ALL4], [55, ALL4], [56, ALL4], [57, ALL4], [58, ALL4], [59, ALL4],
  [60, [1, 2, 3]], [61, ALL4], [62, [1, 2, 3]], [63, ALL4], [50, ALL4], [64, ALL4], [65, ALL4], [66, ALL4],
  [67, [1, 2, 3]], [68, ALL4],
]));

// Topics of the international entry: moon phases, notable dates, religious festivals.
export const INTERNATIONAL_TOPICS = Object.freeze([25, 26, 27, 28, 24, 20, 21, 23, 77, 22, 1, 2, 13, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
