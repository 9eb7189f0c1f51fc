import { describe, expect, it } from 'vitest';
import { scopeKey } from './indexing';

describe('scopeKey', () => {
  it.each([
    ['C', false, false, 'C:0'],
    ['D', true, false, 'D:1'],
    ['C', true, true, 'ALL:1'],
    ['C', false, true, 'ALL:0'],
    // Without a drive only the all-drives scope has a key; the page still starts nothing.
    ['', false, true, 'ALL:0'],
    ['', true, false, ''],
  ])('%j, folders %s, all drives %s: %j', (drive, folders, allDrives, key) => {
    expect(scopeKey(drive, folders, allDrives)).toBe(key);
  });
});
