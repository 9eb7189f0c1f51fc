// Small rows for the result-list tests.
import type { InstalledApp, ResultItem } from './types';

export function file(name: string, changes: Partial<ResultItem> = {}): ResultItem {
  const dot = name.lastIndexOf('.');
  return {
    resultKind: 'file',
    name,
    path: `C:\\data\\${name}`,
    extension: dot > 0 ? name.slice(dot + 1).toLowerCase() : '',
    size: 100,
    createdUnix: 1_700_000_000,
    modifiedUnix: 1_700_000_000,
    isDirectory: false,
    ...changes,
  };
}

export const folder = (name: string, changes: Partial<ResultItem> = {}) =>
  file(name, { extension: '', isDirectory: true, size: 0, ...changes });

export function installedApp(name: string, changes: Partial<InstalledApp> = {}): InstalledApp {
  const revealPath = `C:\\Apps\\${name}.lnk`;
  return {
    id: revealPath,
    name,
    launchTarget: revealPath,
    isFileSystem: true,
    revealPath,
    displayPath: revealPath,
    size: 2048,
    createdUnix: 1_600_000_000,
    modifiedUnix: 1_600_000_000,
    ...changes,
  };
}
