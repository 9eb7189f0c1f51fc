import { describe, expect, it } from 'vitest';
import { installedAppToResult } from './apps';
import { file, folder, installedApp } from '../common/fixtures';
import {
  followSelection,
  refilterRows,
  resultRowKey,
  rowsOfTab,
  rowTable,
  summaryText,
  tabCounts,
  totalSizeText,
  type RowFilter,
} from './rows';

const appRow = installedAppToResult(installedApp('Tool', { size: 0 }), null);
const packaged = installedAppToResult(
  installedApp('Notes', {
    id: 'Notes!App',
    launchTarget: 'Notes!App',
    revealPath: null,
    displayPath: 'Installed app',
    size: 0,
    createdUnix: 0,
  }),
  null,
);
const rows = [
  appRow,
  packaged,
  file('report.pdf', { size: 5000, createdUnix: 2000 }),
  file('Scan.PDF', { extension: '', size: 0, createdUnix: 0 }),
  file('clip.mp4', { size: 10_000_000, createdUnix: 3000 }),
  file('empty.txt', { size: 0, createdUnix: 1000 }),
  folder('Projects', { createdUnix: 1500 }),
];
const names = (list: readonly { name: string }[]) => list.map((row) => row.name);
const table = rowTable(rows);
const all = rows.map((_, index) => index);
const namesAt = (indexes: readonly number[]) => indexes.map((index) => rows[index].name);

describe('refilterRows', () => {
  it.each<[string, RowFilter, string[]]>([
    ['no filter', { extension: '' }, names(rows)],
    ['"folder" keeps folders only', { extension: 'folder' }, ['Projects']],
    ["the engine's other folder words", { extension: ' DIR ' }, ['Projects']],
    ['"directory"', { extension: 'directory' }, ['Projects']],
    ['.PDF, by engine extension or name', { extension: '.PDF' }, ['report.pdf', 'Scan.PDF']],
    ['..pdf, all leading dots gone', { extension: '..pdf' }, ['report.pdf', 'Scan.PDF']],
    ['an app extension', { extension: 'lnk' }, ['Tool']],
    ['a ";" list matches nothing', { extension: 'mp4;mkv' }, []],
    // Apps of size 0 go; empty files and folders stay.
    [
      'min size 0',
      { extension: '', minSize: 0 },
      ['report.pdf', 'Scan.PDF', 'clip.mp4', 'empty.txt', 'Projects'],
    ],
    [
      'both size bounds, inclusive',
      { extension: '', minSize: 5000, maxSize: 10_000_000 },
      ['report.pdf', 'clip.mp4'],
    ],
    ['max size only', { extension: '', maxSize: 100 }, ['Scan.PDF', 'empty.txt', 'Projects']],
    // Rows without a creation time go, apps without a file included.
    [
      'created after, inclusive',
      { extension: '', minCreatedUnix: 1500 },
      ['Tool', 'report.pdf', 'clip.mp4', 'Projects'],
    ],
    [
      'created before, inclusive',
      { extension: '', maxCreatedUnix: 1500 },
      ['empty.txt', 'Projects'],
    ],
    ['extension and date together', { extension: 'pdf', minCreatedUnix: 1 }, ['report.pdf']],
  ])('%s', (_name, filter, kept) => {
    expect(namesAt(refilterRows(table, filter))).toEqual(kept);
  });
});

describe('kind tabs', () => {
  it('counts every row under All and each by its category', () => {
    expect(tabCounts(table, all)).toEqual({ all: 7, apps: 2, media: 1, docs: 2, archives: 0 });
  });

  it.each([
    ['all', names(rows)],
    ['apps', ['Tool', 'Notes']],
    ['media', ['clip.mp4']],
    // By the engine extension only: Scan.PDF has none.
    ['docs', ['report.pdf', 'empty.txt']],
    ['archives', []],
  ] as const)('%s keeps %j', (tab, kept) => {
    expect(namesAt(rowsOfTab(table, all, tab))).toEqual(kept);
  });

  it.each([
    [3, 3, 200, '3 shown (limit 200)'],
    [1, 3, 200, '1 shown / 3 (limit 200)'],
    [1200, 4500, 5000, '1,200 shown / 4,500 (limit 5,000)'],
  ])('summary of %i of %i', (shown, filtered, limit, text) => {
    expect(summaryText(shown, filtered, limit)).toBe(text);
  });
});

describe('totalSizeText', () => {
  it.each([
    ['no rows shown', [], null],
    ['rows without size', [folder('Projects'), file('empty.txt', { size: 0 })], '-'],
    ['rows with sizes', [file('a.bin', { size: 1024 }), file('b.bin', { size: 512 })], '2 KB'],
  ])('%s', (_name, shown, text) => {
    expect(totalSizeText(shown)).toBe(text);
  });
});

describe('resultRowKey', () => {
  it.each([
    ['an app by its id', appRow, 'app:C:\\Apps\\Tool.lnk'],
    [
      'an app without an id by its launch target',
      { ...appRow, appId: '', launchTarget: 'T!App' },
      'app:T!App',
    ],
    [
      'an app with neither by its name',
      { ...appRow, appId: '', launchTarget: '', name: 'My Tool' },
      'app:my tool',
    ],
    ['a file by path and time', file('a.txt', { modifiedUnix: 42 }), 'C:\\data\\a.txt:42'],
  ])('%s', (_name, row, key) => {
    expect(resultRowKey(row)).toBe(key);
  });

  it('tells two rows of one path apart by their times', () => {
    expect(resultRowKey(file('a', { modifiedUnix: 1 }))).not.toBe(
      resultRowKey(file('a', { modifiedUnix: 2 })),
    );
  });
});

describe('followSelection', () => {
  it.each([
    ['no rows', [], 'a', null],
    ['nothing selected yet', ['a', 'b'], null, 'a'],
    ['the key is kept wherever it stands', ['b', 'a'], 'a', 'a'],
    ['a key that dropped out passes to the first row', ['b', 'c'], 'a', 'b'],
  ])('%s', (_name, keys, selected, next) => {
    expect(followSelection(keys, selected)).toBe(next);
  });
});
