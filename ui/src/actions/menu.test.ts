import { describe, expect, it } from 'vitest';
import { menuItems, menuPlacement } from './menu';
import type { ResultItem } from '../common/types';

describe('menuPlacement', () => {
  it.each([
    // x, y, window width, height → left, top, max width
    [790, 590, 800, 600, 528, 268, 260],
    [100, 80, 800, 600, 100, 80, 260],
    [3, 5, 800, 600, 12, 12, 260],
    // A window too small for the box: the edges win.
    [150, 150, 200, 200, 12, 12, 176],
  ])('(%i, %i) in %ix%i → left %i top %i, at most %i wide', (x, y, w, h, left, top, maxWidth) => {
    expect(menuPlacement(x, y, w, h)).toEqual({ left, top, maxWidth });
  });
});

const base = { extension: '', size: 0, createdUnix: 0, modifiedUnix: 0 };
const FILE: ResultItem = {
  ...base,
  resultKind: 'file',
  name: 'a.txt',
  path: 'C:\\a.txt',
  extension: 'txt',
  isDirectory: false,
};
const FOLDER: ResultItem = {
  ...base,
  resultKind: 'file',
  name: 'docs',
  path: 'C:\\docs',
  isDirectory: true,
};
const DESKTOP_APP: ResultItem = {
  ...base,
  resultKind: 'app',
  name: 'Editor',
  path: 'C:\\Apps\\editor.exe',
  isDirectory: false,
  revealPath: 'C:\\Apps\\editor.exe',
  locationText: 'C:\\Apps\\editor.exe',
  locationLabel: 'Path',
};
const STORE_APP: ResultItem = {
  ...base,
  resultKind: 'app',
  name: 'Calculator',
  path: 'Calc!App',
  isDirectory: false,
  revealPath: null,
  locationText: 'Calc!App',
  locationLabel: 'App ID',
};

describe('menuItems', () => {
  it.each([
    [
      'a file',
      FILE,
      [
        'Open file',
        'Open containing folder',
        'Open path in console',
        'Rename',
        '|Copy path',
        'Copy filename',
        'Copy filename + extension',
        '|Delete!',
      ],
    ],
    [
      'a folder',
      FOLDER,
      [
        'Open folder',
        'Open path in console',
        'Rename',
        '|Copy path',
        'Copy folder name',
        '|Delete!',
      ],
    ],
    ['an app with a file location', DESKTOP_APP, ['Open app', 'Open app location', 'Copy path']],
    ['an app without one', STORE_APP, ['Open app', 'Copy app id']],
  ])('%s', (_kind, row, expected) => {
    const shown = menuItems(row).map(
      (item) => `${item.dividerBefore ? '|' : ''}${item.label}${item.danger ? '!' : ''}`,
    );
    expect(shown).toEqual(expected);
  });
});
