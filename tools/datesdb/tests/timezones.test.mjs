// The written-out summer-time rules agree with the time-zone database, hour by hour.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ZONES, localTime } from '../src/timezones.mjs';

const formats = new Map();
const viaIntl = (iana, ms) => {
  if (!formats.has(iana)) {
    formats.set(iana, new Intl.DateTimeFormat('en-CA', {
      timeZone: iana, year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', hourCycle: 'h23',
    }));
  }
  const parts = Object.fromEntries(formats.get(iana).formatToParts(new Date(ms)).map((p) => [p.type, p.value]));
  return `${parts.year}-${parts.month}-${parts.day} ${parts.hour}:${parts.minute}`;
};

test('local times match the time-zone database from 2026 to 2030', (t) => {
  try {
    viaIntl('Europe/London', 0);
  } catch {
    t.skip('this node has no time-zone data');
    return;
  }
  for (const zone of Object.values(ZONES)) {
    for (let ms = Date.UTC(2026, 0, 1); ms < Date.UTC(2031, 0, 1); ms += 1800_000) {
      const ours = localTime(zone, ms);
      assert.equal(`${ours.date} ${ours.time}`, viaIntl(zone.iana, ms), `${zone.iana} at ${new Date(ms).toISOString()}`);
    }
  }
});

test('a time that rounds up to midnight is on the next day', () => {
  const t = localTime(ZONES.UK, Date.UTC(2027, 0, 7, 23, 59, 40));
  assert.deepEqual(t, { date: '2027-01-08', time: '00:00', abbr: 'GMT' });
});
