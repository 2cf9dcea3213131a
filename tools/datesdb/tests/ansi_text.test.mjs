import { test } from 'node:test';
import assert from 'node:assert/strict';
import { needsSpecial, fitsAnsi, plainQuotes } from '../src/ansi_text.mjs';
import { committed } from './helpers.mjs';

test('Special follows the Psion 3 translation table exactly, case by case', () => {
  const CASES = [
    ['Fête nationale', true], ['Día de Andalucía', false], ['ÍÑ', true], ['ì', false], ['Ì', true],
    ['Copyright ©', true], ['Øresund', false], ['Straße', true], ['Ÿ', false], ['õ', true], ['Õ', false],
    ["Baha'i", false], ['Plain ASCII', false],
  ];
  for (const [text, expected] of CASES) assert.equal(needsSpecial(text), expected, text);
  assert.equal(needsSpecial('', 'memo with é'), true, 'the memo counts too');
});

test('texts are checked against Windows-1252', () => {
  assert.ok(fitsAnsi('€ œ Ÿ – — “ ” ‘ ’ … ñ ÿ'));
  for (const bad of ['春节', 'Laylat al-Miʿraj', 'Tết', '\u0001']) assert.ok(!fitsAnsi(bad), bad);
  assert.equal(plainQuotes('Mother’s Day, Miʿraj, “x”'), `Mother's Day, Mi'raj, "x"`);
});

test('the dump marks accented records Special', () => {
  const { records } = committed();
  const commemoration = records.find((r) => r.EventTitle === 'Commemoration of Atatürk, Youth and Sports Day');
  assert.equal(commemoration.Special, 1);
  assert.equal(records.find((r) => r.EventTitle === 'Christmas Day').Special, 0);
});
