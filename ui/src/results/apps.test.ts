import { describe, expect, it } from 'vitest';
import { extensionOfPath, fileNameOfPath } from '../common/paths';
import { installedAppHits, installedAppToResult } from './apps';
import { installedApp } from '../common/fixtures';

describe('paths', () => {
  it.each([
    ['C:\\Apps\\Tool.LNK', 'Tool.LNK', 'lnk'],
    ['C:/Apps/tool.exe ', 'tool.exe', 'exe'],
    [
      'Microsoft.Paint_8wekyb3d8bbwe!App',
      'Microsoft.Paint_8wekyb3d8bbwe!App',
      'paint_8wekyb3d8bbwe!app',
    ],
    ['C:\\Apps\\', 'C:\\Apps\\', ''],
    ['C:\\Apps\\.hidden', '.hidden', ''],
    ['C:\\Apps\\name.', 'name.', ''],
    ['', '', ''],
  ])('%j: name %j, extension %j', (path, name, extension) => {
    expect(fileNameOfPath(path)).toBe(name);
    expect(extensionOfPath(path)).toBe(extension);
  });
});

describe('installedAppToResult', () => {
  it('a desktop app: located by its file', () => {
    expect(installedAppToResult(installedApp('Tool'), 'data:image/png;base64,AA')).toEqual({
      resultKind: 'app',
      name: 'Tool',
      path: 'C:\\Apps\\Tool.lnk',
      extension: 'lnk',
      size: 2048,
      createdUnix: 1_600_000_000,
      modifiedUnix: 1_600_000_000,
      isDirectory: false,
      appId: 'C:\\Apps\\Tool.lnk',
      launchTarget: 'C:\\Apps\\Tool.lnk',
      revealPath: 'C:\\Apps\\Tool.lnk',
      isFileSystemApp: true,
      iconDataUrl: 'data:image/png;base64,AA',
      locationText: 'C:\\Apps\\Tool.lnk',
      locationLabel: 'Path',
    });
  });

  it.each([
    ['a packaged app: by its id', 'Contoso.Notes_1!App', 'notes_1!app'],
    ['a launch target without a dot', 'NotesApp', 'app'],
  ])('%s', (_name, launchTarget, extension) => {
    const packaged = installedApp('Notes', {
      id: launchTarget,
      launchTarget,
      isFileSystem: false,
      revealPath: null,
      displayPath: 'Installed app',
      size: 0,
    });
    expect(installedAppToResult(packaged, null)).toMatchObject({
      path: 'Installed app',
      extension,
      revealPath: null,
      iconDataUrl: null,
      locationText: launchTarget,
      locationLabel: 'App ID',
    });
  });
});

describe('installedAppHits', () => {
  const apps = [
    installedApp('Paint'),
    installedApp('Report Viewer'),
    installedApp('Report Editor'),
    installedApp('Reporter'),
    installedApp('Chrome', { displayPath: 'C:\\Apps\\report\\chrome.lnk' }),
  ];
  const icons = new Map([[apps[2].id, 'data:image/png;base64,RB']]);
  const hits = (query: string, content = false, limit = 200, list = apps) =>
    installedAppHits(list, query, content, limit, icons).map((row) => row.name);

  it('matches name, display path or launch target, best score first, equal scores by name', () => {
    // Reporter 10492, then Report Editor and Report Viewer (both 10487) by name, then Chrome by path.
    expect(hits(' Report ')).toEqual(['Reporter', 'Report Editor', 'Report Viewer', 'Chrome']);
  });

  it('takes the cached icon of each hit', () => {
    const rows = installedAppHits(apps, 'editor', false, 200, icons);
    expect(rows.map((row) => row.iconDataUrl)).toEqual(['data:image/png;base64,RB']);
  });

  it.each([
    ['an empty query', '  ', false],
    ['a content operator', 'report content:x', true],
    // Operators are part of the needle: no app's text holds "report ext:lnk".
    ['an ext: operator', 'report ext:lnk', false],
  ])('finds nothing for %s', (_name, query, content) => {
    expect(hits(query, content)).toEqual([]);
  });

  it('keeps at most 40', () => {
    const many = Array.from({ length: 45 }, (_, i) =>
      installedApp(`Tool ${String(i).padStart(2, '0')}`),
    );
    expect(hits('tool', false, 5000, many)).toHaveLength(40);
  });
});
