// Characters that the Psion 3 series writer translates to code page 850. A record whose title
// or memo holds any of them has the Special column set.
export const PSION3_TRANSLATED = 'ÀÁÂÃÄÆ©ÇÈÉÊËÌÍÎÏÑÒÓÔ®ÙÜßàáâãäæçèéêîñôõöûü';

export function needsSpecial(...texts) {
  return texts.some((t) => [...t].some((c) => PSION3_TRANSLATED.includes(c)));
}

// Code points that Windows-1252 holds in 0x80..0x9F; the rest of 0x00..0xFF is Latin-1.
const CP1252_HIGH = new Set([
  0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039,
  0x0152, 0x017d, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122,
  0x0161, 0x203a, 0x0153, 0x017e, 0x0178,
]);

// True when every character survives the wizard's conversion to the ANSI code page.
export function fitsAnsi(text) {
  return [...text].every((c) => {
    const cp = c.codePointAt(0);
    return (cp >= 0x20 && cp < 0x7f) || (cp >= 0xa0 && cp <= 0xff) || CP1252_HIGH.has(cp);
  });
}

// Plain quotes instead of typographic ones and transliteration marks, which most diaries and
// the Psion code pages cannot show.
export function plainQuotes(text) {
  return text.replace(/[\u2018\u2019\u02bb\u02bc\u02be\u02bf]/g, "'").replace(/[\u201c\u201d]/g, '"');
}
