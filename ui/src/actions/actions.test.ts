import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fake } from '../api/fake';
import {
  copyOfMenuItem,
  openContainingFolder,
  openInConsole,
  openOrLaunch,
  reveal,
} from './actions';
import type { MenuAction } from './menu';
import type { ResultItem } from '../common/types';

const base = { extension: '', size: 0, createdUnix: 0, modifiedUnix: 0, isDirectory: false };
const FILE: ResultItem = {
  ...base,
  resultKind: 'file',
  name: 'report.final.txt',
  path: 'C:\\docs\\report.final.txt',
  extension: 'txt',
};
const ROOT_FILE: ResultItem = {
  ...base,
  resultKind: 'file',
  name: 'boot.ini',
  path: 'C:\\boot.ini',
};
const FOLDER: ResultItem = {
  ...base,
  resultKind: 'file',
  name: 'docs',
  path: 'C:\\docs',
  isDirectory: true,
};
const APP: ResultItem = {
  ...base,
  resultKind: 'app',
  name: 'Editor',
  path: 'C:\\Apps\\editor.exe',
  launchTarget: 'C:\\Apps\\editor.lnk',
  revealPath: 'C:\\Apps\\editor.exe',
  isFileSystemApp: true,
  locationText: 'C:\\Apps\\editor.exe',
  locationLabel: 'Path',
};
const STORE_APP: ResultItem = {
  ...base,
  resultKind: 'app',
  name: 'Calculator',
  path: 'Calc!App',
  launchTarget: 'Calc!App',
  revealPath: null,
  isFileSystemApp: false,
  locationText: 'Calc!App',
  locationLabel: 'App ID',
};

function recorder() {
  const log: string[] = [];
  return {
    log,
    report: {
      fail: (message: string) => log.push(`error: ${message}`),
      succeed: () => log.push('ok'),
      inform: (text: string) => log.push(`info: ${text}`),
    },
  };
}

const sent = () => fake.calls().map(({ command, args }) => [command, args]);

describe('open, reveal and console', () => {
  const succeeds = () => null;
  const fails = () => {
    throw new Error('File does not exist on disk.');
  };

  it.each([
    [
      'open a file',
      () => openOrLaunch(FILE, recorder().report, () => {}),
      'open_file',
      { path: FILE.path },
    ],
    [
      'launch an app',
      () => openOrLaunch(APP, recorder().report, () => {}),
      'launch_installed_app',
      {
        launchTarget: 'C:\\Apps\\editor.lnk',
        revealPath: 'C:\\Apps\\editor.exe',
        isFileSystem: true,
      },
    ],
    [
      'reveal a folder',
      () => reveal(FOLDER, recorder().report),
      'reveal_in_folder',
      { path: 'C:\\docs' },
    ],
    [
      'reveal an app',
      () => reveal(APP, recorder().report),
      'reveal_installed_app',
      { revealPath: 'C:\\Apps\\editor.exe' },
    ],
    [
      'a console at a folder',
      () => openInConsole(FOLDER, recorder().report),
      'open_path_in_console',
      { path: 'C:\\docs' },
    ],
    [
      'a console at an app file',
      () => openInConsole(APP, recorder().report),
      'open_path_in_console',
      { path: 'C:\\Apps\\editor.exe' },
    ],
  ])('%s sends %s', async (_case, act, command, args) => {
    fake.handle(command as 'open_file', succeeds);
    await act();
    expect(fake.calls(command)[0].args).toMatchObject(args);
  });

  it.each([
    ['opening', FILE, 'open_file', 'Failed to open item: File does not exist on disk.'],
    [
      'launching',
      APP,
      'launch_installed_app',
      'Failed to launch app: File does not exist on disk.',
    ],
  ])(
    '%s reports success to the history, failure as the action error',
    async (_case, row, command, message) => {
      const opened = vi.fn();
      const ok = recorder();
      fake.handle(command as 'open_file', succeeds);
      await openOrLaunch(row, ok.report, opened);
      expect(ok.log).toEqual(['ok']);
      expect(opened).toHaveBeenCalledWith(row);

      opened.mockClear();
      const bad = recorder();
      fake.handle(command as 'open_file', fails);
      await openOrLaunch(row, bad.report, opened);
      expect(bad.log).toEqual([`error: ${message}`]);
      expect(opened).not.toHaveBeenCalled();
    },
  );

  it('launches an app without a file location with a null reveal path', async () => {
    fake.handle('launch_installed_app', succeeds);
    await openOrLaunch(STORE_APP, recorder().report, () => {});
    expect(fake.calls('launch_installed_app')[0].args).toMatchObject({
      revealPath: null,
      isFileSystem: false,
    });
  });

  it('gives an app without a file location an info line instead of a console', async () => {
    const { log, report } = recorder();
    await openInConsole(STORE_APP, report);
    expect(log).toEqual(['info: This app does not expose a file location.']);
    expect(sent()).toEqual([]);
  });
});

describe('openContainingFolder', () => {
  beforeEach(() => {
    fake.handle('open_file', () => null);
    fake.handle('reveal_in_folder', () => null);
  });

  it.each([
    ['a file opens its folder', FILE, ['open_file', { path: 'C:\\docs' }]],
    ['a file in a drive root opens the root', ROOT_FILE, ['open_file', { path: 'C:\\' }]],
    ['an app reveals its file', APP, ['reveal_in_folder', { path: 'C:\\Apps\\editor.exe' }]],
  ])('%s', async (_case, row, call) => {
    await openContainingFolder(row, [], recorder().report, () => {});
    expect(sent()).toEqual([call]);
  });

  it('records the opened folder when the results hold it', async () => {
    const opened = vi.fn();
    await openContainingFolder(FILE, [FILE, FOLDER], recorder().report, opened);
    expect(opened).toHaveBeenCalledWith(FOLDER);
  });

  it('tells that an app without a file location has none', async () => {
    const { log, report } = recorder();
    await openContainingFolder(STORE_APP, [], report, () => {});
    expect(log).toEqual(['info: This app does not expose a file location.']);
    expect(sent()).toEqual([]);
  });
});

describe('copyOfMenuItem', () => {
  it.each([
    [FILE, 'copy-location', 'C:\\docs\\report.final.txt', 'path'],
    [FILE, 'copy-filename', 'report.final', 'filename'],
    [FILE, 'copy-full-filename', 'report.final.txt', 'full filename'],
    [{ ...FILE, name: '.env' }, 'copy-filename', '.env', 'filename'],
    [FOLDER, 'copy-folder-name', 'docs', 'folder name'],
    [STORE_APP, 'copy-location', 'Calc!App', 'app id'],
  ] as [ResultItem, MenuAction, string, string][])('%s %s', (row, action, text, what) => {
    expect(copyOfMenuItem(row, action)).toEqual({ text, what });
  });
});
