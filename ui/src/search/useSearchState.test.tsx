import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from '../api/fake';
import { file, folder, installedApp } from '../common/fixtures';
import type { KindTab, ResultItem, SearchResult, SortChoice } from '../common/types';
import { installedAppHits } from '../results/apps';
import { sortRows } from '../results/order';
import { refilterRows, rowsOfTab, rowTable, tabCounts } from '../results/rows';
import { rowFilter, type SearchFields } from './fields';
import { useSearchState, type SearchState } from './useSearchState';

const APPS = [installedApp('Report Maker'), installedApp('Paint'), installedApp('repo tool')];

// Rows of every kind, with names, sizes and times that tie in places.
const hits = (tag: string): SearchResult[] =>
  Array.from({ length: 40 }, (_, i) => {
    const extension = ['pdf', 'mp4', 'zip', 'txt', 'exe', ''][i % 6];
    const name = `${i % 3 ? 'report' : 'Rèport'}-${tag}-${i % 7}${extension && `.${extension}`}`;
    const row = i % 9 === 4 ? folder(name) : file(name, { extension });
    const { resultKind: _kind, ...hit } = {
      ...row,
      path: `C:\\data\\${i % 4 ? 'repo' : 'misc'}\\${name}`,
      size: (i % 5) * 1_000_000,
      createdUnix: i % 8 ? 1_700_000_000 + (i % 4) * 86_400 : 0,
      modifiedUnix: 1_700_000_000 + (i % 3),
    };
    return hit;
  });

/** The shown rows and counts computed from scratch for the state's inputs. */
function fromScratch(state: SearchState) {
  const merged: ResultItem[] = [
    ...installedAppHits(
      APPS,
      state.fields.query,
      state.hasContentOperator,
      state.activeLimit,
      new Map(),
    ),
    ...state.fileResults,
  ];
  const table = rowTable(merged);
  const filtered = refilterRows(table, rowFilter(state.fields));
  const order = sortRows(
    table,
    rowsOfTab(table, filtered, state.kindTab),
    state.sort,
    state.operatorFreeQuery,
  );
  return { rows: order.map((index) => merged[index]), counts: tabCounts(table, filtered) };
}

type Step =
  | { field: Partial<SearchFields> }
  | { reply: string }
  | { tab: KindTab }
  | { sort: SortChoice }
  | { select: number };

beforeEach(() => {
  vi.useFakeTimers();
  fake.handle('cancel_search', () => true);
  fake.handle('load_installed_app_icon_data_url', () => '');
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('useSearchState', () => {
  it('shows after each change the rows and counts a computation from scratch gives', async () => {
    const pending: ((rows: SearchResult[]) => void)[] = [];
    fake.handle('search_files', () => new Promise((resolve) => pending.push(resolve)));
    const hook = renderHook(() => useSearchState({ defaultLimit: 200, installedApps: APPS }));
    const state = () => hook.result.current;

    const steps: [string, Step][] = [
      ['a query, its search still out', { field: { query: 're' } }],
      ['its reply', { reply: 'one' }],
      ['a row selected', { select: 5 }],
      ['a keystroke before the next reply', { field: { query: 'rep' } }],
      ['a query that orders the old rows anew', { field: { query: 'misc' } }],
      ['again, with no application hit before or after', { field: { query: 'one' } }],
      ['the next reply', { reply: 'two' }],
      ['a kind tab', { tab: 'docs' }],
      ['another order', { sort: 'name' }],
      ['a keystroke under that order', { field: { query: 'repo' } }],
      ['an extension filter over the old rows', { field: { extension: 'pdf' } }],
      ['the filtered reply', { reply: 'three' }],
      ['"Best match" again', { sort: 'relevance' }],
      ['a size filter', { field: { minSize: '1' } }],
      ['a date filter', { field: { createdBefore: '2023-11-15' } }],
      ['no date filter', { field: { createdBefore: '' } }],
      ['the filters cleared', { field: { extension: '', minSize: '' } }],
      ['every tab', { tab: 'all' }],
      ['newest first', { sort: 'newest' }],
      ['an operator in the query', { field: { query: 'ext:pdf repo' } }],
      ['largest first', { sort: 'largest' }],
    ];
    let selected: string | null = null;
    for (const [name, step] of steps) {
      await act(async () => {
        if ('field' in step)
          for (const [key, value] of Object.entries(step.field))
            state().setField(key as keyof SearchFields, value);
        if ('reply' in step) {
          await vi.advanceTimersByTimeAsync(600);
          pending[pending.length - 1](hits(step.reply));
        }
        if ('tab' in step) state().setKindTab(step.tab);
        if ('sort' in step) state().setSort(step.sort);
        if ('select' in step) selected = state().shownKeys[step.select];
        if ('select' in step) state().setSelectedKey(selected);
      });
      const expected = fromScratch(state());
      const keys = expected.rows.map((row) => rowTable([row]).keys[0]);
      expect(state().shownRows, name).toEqual(expected.rows);
      expect(state().counts, name).toEqual(expected.counts);
      expect(state().shownKeys, name).toEqual(keys);
      // The selection stays on its row while that row is shown, else goes to the first.
      selected = selected !== null && keys.includes(selected) ? selected : (keys[0] ?? null);
      expect(state().selectedKey, name).toBe(selected);
      expect(state().selectedRow, name).toBe(
        selected === null ? null : state().shownRows[keys.indexOf(selected)],
      );
    }
  });
});
