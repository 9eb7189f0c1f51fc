import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from '../api/fake';
import { file } from '../common/fixtures';
import type { SearchResult } from '../common/types';
import { EMPTY_FIELDS, type SearchFields } from './fields';
import { useFileSearch } from './useFileSearch';

/** Replies of `search_files` that the test settles itself, in any order. */
function deferredSearches() {
  const pending: {
    args: Record<string, unknown>;
    resolve: (v: SearchResult[]) => void;
    reject: (e: Error) => void;
  }[] = [];
  fake.handle(
    'search_files',
    (args) => new Promise((resolve, reject) => pending.push({ args, resolve, reject })),
  );
  return pending;
}

function setup() {
  const cleared = vi.fn();
  const hook = renderHook(
    ({ fields, limit }: { fields: SearchFields; limit: number }) =>
      useFileSearch(fields, limit, cleared),
    {
      initialProps: { fields: EMPTY_FIELDS, limit: 200 },
    },
  );
  const type = (changes: Partial<SearchFields>, limit = 200) =>
    act(() => hook.rerender({ fields: { ...EMPTY_FIELDS, ...changes }, limit }));
  return { hook, type, cleared };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const commands = () => fake.calls().map((call) => call.command);
const hit = (name: string) => {
  const { resultKind: _kind, ...rest } = file(name);
  return rest;
};

beforeEach(() => {
  vi.useFakeTimers();
  fake.handle('cancel_search', () => true);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useFileSearch', () => {
  it('sends nothing at start, and after a change cancels at once and searches after the pause', async () => {
    const pending = deferredSearches();
    const { hook, type } = setup();
    await advance(1000);
    expect(commands()).toEqual([]);
    await type({ query: 'rep' });
    expect(commands()).toEqual(['cancel_search']);
    await advance(129);
    expect(hook.result.current.searching).toBe(false);
    await advance(1);
    expect(commands()).toEqual(['cancel_search', 'cancel_search', 'search_files']);
    expect(pending[0].args).toEqual({ query: 'rep', extension: '', limit: 200 });
    expect(hook.result.current.searching).toBe(true);
    await act(async () => pending[0].resolve([hit('report.txt')]));
    expect(hook.result.current).toMatchObject({ searching: false, searchError: null });
    expect(hook.result.current.fileResults).toEqual([file('report.txt')]);
  });

  it('drops a reply that arrives after the inputs changed, even the only one', async () => {
    const pending = deferredSearches();
    const { hook, type } = setup();
    await type({ query: 'a' });
    await advance(130);
    await type({ query: 'ab' });
    await act(async () => pending[0].resolve([hit('a.txt')]));
    expect(hook.result.current.fileResults).toEqual([]);
    expect(hook.result.current.searching).toBe(true);
    await advance(130);
    await act(async () => pending[1].resolve([hit('ab.txt')]));
    expect(hook.result.current.fileResults.map((row) => row.name)).toEqual(['ab.txt']);
  });

  it('shows a failure as the search error with no results, and drops a stale one', async () => {
    const pending = deferredSearches();
    const { hook, type } = setup();
    await type({ query: 'a' });
    await advance(130);
    await act(async () => pending[0].resolve([hit('a.txt')]));
    await type({ query: 'ab' });
    await advance(130);
    await act(async () => pending[1].reject(new Error('Index is busy')));
    expect(hook.result.current).toMatchObject({
      fileResults: [],
      searchError: 'Index is busy',
      searching: false,
    });
    await type({ query: 'abc' });
    await advance(130);
    await type({ query: 'abcd' });
    await act(async () => pending[2].reject(new Error('stale')));
    expect(hook.result.current.searchError).toBe('Index is busy');
  });

  it.each([
    ['a size filter', { minSize: '1' }, 320],
    ['a date filter', { createdBefore: '2024-03-10' }, 320],
    ['the extension alone', { extension: 'pdf' }, 130],
    ['a content operator', { query: 'ext:txt content:"invoice number"', minSize: '1' }, 560],
  ])('waits for %s %i ms', async (_name, changes, pause) => {
    deferredSearches();
    const { type } = setup();
    await type(changes);
    await advance(pause - 1);
    expect(commands()).not.toContain('search_files');
    await advance(1);
    expect(commands()).toContain('search_files');
  });

  it('counts the time the change took to render toward the pause', async () => {
    deferredSearches();
    const cleared = vi.fn();
    const { rerender } = renderHook(
      ({ fields }: { fields: SearchFields }) => {
        const search = useFileSearch(fields, 200, cleared);
        // A render over many rows after the hook saw the change.
        if (fields.query) vi.setSystemTime(Date.now() + 50);
        return search;
      },
      { initialProps: { fields: EMPTY_FIELDS } },
    );
    act(() => rerender({ fields: { ...EMPTY_FIELDS, query: 'a' } }));
    await advance(79);
    expect(commands()).not.toContain('search_files');
    await advance(1);
    expect(commands()).toContain('search_files');
  });

  it('clears results and errors when the inputs empty, without a search', async () => {
    const pending = deferredSearches();
    const { hook, type, cleared } = setup();
    await type({ query: 'a' });
    await advance(130);
    await act(async () => pending[0].resolve([hit('a.txt')]));
    await type({ query: '   ' });
    await advance(1000);
    expect(hook.result.current).toMatchObject({
      fileResults: [],
      searchError: null,
      searching: false,
    });
    expect(cleared).toHaveBeenCalledOnce();
    expect(commands().filter((c) => c === 'search_files')).toHaveLength(1);
  });

  it('searches again when only the limit changes, with that limit', async () => {
    const pending = deferredSearches();
    const { type } = setup();
    await type({ query: 'a' });
    await advance(130);
    await type({ query: 'a' }, 400);
    await advance(130);
    expect(pending.map((p) => p.args.limit)).toEqual([200, 400]);
  });
});
