import { describe, expect, it } from 'vitest';
import {
  insertRecent,
  recentEntryKey,
  removeRecent,
  sanitizeRecentActivity,
  toggleRecentPin,
  withAppIcon,
  type RecentEntry,
  type RecentItemEntry,
} from './recentActivity';

const LOADED_AT = 1_700_000_000_000;

const query = (text: string, usedAt: number, pinned = false): RecentEntry => ({
  kind: 'query',
  query: text,
  usedAt,
  pinned,
});

const file = (path: string, usedAt: number, pinned = false): RecentItemEntry => ({
  kind: 'item',
  resultKind: 'file',
  name: path.split('\\').pop() ?? path,
  path,
  extension: 'txt',
  size: 10,
  createdUnix: 1,
  modifiedUnix: 2,
  isDirectory: false,
  isFileSystemApp: false,
  usedAt,
  pinned,
});

const keys = (list: RecentEntry[]) => list.map(recentEntryKey);

describe('recentEntryKey', () => {
  it.each([
    ['a query, trimmed and lower-cased', query('  Notes ext:TXT ', 1), 'query:notes ext:txt'],
    [
      'a file path without control characters',
      file('C:\\Docs\\Re\u0007port.PDF ', 1),
      'item:c:\\docs\\report.pdf',
    ],
    [
      'an app by its id',
      { ...file('x', 1), resultKind: 'app', appId: ' Mail.App ', launchTarget: 'mail.exe' },
      'item:app:mail.app',
    ],
    [
      'an app without id by its target',
      { ...file('x', 1), resultKind: 'app', launchTarget: 'C:\\Mail.exe' },
      'item:app:c:\\mail.exe',
    ],
    [
      'an app with neither by its name',
      { ...file('C:\\Calc', 1), resultKind: 'app' },
      'item:app:calc',
    ],
  ] as [string, RecentEntry, string][])('%s', (_name, entry, key) => {
    expect(recentEntryKey(entry)).toBe(key);
  });
});

describe('insertRecent', () => {
  it('puts the new entry first and replaces one of the same key, keeping its pin', () => {
    const list = [query('notes', 10, true), file('C:\\a.txt', 30)];
    const next = insertRecent(list, query('Notes', 0, false), 50);
    expect(next).toEqual([query('Notes', 50, true), file('C:\\a.txt', 30)]);
  });

  it('keeps five, so the oldest unpinned entry falls off', () => {
    const list = [1, 2, 3, 4, 5].map((n) => query(`q${n}`, n * 10));
    expect(keys(insertRecent(list, query('new', 0), 100))).toEqual([
      'query:new',
      'query:q5',
      'query:q4',
      'query:q3',
      'query:q2',
    ]);
  });

  it('drops a new unpinned entry at once when five pinned entries fill the list', () => {
    const list = [1, 2, 3, 4, 5].map((n) => query(`q${n}`, n * 10, true));
    expect(keys(insertRecent(list, file('C:\\six.txt', 0), 100))).toEqual(
      keys(list.slice().reverse()),
    );
  });
});

describe('toggleRecentPin', () => {
  const list = [query('newest', 30), query('middle', 20), query('oldest', 10)];

  it('pinning moves the entry to the top as used now', () => {
    const next = toggleRecentPin(list, 'query:oldest', 99);
    expect(next[0]).toEqual(query('oldest', 99, true));
    expect(keys(next)).toEqual(['query:oldest', 'query:newest', 'query:middle']);
  });

  it('unpinning keeps usedAt, so the entry goes back among the unpinned by its time', () => {
    const pinned = [query('old', 5, true), query('newer', 20)];
    expect(toggleRecentPin(pinned, 'query:old', 99)).toEqual([query('newer', 20), query('old', 5)]);
  });
});

it('removeRecent takes out only the entry with that key', () => {
  const list = [query('a', 3), file('C:\\b', 2), query('c', 1)];
  expect(removeRecent(list, 'item:c:\\b')).toEqual([query('a', 3), query('c', 1)]);
});

it('withAppIcon fills only entries of that app without an icon', () => {
  const app = (id: string, icon?: string): RecentEntry => ({
    ...file(`C:\\${id}`, 1),
    resultKind: 'app',
    appId: id,
    ...(icon ? { iconDataUrl: icon } : {}),
  });
  const list = [app('mail'), app('mail', 'data:image/png;base64,OLD'), app('calc')];
  const next = withAppIcon(list, 'mail', 'data:image/png;base64,NEW');
  expect(next.map((entry) => (entry.kind === 'item' ? entry.iconDataUrl : null))).toEqual([
    'data:image/png;base64,NEW',
    'data:image/png;base64,OLD',
    undefined,
  ]);
  expect(withAppIcon(next, 'none', 'data:x')).toBe(next);
});

describe('sanitizeRecentActivity', () => {
  const stored = (value: unknown) => JSON.stringify(value);

  it.each([
    ['nothing stored', null],
    ['garbage', '{not json'],
    ['not an array', stored({ kind: 'query', query: 'x' })],
    [
      'only elements that are skipped',
      stored([1, 'q', null, [], { kind: 'other' }, { kind: 'query', query: ' \u0001 ' }]),
    ],
    ['an item without a path', stored([{ kind: 'item', name: 'a.txt', path: '' }])],
    ['an item without a name', stored([{ kind: 'item', name: 5, path: 'C:\\a.txt' }])],
  ])('%s gives the empty list', (_name, text) => {
    expect(sanitizeRecentActivity(text, LOADED_AT)).toEqual([]);
  });

  it.each([
    ['0', 0],
    ['negative', -5],
    ['a string', '12'],
    ['missing', undefined],
  ])('usedAt %s becomes the loading time and sorts as just used', (_name, usedAt) => {
    const list = sanitizeRecentActivity(
      stored([
        { kind: 'query', query: 'older', usedAt: 1000 },
        { kind: 'query', query: 'bad time', usedAt },
      ]),
      LOADED_AT,
    );
    expect(list).toEqual([query('bad time', LOADED_AT), query('older', 1000)]);
  });

  it('repairs an item: texts cleaned, numbers defaulted, optional texts only when text', () => {
    const [entry] = sanitizeRecentActivity(
      stored([
        {
          kind: 'item',
          resultKind: 'folder',
          name: ' a\u0000.txt ',
          path: '\tC:\\a.txt',
          size: 'big',
          createdUnix: 5,
          isDirectory: 1,
          appId: 7,
          locationText: 'C:\\',
          usedAt: 20,
          pinned: 'yes',
        },
      ]),
      LOADED_AT,
    );
    expect(entry).toEqual({
      kind: 'item',
      resultKind: 'file',
      name: 'a.txt',
      path: 'C:\\a.txt',
      extension: '',
      size: 0,
      createdUnix: 5,
      modifiedUnix: 0,
      isDirectory: true,
      isFileSystemApp: false,
      locationText: 'C:\\',
      usedAt: 20,
      pinned: true,
    });
  });

  it('collapses entries of one key to the one that sorts first, then keeps five', () => {
    const list = sanitizeRecentActivity(
      stored([
        file('C:\\Docs\\A.txt', 10),
        file('c:\\docs\\a.TXT', 40),
        query('one', 30),
        query('two', 20, true),
        query('three', 15),
        query('four', 12),
        query('five', 11),
      ]),
      LOADED_AT,
    );
    expect(keys(list)).toEqual([
      'query:two',
      'item:c:\\docs\\a.txt',
      'query:one',
      'query:three',
      'query:four',
    ]);
    expect(list[1]).toMatchObject({ path: 'c:\\docs\\a.TXT', usedAt: 40 });
  });
});
