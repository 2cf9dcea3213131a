import { countryHolidays } from './src/holidays.mjs';
import { readFileSync } from 'node:fs';
const o = JSON.parse(readFileSync('data/holiday-overlay.json','utf8')).countries;
for (const c of ['JO','KW','OM','QA','SY','CN','AE','RU','TR','IN','AT']) console.log(c, countryHolidays(c, 2027, o).filter(d=>!d.parts).map(d=>d.date.slice(5)+' '+d.title+(d.substitute?'[s]':'')+(d.lunar?'[L]':'')).sort().join(' | '));
