import { describe, expect, it } from 'vitest';
import type { ResultItem } from '../common/types';
import { detailCards, paneEmptyMessage, positionOf, quickLookTarget, typeText } from './details';

const row = (over: Partial<ResultItem>): ResultItem => ({
  resultKind: 'file',
  name: 'a.txt',
  path: 'C:\\a.txt',
  extension: 'txt',
  size: 1536,
  createdUnix: 0,
  modifiedUnix: 0,
  isDirectory: false,
  ...over,
});

describe('cards', () => {
  it.each([
    [row({}), '.txt'],
    [row({ name: 'Makefile', extension: '' }), 'file'],
    [row({ name: 'docs', extension: '', isDirectory: true }), 'folder'],
    [row({ resultKind: 'app' }), 'app'],
  ])('type of %j is %s', (r, type) => expect(typeText(r)).toBe(type));

  it('gives files their size and dates, apps their kind', () => {
    expect(detailCards(row({}))).toEqual([
      { title: 'Type', value: '.txt' },
      { title: 'Size', value: '2 KB' },
      { title: 'Created', value: '-' },
      { title: 'Modified', value: '-' },
    ]);
    expect(detailCards(row({ resultKind: 'app', revealPath: 'C:\\x.exe' }))[1]).toEqual({
      title: 'Kind',
      value: 'Desktop app',
    });
    expect(detailCards(row({ resultKind: 'app', revealPath: null }))[1]).toEqual({
      title: 'Kind',
      value: 'Installed app',
    });
  });
});

describe('paneEmptyMessage', () => {
  const idle = {
    searchError: false,
    listEmpty: true,
    awaitingAnswer: false,
    hasQueryOrFilter: false,
    appSearch: true,
  };
  it.each([
    [{ searchError: true }, "Search couldn't finish"],
    [{ hasQueryOrFilter: true }, 'No results match the current filters'],
    [{}, 'Start typing to search indexed files and apps'],
    [{ appSearch: false }, 'Start typing to search indexed files'],
    [{ hasQueryOrFilter: true, awaitingAnswer: true }, 'Pick a result to preview'],
    [{ listEmpty: false }, 'Pick a result to preview'],
  ])('%j → %s', (over, title) => expect(paneEmptyMessage({ ...idle, ...over }).title).toBe(title));
});

describe('Quick Look places', () => {
  const keys = ['a', 'b', 'c'];
  it.each([
    ['ArrowDown', 'b', 2],
    ['ArrowRight', 'c', 2],
    ['ArrowUp', 'b', 0],
    ['ArrowLeft', 'a', 0],
    ['Home', 'c', 0],
    ['End', 'a', 2],
    ['ArrowDown', 'gone', 1],
    ['Enter', 'a', null],
  ])('%s from %s → %j', (key, selected, target) =>
    expect(quickLookTarget(key, keys, selected)).toBe(target),
  );

  it.each([
    [keys, 'c', 3],
    [keys, 'gone', 1],
    [[], null, 0],
  ])('position of %j in %j is %i', (list, key, position) =>
    expect(positionOf(list, key)).toBe(position),
  );
});
