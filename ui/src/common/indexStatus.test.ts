import { describe, expect, it } from 'vitest';
import type { IndexStatus } from '../api';
import { INITIAL_INDEX_STATUS, indexErrorText, indexStatusLine } from './indexStatus';

const grouped = (n: number) => new Intl.NumberFormat().format(n);
const status = (changes: Partial<IndexStatus>): IndexStatus => ({
  ...INITIAL_INDEX_STATUS,
  ...changes,
});

describe('indexStatusLine', () => {
  it.each([
    ['nothing yet', status({}), 'Indexer idle', 'idle'],
    [
      'indexing wins over ready',
      status({ indexing: true, ready: true, indexedCount: 12 }),
      'Indexing 12 items...',
      'live',
    ],
    ['ready', status({ ready: true, indexedCount: 0 }), 'Indexed 0 items', 'ready'],
    // The locale's digit grouping: 1,234,567 in English.
    [
      'a large count',
      status({ ready: true, indexedCount: 1234567 }),
      `Indexed ${grouped(1234567)} items`,
      'ready',
    ],
    ['not ready and not indexing', status({ indexedCount: 40 }), 'Indexer idle', 'idle'],
  ])('%s', (_name, value, text, dot) => {
    expect(indexStatusLine(value)).toEqual({ text, dot });
  });

  it.each([
    [
      'syncing a ready index',
      status({ ready: true, indexedCount: 12 }),
      'Syncing updates... Indexed 12 items',
      'live',
    ],
    [
      'indexing wins over syncing',
      status({ indexing: true, indexedCount: 12 }),
      'Indexing 12 items...',
      'live',
    ],
  ])('%s', (_name, value, text, dot) => {
    expect(indexStatusLine(value, true)).toEqual({ text, dot });
  });
});

describe('indexErrorText', () => {
  it.each([
    [null, null],
    ['', null],
    ['Failed to open volume C:', 'Failed to open volume C:'],
    ['Duplicate scan cancelled.', null],
    ['duplicate SCAN cancelled. (by user)', null],
    ['Duplicate scan cancelled', 'Duplicate scan cancelled'],
  ])('%j shows %j', (lastError, shown) => {
    expect(indexErrorText(status({ lastError }))).toBe(shown);
  });
});
