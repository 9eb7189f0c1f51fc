import { describe, expect, it } from 'vitest';
import {
  IDLE_STATUS,
  duplicateFileDisplay,
  duplicateTotals,
  hiddenFileCount,
  isCancelFailure,
  progressPercent,
  withoutDeletedFile,
  type DuplicateFile,
  type DuplicateGroup,
} from './duplicates';

const member = (path: string, name = path.split('\\').pop() ?? ''): DuplicateFile => ({
  name,
  path,
  size: 100,
  createdUnix: 1,
  modifiedUnix: 2,
});

function group(groupId: string, fileCount: number, listed: number, size = 100): DuplicateGroup {
  return {
    groupId,
    size,
    totalBytes: fileCount * size,
    fileCount,
    files: Array.from({ length: listed }, (_, i) => member(`C:\\${groupId}\\copy${i}.bin`)),
  };
}

describe('counts', () => {
  it('a group of 120 with 40 listed hides 80 and can reclaim 119 copies', () => {
    const big = group('g', 120, 40, 1_048_576);
    expect(hiddenFileCount(big)).toBe(80);
    expect(duplicateTotals([big])).toEqual({ groups: 1, files: 120, reclaimable: 119 * 1_048_576 });
  });

  it('totals add up over the groups; a group claiming no files reclaims nothing', () => {
    expect(
      duplicateTotals([group('a', 2, 2), group('b', 3, 3), { ...group('c', 0, 0), fileCount: 0 }]),
    ).toEqual({
      groups: 3,
      files: 5,
      reclaimable: 100 + 200,
    });
  });
});

describe('withoutDeletedFile', () => {
  it('removes a group of two entirely', () => {
    const groups = [group('a', 2, 2), group('b', 3, 3)];
    expect(withoutDeletedFile(groups, 'a', 'C:\\a\\copy0.bin').map((g) => g.groupId)).toEqual([
      'b',
    ]);
  });

  it('a group of 50 with 40 listed keeps 39 listed, counts 49 and hides 10', () => {
    const [next] = withoutDeletedFile([group('a', 50, 40)], 'a', 'C:\\a\\copy7.bin');
    expect(next.files).toHaveLength(39);
    expect(next.fileCount).toBe(49);
    expect(next.totalBytes).toBe(4900);
    expect(hiddenFileCount(next)).toBe(10);
  });

  it.each([
    ['another group', 'b', 'C:\\a\\copy0.bin'],
    ['a path that differs only by a trailing blank', 'a', 'C:\\a\\copy0.bin '],
    ['a path that differs only by a control character', 'a', 'C:\\a\\copy0.bin\u0007'],
  ])('leaves the groups alone for %s', (_name, groupId, path) => {
    const groups = [group('a', 3, 3), group('b', 3, 3)];
    expect(withoutDeletedFile(groups, groupId, path)).toEqual(groups);
  });

  it('acts on the exact path: of "report.pdf " and "report.pdf" only the one deleted leaves', () => {
    const twins: DuplicateGroup = {
      ...group('a', 3, 0),
      files: [member('C:\\report.pdf '), member('C:\\report.pdf'), member('C:\\copy.pdf')],
    };
    const [next] = withoutDeletedFile([twins], 'a', 'C:\\report.pdf ');
    expect(next.files.map((file) => file.path)).toEqual(['C:\\report.pdf', 'C:\\copy.pdf']);
  });

  it('keeps totalBytes when it is below the size, and drops other groups below two files', () => {
    const odd = { ...group('a', 3, 3), totalBytes: 50 };
    const stale = { ...group('b', 1, 1) };
    expect(withoutDeletedFile([odd, stale], 'a', 'C:\\a\\copy0.bin')).toEqual([
      { ...odd, fileCount: 2, totalBytes: 50, files: odd.files.slice(1) },
    ]);
  });
});

describe('duplicateFileDisplay', () => {
  const nameOf = (path: string) => path.slice(path.lastIndexOf('\\') + 1);
  it.each([
    [
      'a plain file',
      member('C:\\d\\a.bin', 'a.bin'),
      { hasPath: true, shownPath: 'C:\\d\\a.bin', shownName: 'a.bin' },
    ],
    [
      'control characters and blanks are cleaned for display',
      member(' C:\\d\\re\u0000port.pdf\u0085 ', '\u001bre\u0000port.pdf '),
      { hasPath: true, shownPath: 'C:\\d\\report.pdf', shownName: 'report.pdf' },
    ],
    [
      'a blank name takes the name of the path',
      member('C:\\d\\b.bin', '  '),
      { hasPath: true, shownPath: 'C:\\d\\b.bin', shownName: 'b.bin' },
    ],
    [
      'no path',
      member('\u0001 ', 'c.bin'),
      { hasPath: false, shownPath: '(path unavailable)', shownName: 'c.bin' },
    ],
    [
      'neither',
      member('', ''),
      { hasPath: false, shownPath: '(path unavailable)', shownName: '(unknown file name)' },
    ],
  ])('%s', (_name, file, shown) => {
    expect(duplicateFileDisplay(file, nameOf)).toEqual(shown);
  });
});

it.each([
  [37.5, false, '37.5'],
  [14.3, true, '14.3'],
  [66.67, true, '66.6'],
  [99.96, true, '99.9'],
  [99.99, false, '99.9'],
  [100, false, '100.0'],
  [100, true, '99.9'],
  [140, false, '100.0'],
  [-3, true, '0.0'],
  [Number.NaN, false, '0.0'],
  ['12' as unknown as number, false, '0.0'],
])('progress %s (scan active: %s) is shown as %s%%', (value, active, shown) => {
  expect(progressPercent({ ...IDLE_STATUS, progressPercent: value }, active).toFixed(1)).toBe(
    shown,
  );
});

it.each([
  ['Duplicate scan cancelled.', true],
  ['CANCELLED by user', true],
  ['Duplicate scan is already running.', false],
])('the failure %j is a cancel: %s', (message, cancel) => {
  expect(isCancelFailure(message)).toBe(cancel);
});
