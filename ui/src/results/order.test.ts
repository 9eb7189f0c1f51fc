import { describe, expect, it } from 'vitest';
import { installedAppToResult } from './apps';
import { file, folder, installedApp } from '../common/fixtures';
import { compareNames, relevanceScore, sortRows } from './order';
import { joinRowTables, rowTable } from './rows';
import type { ResultItem, SortChoice } from '../common/types';

const app = (name: string) => installedAppToResult(installedApp(name), null);

describe('relevanceScore', () => {
  it.each([
    ['an app whose name starts with the query', app('Report Builder'), 'report', 10486],
    ['a file whose name starts with it', file('report.txt'), 'report', 9990],
    ['case and blanks around the query do not matter', file('Report.txt'), '  REPORT ', 9990],
    ['in the name at 4', file('old-report.txt'), 'report', 6996],
    ['in the path at 3', file('x.txt', { path: 'C:\\report\\x.txt' }), 'report', 3997],
    [
      'an app in its location only',
      { ...app('Tool'), path: 'Installed app', locationText: 'shell:report' },
      'report',
      3494,
    ],
    ['two words only where they stand together', file('report 2024.txt'), 'report 2024', 9985],
    ['words apart do not match', file('report-2024.txt'), 'report 2024', 0],
    ['no query', app('Report Builder'), '  ', 0],
    ['no match, without the bonus', app('Paint'), 'report', 0],
  ])('%s', (_name, row, query, score) => {
    expect(relevanceScore(row, query)).toBe(score);
  });
});

const names = (rows: readonly ResultItem[]) => rows.map((row) => row.name);
const everyIndex = (rows: readonly unknown[]) => rows.map((_, index) => index);
/** The rows in the order `sortRows` gives their indexes. */
const sorted = (rows: readonly ResultItem[], ...how: [SortChoice, string]) =>
  sortRows(rowTable(rows), everyIndex(rows), ...how).map((index) => rows[index]);

describe('sortRows', () => {
  it('"Best match" puts the better score first, an app before an equal file', () => {
    const rows = [
      file('report.txt'),
      file('old-report.txt'),
      app('Report Builder'),
      file('reportx'),
    ];
    // reportx and Report Builder: 9993 and 10486; report.txt 9990; old-report.txt 6996.
    expect(names(sorted(rows, 'relevance', 'report'))).toEqual([
      'Report Builder',
      'reportx',
      'report.txt',
      'old-report.txt',
    ]);
  });

  it('"Best match" without name text: apps, files before folders, newest, then by name', () => {
    const rows = [
      folder('new folder', { modifiedUnix: 900 }),
      file('b.pdf', { modifiedUnix: 100 }),
      file('a.pdf', { modifiedUnix: 100 }),
      file('c.pdf', { modifiedUnix: 500 }),
      app('Zed'),
      file('Ä.pdf', { modifiedUnix: 100 }),
    ];
    expect(names(sorted(rows, 'relevance', ''))).toEqual([
      'Zed',
      'c.pdf',
      'a.pdf',
      'Ä.pdf',
      'b.pdf',
      'new folder',
    ]);
  });

  it.each([
    ['newest', ['new', 'mid1', 'mid2', 'old']],
    ['largest', ['mid1', 'mid2', 'new', 'old']],
    ['name', ['mid1', 'mid2', 'new', 'old']],
  ] as const)('%s keeps rows that compare equal in list order', (sort, order) => {
    const rows = [
      file('old', { modifiedUnix: 1, size: 5 }),
      file('mid1', { modifiedUnix: 5, size: 50 }),
      file('mid2', { modifiedUnix: 5, size: 50 }),
      file('new', { modifiedUnix: 9, size: 10 }),
    ];
    expect(names(sorted(rows, sort, ''))).toEqual(order);
  });

  it('"Name A-Z" ignores case and accents: such names compare equal and keep their order', () => {
    const rows = [file('éclair'), file('Zebra'), file('ECLAIR'), file('eclair'), file('apple')];
    expect(names(sorted(rows, 'name', ''))).toEqual([
      'apple',
      'éclair',
      'ECLAIR',
      'eclair',
      'Zebra',
    ]);
  });

  it('orders the names of joined tables among each other, apps and files alike', () => {
    const table = joinRowTables(
      rowTable([app('Zed'), app('apple')]),
      rowTable([file('Mango'), file('banana', { modifiedUnix: 1 })]),
    );
    const byName = (sort: SortChoice) =>
      sortRows(table, everyIndex(table.rows), sort, '').map((index) => table.rows[index].name);
    expect(byName('name')).toEqual(['apple', 'banana', 'Mango', 'Zed']);
    // Ties on everything else fall back to the names.
    expect(byName('relevance')).toEqual(['apple', 'Zed', 'Mango', 'banana']);
  });

  it('"Best match" orders rows tied on everything else by name, however many tie', () => {
    const rows = ['delta', 'Bravo', 'echo', 'alpha', 'Échelle', 'charlie', 'bravo', 'ALPHA'].map(
      (name) => file(name, { modifiedUnix: 7 }),
    );
    const expected = ['alpha', 'ALPHA', 'Bravo', 'bravo', 'charlie', 'delta', 'Échelle', 'echo'];
    expect(names(sorted(rows, 'relevance', ''))).toEqual(expected);
    expect(names(sorted(rows, 'name', ''))).toEqual(expected);
  });

  // Rows that tie in every way "Best match" orders by: some share a score, a modified time and a
  // name that compares equal, in any mix of apps, files and folders.
  const mixed = (tiedTimes: boolean) =>
    Array.from({ length: 120 }, (_, at) => {
      const name = ['report', 'Report', 'old-report', 'résumé', 'x'][at % 5] + (at % 7);
      const changes = { modifiedUnix: tiedTimes ? 5 : at % 9, size: at };
      if (at % 11 === 0) return { ...app(name), ...changes };
      return at % 3 === 0 ? folder(name, changes) : file(name, changes);
    });
  /** "Best match" as one comparison of the keys one after another. */
  const byComparison = (rows: readonly ResultItem[], indexes: readonly number[], query: string) =>
    [...indexes].sort((a, b) => {
      const [x, y] = [rows[a], rows[b]];
      return (
        relevanceScore(y, query) - relevanceScore(x, query) ||
        Number(y.resultKind === 'app') - Number(x.resultKind === 'app') ||
        Number(x.isDirectory) - Number(y.isDirectory) ||
        y.modifiedUnix - x.modifiedUnix ||
        compareNames(x.name, y.name)
      );
    });

  it.each([
    ['modified times apart, every row', false, 'report', 'all'],
    ['one modified time, every row', true, 'report', 'all'],
    ['one modified time, no query', true, '', 'all'],
    ['modified times apart, every other row backwards', false, 'rep', 'some'],
    ['one modified time, every other row backwards', true, 'rep', 'some'],
  ])(
    '"Best match" agrees with comparing its keys in turn: %s',
    (_name, tiedTimes, query, which) => {
      const rows = mixed(tiedTimes);
      const indexes = everyIndex(rows).filter((index) => which === 'all' || index % 2 === 0);
      if (which === 'some') indexes.reverse();
      expect(sortRows(rowTable(rows), indexes, 'relevance', query)).toEqual(
        byComparison(rows, indexes, query),
      );
    },
  );

  it('leaves the given list as it was', () => {
    const rows = [file('b'), file('a')];
    const indexes = everyIndex(rows);
    sortRows(rowTable(rows), indexes, 'name', '');
    expect(indexes).toEqual([0, 1]);
  });
});
