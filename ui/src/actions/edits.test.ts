import { describe, expect, it } from 'vitest';
import { deletedRows, renamedRows } from './edits';
import type { ResultItem } from '../common/types';

const row = (
  name: string,
  path: string,
  extension: string,
  isDirectory = false,
  modifiedUnix = 5,
): ResultItem => ({
  resultKind: 'file',
  name,
  path,
  extension,
  size: 10,
  createdUnix: 1,
  modifiedUnix,
  isDirectory,
});

describe('renamedRows', () => {
  it.each([
    [
      'a file takes the new extension',
      row('report.TXT', 'C:\\d\\report.TXT', 'txt'),
      'notes.Md',
      false,
      'md',
    ],
    ['a file may lose its extension', row('a.txt', 'C:\\d\\a.txt', 'txt'), 'README', false, ''],
    ['a folder keeps none', row('photos', 'C:\\d\\photos', '', true), 'photos.2024', true, ''],
  ])('%s', (_case, before, newName, isFolder, extension) => {
    const newPath = `C:\\d\\${newName}`;
    const other = row('other.txt', 'C:\\d\\other.txt', 'txt');
    expect(renamedRows([other, before], before.path, newName, newPath, isFolder)).toEqual([
      other,
      { ...before, name: newName, path: newPath, extension },
    ]);
  });
});

describe('deletedRows', () => {
  it('drops every row with exactly that path', () => {
    const a = row('a.txt', 'C:\\a.txt', 'txt', false, 1);
    const again = row('a.txt', 'C:\\a.txt', 'txt', false, 2);
    const upper = row('A.txt', 'C:\\A.txt', 'txt');
    expect(deletedRows([a, upper, again], 'C:\\a.txt')).toEqual([upper]);
  });
});
