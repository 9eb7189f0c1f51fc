import { describe, expect, it } from 'vitest';
import type { ResultItem } from '../common/types';
import { previewKind, previewSources, safeIconUrl, selectedSources } from './kind';

const row = (over: Partial<ResultItem>): ResultItem => ({
  resultKind: 'file',
  name: 'x',
  path: 'C:\\x',
  extension: '',
  size: 1,
  createdUnix: 0,
  modifiedUnix: 0,
  isDirectory: false,
  ...over,
});

describe('previewKind', () => {
  it.each([
    [{ name: 'a.PNG', extension: 'png' }, 'image'],
    [{ name: 'a.ico', extension: '' }, 'image'],
    [{ name: 'clip.mp4', extension: 'MP4' }, 'video'],
    [{ name: 'clip.webm', extension: 'webm' }, 'video'],
    [{ name: 'clip.mkv', extension: 'mkv' }, 'video'],
    [{ name: 'clip.m4v', extension: 'm4v' }, 'video'],
    [{ name: 'clip.mov', extension: 'mov' }, 'video'],
    // Not playable here: shown as glyph and details, never read.
    [{ name: 'clip.avi', extension: 'avi' }, 'none'],
    [{ name: 'clip.wmv', extension: 'wmv' }, 'none'],
    [{ name: 'doc.pdf', extension: 'pdf' }, 'pdf'],
    [{ name: 'notes.txt', extension: 'txt' }, 'none'],
    [{ name: 'pics.png', extension: '', isDirectory: true }, 'none'],
    [{ name: 'Viewer', extension: 'png', resultKind: 'app' as const }, 'none'],
  ])('%j → %s', (over, kind) => expect(previewKind(row(over))).toBe(kind));
});

describe('sources', () => {
  const asset = 'asset://localhost/C%3A%5Cp%5Ca%20b.png';

  it('has only the asset URL for rows: no file: URL, also not for network paths', () => {
    expect(previewSources('C:\\p\\a b.png', 'image')).toEqual([asset]);
    expect(previewSources('\\\\server\\share\\a.png', 'image')).toEqual([
      'asset://localhost/%5C%5Cserver%5Cshare%5Ca.png',
    ]);
    expect(previewSources('', 'image')).toEqual([]);
    expect(previewSources('C:\\bad\ud800.png', 'image')).toEqual([]);
  });

  it('puts the data URL of the selected row first, without repeats', () => {
    expect(selectedSources(undefined, 'C:\\p\\a b.png', 'image')).toEqual([asset]);
    expect(selectedSources('data:image/png;base64,AA==', 'C:\\p\\a b.png', 'image')).toEqual([
      'data:image/png;base64,AA==',
      asset,
    ]);
    expect(selectedSources(asset, 'C:\\p\\a b.png', 'image')).toEqual([asset]);
  });

  it('frames a PDF from the asset scheme, and only once its data URL came', () => {
    expect(previewSources('C:\\p\\a.pdf', 'pdf')).toEqual([]);
    expect(selectedSources(undefined, 'C:\\p\\a.pdf', 'pdf')).toEqual([]);
    expect(selectedSources('data:application/pdf;base64,AA==', 'C:\\p\\a.pdf', 'pdf')).toEqual([
      'asset://localhost/C%3A%5Cp%5Ca.pdf',
    ]);
    expect(selectedSources('data:application/pdf;base64,AA==', 'C:\\bad\ud800.pdf', 'pdf')).toEqual(
      [],
    );
  });
});

describe('safeIconUrl', () => {
  it.each([
    ['data:image/png;base64,AA==', 'data:image/png;base64,AA=='],
    ['data:text/html,<script>x</script>', undefined],
    ['javascript:alert(1)', undefined],
    ['https://example.com/a.png', undefined],
    ['', undefined],
    [null, undefined],
  ])('%j → %j', (url, kept) => expect(safeIconUrl(url)).toBe(kept));
});
