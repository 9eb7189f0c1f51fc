import { describe, expect, it } from 'vitest';
import {
  extensionOfName,
  nameWithoutExtension,
  parentFolderOfPath,
  resultDisplayName,
} from './names';

describe('resultDisplayName', () => {
  it.each([
    ['  report.txt ', 'C:\\a\\report.txt', 'report.txt'],
    ['   ', 'C:\\a\\b/notes.md', 'notes.md'],
    ['', 'C:\\a\\folder\\', 'C:\\a\\folder\\'],
    ['', '   ', '(unnamed file)'],
  ])('name %j, path %j → %j', (name, path, shown) => {
    expect(resultDisplayName({ name, path })).toBe(shown);
  });
});

describe('extensions of names', () => {
  it.each([
    ['notes.Md', 'md', 'notes'],
    ['backup.tar.GZ', 'gz', 'backup.tar'],
    ['.gitignore', '', '.gitignore'],
    ['trailing.', '', 'trailing'],
    ['Makefile', '', 'Makefile'],
  ])('%j: extension %j, without it %j', (name, extension, bare) => {
    expect(extensionOfName(name)).toBe(extension);
    expect(nameWithoutExtension(name)).toBe(bare);
  });
});

describe('parentFolderOfPath', () => {
  it.each([
    ['C:\\Users\\ana\\a.txt', 'C:\\Users\\ana'],
    ['C:/Users/ana/a.txt', 'C:\\Users\\ana'],
    ['C:\\a.txt', 'C:\\'],
    ['d:\\a.txt', 'd:\\'],
    ['\\\\server\\share\\a.txt', '\\\\server\\share'],
    ['\\a.txt', '\\a.txt'],
    ['a.txt', 'a.txt'],
    ['  ', ''],
  ])('%j → %j', (path, folder) => expect(parentFolderOfPath(path)).toBe(folder));
});
