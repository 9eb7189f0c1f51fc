// The Duplicates view's records and the pure rules over them.
import type { DuplicateFile, DuplicateGroup, DuplicateScanStatus } from '../api';
import { stripControlCharacters } from '../common/text';

export type { DuplicateFile, DuplicateGroup, DuplicateScanStatus };

export const DEFAULT_MIN_SIZE_BYTES = 50 * 1_048_576;
export const MAX_GROUPS = 250;
export const MAX_FILES_PER_GROUP = 40;
export const STATUS_POLL_MS = 220;
export const NOTICE_MS = 2400;
export const CANCELLED_NOTICE = 'Duplicate scan cancelled.';
export const NOT_READY_ERROR = 'Index is not ready yet. Wait for indexing to finish.';

export const IDLE_STATUS: DuplicateScanStatus = {
  running: false,
  cancelRequested: false,
  scannedFiles: 0,
  totalFiles: 0,
  groupsFound: 0,
  progressPercent: 0,
};

export const SCANNING_STATUS: DuplicateScanStatus = { ...IDLE_STATUS, running: true };

/** The arguments of `find_duplicate_groups`; a field that gives no size sends the default. */
export function duplicateScanArgs(minSize: number | undefined) {
  return {
    minSize: minSize ?? DEFAULT_MIN_SIZE_BYTES,
    maxGroups: MAX_GROUPS,
    maxFilesPerGroup: MAX_FILES_PER_GROUP,
  };
}

export const reclaimableBytes = (group: DuplicateGroup) =>
  Math.max(0, group.fileCount - 1) * group.size;

export const hiddenFileCount = (group: DuplicateGroup) =>
  Math.max(0, group.fileCount - group.files.length);

export function duplicateTotals(groups: readonly DuplicateGroup[]) {
  let files = 0;
  let reclaimable = 0;
  for (const group of groups) {
    files += group.fileCount;
    reclaimable += reclaimableBytes(group);
  }
  return { groups: groups.length, files, reclaimable };
}

/** Whether a scan failure is the cancel: such a failure shows the notice instead of an error. */
export const isCancelFailure = (message: string) => message.toLowerCase().includes('cancel');

/**
 * The progress in percent as the box shows it, number and bar alike: held within 0 and 100 (0
 * when the status carries no number) and rounded down to a tenth, so that only a full count
 * reads 100.0%; below that while the scan is `active`, since its reply has not come.
 */
export function progressPercent(status: DuplicateScanStatus, active: boolean): number {
  const value = status.progressPercent;
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  // The small addend keeps a tenth that binary fractions hold just below itself (14.3 * 10).
  const tenths = Math.floor(Math.min(100, Math.max(0, value)) * 10 + 1e-6) / 10;
  return active ? Math.min(tenths, 99.9) : tenths;
}

/**
 * How a member row shows its file. The texts are for display only: the row acts on, and is
 * compared by, the file's exact `path`.
 */
export function duplicateFileDisplay(
  file: DuplicateFile,
  fileNameOfPath: (path: string) => string,
) {
  const shownPath = stripControlCharacters(file.path).trim();
  const name = stripControlCharacters(file.name).trim();
  const hasPath = shownPath !== '';
  return {
    hasPath,
    shownPath: hasPath ? shownPath : '(path unavailable)',
    shownName: name || (hasPath ? fileNameOfPath(shownPath) : '') || '(unknown file name)',
  };
}

/** The identity of a member row within the list. */
export function duplicateFileKey(
  group: DuplicateGroup,
  file: DuplicateFile,
  index: number,
): string {
  return `${group.groupId}:${file.path || file.name || String(index)}`;
}

/**
 * The groups after `path` of group `groupId` was deleted: the exact path leaves the list, the
 * group's counts drop by one file, and groups left with fewer than two files go.
 */
export function withoutDeletedFile(
  groups: readonly DuplicateGroup[],
  groupId: string,
  path: string,
): DuplicateGroup[] {
  return groups
    .map((group) => {
      if (group.groupId !== groupId) return group;
      const files = group.files.filter((file) => file.path !== path);
      if (files.length === group.files.length) return group;
      return {
        ...group,
        files,
        fileCount: Math.max(0, group.fileCount - 1),
        totalBytes:
          group.totalBytes >= group.size ? group.totalBytes - group.size : group.totalBytes,
      };
    })
    .filter((group) => group.fileCount >= 2);
}
