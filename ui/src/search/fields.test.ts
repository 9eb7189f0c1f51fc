import { describe, expect, it, vi } from 'vitest';
import {
  EMPTY_FIELDS,
  hasFilter,
  hasQueryOrFilter,
  hasSizeOrDateFilter,
  searchFilesArgs,
  searchInputsKey,
  type SearchFields,
} from './fields';

vi.stubEnv('TZ', 'America/New_York');

const fields = (changes: Partial<SearchFields>): SearchFields => ({ ...EMPTY_FIELDS, ...changes });

describe('searchFilesArgs', () => {
  it.each([
    [
      'a query with operators, trimmed',
      { query: '  ext:txt report ' },
      { query: 'ext:txt report', extension: '', limit: 200 },
    ],
    [
      'the extension trimmed',
      { extension: ' .PDF ' },
      { query: '', extension: '.PDF', limit: 200 },
    ],
    [
      'only "Created after"',
      { createdAfter: '2024-03-10' },
      { query: '', extension: '', minCreatedUnix: 1710046800, limit: 200 },
    ],
    [
      '"Created before" at the end of its local day',
      { createdBefore: '2024-03-10' },
      { query: '', extension: '', maxCreatedUnix: 1710129599, limit: 200 },
    ],
    [
      'sizes in whole bytes, 0 kept',
      { minSize: '0', maxSize: '1.5' },
      { query: '', extension: '', minSize: 0, maxSize: 1572864, limit: 200 },
    ],
    [
      'unreadable sizes left out',
      { minSize: '-3', maxSize: 'x' },
      { query: '', extension: '', limit: 200 },
    ],
  ])('%s', (_name, changes, args) => {
    expect(searchFilesArgs(fields(changes), 200)).toEqual(args);
  });
});

describe('filters', () => {
  it.each([
    [{}, false, false, false],
    [{ query: 'x' }, false, false, true],
    [{ query: '  ' }, false, false, false],
    [{ extension: '  ' }, false, false, false],
    [{ extension: 'pdf' }, true, false, true],
    [{ minSize: ' 1' }, true, true, true],
    [{ maxSize: '2' }, true, true, true],
    [{ createdAfter: '2024-01-01' }, true, true, true],
    [{ createdBefore: '2024-01-01' }, true, true, true],
  ])('%j: filter %s, size or date %s, query or filter %s', (changes, filter, sizeOrDate, any) => {
    expect(hasFilter(fields(changes))).toBe(filter);
    expect(hasSizeOrDateFilter(fields(changes))).toBe(sizeOrDate);
    expect(hasQueryOrFilter(fields(changes))).toBe(any);
  });

  it('a trailing blank in the query is no change; one in a filter field is', () => {
    const key = searchInputsKey(fields({ query: 'a', extension: 'b' }), 200);
    expect(searchInputsKey(fields({ query: 'a ', extension: 'b' }), 200)).toBe(key);
    expect(searchInputsKey(fields({ query: 'a', extension: 'b ' }), 200)).not.toBe(key);
    expect(searchInputsKey(fields({ query: 'a', extension: 'b' }), 400)).not.toBe(key);
  });
});
