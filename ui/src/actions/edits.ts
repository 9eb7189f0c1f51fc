import { extensionOfName } from './names';
import type { ResultItem } from '../common/types';

/** The file results after a rename of `path` to `newPath` under `newName`. */
export function renamedRows<T extends ResultItem>(
  rows: readonly T[],
  path: string,
  newName: string,
  newPath: string,
  isFolder: boolean,
): T[] {
  // A folder has no extension, whatever its new name holds after a dot.
  const extension = isFolder ? '' : extensionOfName(newName);
  return rows.map((row) =>
    row.path === path ? { ...row, name: newName, path: newPath, extension } : row,
  );
}

/** The file results after `path` was deleted. */
export function deletedRows<T extends ResultItem>(rows: readonly T[], path: string): T[] {
  return rows.filter((row) => row.path !== path);
}
