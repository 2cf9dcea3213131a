// The ID registry: every canonical event key that was ever generated, with its ID. IDs are
// handed out once and kept for good, so a saved selection's list of written IDs still means
// the same records after the generator is re-run or extended. Lines are never removed: a key
// that a later run no longer produces keeps its ID retired.
import { readFileSync, existsSync } from 'node:fs';

// Kept for the general public-holidays note, which the wizard recognises by this number.
export const NOTE_ID = 4235;
export const NOTE_KEY = 'note|public-holidays';
// The saved-selection store holds IDs as 16-bit signed numbers, and [Support] High too.
export const MAX_ID = 32766;

export class Registry {
  constructor(entries = []) {
    this.byKey = new Map();
    this.byId = new Map();
    for (const [id, key] of entries) this.#put(id, key);
    if (!this.byKey.has(NOTE_KEY)) this.#put(NOTE_ID, NOTE_KEY);
    if (this.byKey.get(NOTE_KEY) !== NOTE_ID) throw new Error(`${NOTE_KEY} must have ID ${NOTE_ID}`);
  }

  static parse(text) {
    const entries = [];
    text.split('\n').forEach((line, i) => {
      if (line === '' || line.startsWith('#')) return;
      const m = /^(\d+)\t(.+)$/.exec(line);
      if (!m) throw new Error(`registry line ${i + 1}: expected "ID<TAB>key"`);
      entries.push([Number(m[1]), m[2]]);
    });
    return new Registry(entries);
  }

  static load(path) {
    return existsSync(path) ? Registry.parse(readFileSync(path, 'utf8')) : new Registry();
  }

  #put(id, key) {
    if (!Number.isInteger(id) || id < 1 || id > MAX_ID) throw new Error(`registry: bad ID ${id}`);
    if (this.byKey.has(key)) throw new Error(`registry: key listed twice: ${key}`);
    if (this.byId.has(id)) throw new Error(`registry: ID ${id} used twice`);
    this.byKey.set(key, id);
    this.byId.set(id, key);
  }

  get highest() {
    return Math.max(...this.byId.keys());
  }

  // IDs for the given keys; keys seen for the first time get fresh IDs in the order given.
  assign(keys) {
    let next = 1;
    const ids = new Map();
    for (const key of keys) {
      if (!this.byKey.has(key)) {
        while (this.byId.has(next) || next === NOTE_ID) next++;
        this.#put(next, key);
      }
      ids.set(key, this.byKey.get(key));
    }
    return ids;
  }

  serialise() {
    const lines = [...this.byId].sort((a, b) => a[0] - b[0]).map(([id, key]) => `${id}\t${key}`);
    return `# ID registry of the dates database: ID<TAB>event key. Append-only; never edit or reuse an ID.\n${lines.join('\n')}\n`;
  }
}
