import { describe, expect, it } from 'vitest';
import { installedAppToResult } from './apps';
import {
  parseExtensionFilter,
  resultCategory,
  resultExtension,
  resultIconKind,
} from '../common/extensions';
import { file, folder, installedApp } from '../common/fixtures';

describe('parseExtensionFilter', () => {
  it.each([
    ['', null],
    ['  ', null],
    ['.', null],
    ['folder', { folders: true }],
    // The engine's folder words, in any case.
    ['Folders', { folders: true }],
    ['dir', { folders: true }],
    ['DIRECTORY', { folders: true }],
    ['.PDF', { folders: false, extension: 'pdf' }],
    // Every leading dot goes, as in the engine.
    ['..pdf', { folders: false, extension: 'pdf' }],
    [' mp4 ', { folders: false, extension: 'mp4' }],
    // Compared whole: a list is one text that no row has.
    ['mp4;mkv', { folders: false, extension: 'mp4;mkv' }],
  ])('%j reads as %j', (field, filter) => {
    expect(parseExtensionFilter(field)).toEqual(filter);
  });
});

describe('row kinds', () => {
  const app = (extension: string) => ({
    ...installedAppToResult(installedApp('Tool'), null),
    extension,
  });
  it.each([
    ['a file by its engine extension', file('backup.tar.gz'), 'gz', 'archives', 'archive'],
    [
      'a file without an engine extension, by its name',
      file('notes.TXT', { extension: '' }),
      'txt',
      null,
      'doc',
    ],
    ['a dot file', file('.gitignore', { extension: '' }), 'gitignore', null, 'file'],
    ['a name ending in a dot', file('archive.', { extension: '' }), '', null, 'file'],
    ['an engine extension with a dot', file('x.PNG', { extension: '.PNG' }), 'png', null, 'image'],
    ['a folder named like a file', folder('x.jpg'), '', null, 'folder'],
    ['a program file', file('setup.exe'), 'exe', 'apps', 'app'],
    ['a video', file('clip.mkv'), 'mkv', 'media', 'video'],
    ['a preview-only video kind', file('clip.m4v'), 'm4v', null, 'video'],
    ['a sound file', file('song.FLAC'), 'flac', 'media', 'audio'],
    ['a PDF', file('a.pdf'), 'pdf', 'docs', 'pdf'],
    ['an application', app('lnk'), 'lnk', 'apps', 'app'],
    ['an application without a location', app('app'), 'app', 'apps', 'app'],
  ])('%s', (_name, row, extension, category, icon) => {
    expect(resultExtension(row)).toBe(extension);
    expect(resultCategory(row)).toBe(category);
    expect(resultIconKind(row)).toBe(icon);
  });
});
