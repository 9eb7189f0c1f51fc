import { describe, expect, it } from 'vitest';
import { EMPTY_FIELDS, type SearchFields } from './fields';
import {
  activeLimitFor,
  limitScopeKey,
  loadMoreLimit,
  showsLoadMore,
  type ActiveLimit,
} from './activeLimit';

type Step = Partial<SearchFields> & { defaultLimit?: number };

/** The active limit after each step: a change of the fields or the default, or "more". */
function limits(steps: readonly (Step | 'more')[]): number[] {
  let fields = EMPTY_FIELDS;
  let defaultLimit = 200;
  let current: ActiveLimit = { scope: limitScopeKey(fields, defaultLimit), limit: defaultLimit };
  return steps.map((step) => {
    if (step === 'more') {
      current = { ...current, limit: loadMoreLimit(current.limit, defaultLimit) };
    } else {
      const { defaultLimit: newDefault = defaultLimit, ...changes } = step;
      fields = { ...fields, ...changes };
      defaultLimit = newDefault;
      current = activeLimitFor(current, limitScopeKey(fields, defaultLimit), defaultLimit);
    }
    return current.limit;
  });
}

describe('the active limit', () => {
  it.each([
    ['raised twice', [{ query: 'file' }, 'more', 'more'], [200, 400, 600]],
    ['a letter more', [{ query: 'file' }, 'more', { query: 'files' }], [200, 400, 200]],
    [
      'a letter more, then Backspace',
      [{ query: 'file' }, 'more', { query: 'files' }, { query: 'file' }],
      [200, 400, 200, 200],
    ],
    [
      'cleared and typed again',
      [{ query: 'file' }, 'more', { query: '' }, { query: 'file' }],
      [200, 400, 200, 200],
    ],
    ['a trailing blank', [{ query: 'file' }, 'more', { query: 'file ' }], [200, 400, 400]],
    [
      'a filter set and cleared',
      [{ query: 'file' }, 'more', { extension: 'txt' }, { extension: '' }],
      [200, 400, 200, 200],
    ],
    [
      'a new default',
      [{ query: 'file' }, 'more', { defaultLimit: 250 }, 'more'],
      [200, 400, 250, 500],
    ],
  ] as const)('%s', (_name, steps, expected) => {
    expect(limits(steps)).toEqual(expected);
  });
});

describe('Load more', () => {
  it.each([
    [200, 200, 400],
    [400, 200, 600],
    [200, 250, 450],
    [4900, 200, 5000],
    [5000, 5000, 5000],
  ])('from %i with default %i gives %i', (active, defaultLimit, next) => {
    expect(loadMoreLimit(active, defaultLimit)).toBe(next);
  });

  const full = {
    hasQueryOrFilter: true,
    searching: false,
    searchError: null,
    fileResultCount: 200,
    activeLimit: 200,
  };
  it.each([
    ['a full page of results', {}, true],
    ['more results than the limit', { fileResultCount: 250 }, true],
    ['fewer results than the limit', { fileResultCount: 199 }, false],
    ['nothing typed', { hasQueryOrFilter: false }, false],
    ['while searching', { searching: true }, false],
    ['after a failure', { searchError: 'Search failed' }, false],
    ['at the largest limit', { activeLimit: 5000, fileResultCount: 5000 }, false],
  ])('%s: %s', (_name, changes, shown) => {
    expect(showsLoadMore({ ...full, ...changes })).toBe(shown);
  });
});
