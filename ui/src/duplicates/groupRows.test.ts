import { describe, expect, it } from 'vitest';
import type { DuplicateGroup } from './duplicates';
import { ROW_HEIGHT, layoutGroupRows, visibleRange } from './groupRows';

const group = (groupId: string, listed: number): DuplicateGroup => ({
  groupId,
  size: 10,
  totalBytes: 20,
  fileCount: Math.max(2, listed),
  files: Array.from({ length: listed }, (_, i) => ({
    name: `f${i}`,
    path: `C:\\${groupId}\\f${i}`,
    size: 10,
    createdUnix: 0,
    modifiedUnix: 0,
  })),
});

describe('layoutGroupRows', () => {
  it('gives each group a summary, its files or the empty row, and a divider between groups', () => {
    const { rows, tops } = layoutGroupRows([group('a', 2), group('b', 0)]);
    expect(rows.map((row) => row.kind)).toEqual([
      'summary',
      'file',
      'file',
      'divider',
      'summary',
      'empty',
    ]);
    expect(rows.map((row) => row.key)).toEqual([
      'a#summary',
      'a:C:\\a\\f0',
      'a:C:\\a\\f1',
      'a#divider',
      'b#summary',
      'b#empty',
    ]);
    const { summary, file, divider, empty } = ROW_HEIGHT;
    expect(tops[tops.length - 1]).toBe(2 * summary + 2 * file + divider + empty);
  });
});

describe('visibleRange', () => {
  // Ten rows of 10 px each.
  const tops = Array.from({ length: 11 }, (_, i) => i * 10);
  it.each([
    ['the top', 0, 25, 0, [0, 3]],
    ['a viewport starting inside a row', 15, 10, 0, [1, 3]],
    ['a viewport ending on a row boundary', 20, 20, 0, [2, 5]],
    ['the overscan on both sides', 50, 10, 15, [3, 8]],
    ['past the end', 200, 50, 0, [9, 10]],
  ] as const)('%s', (_name, scrollTop, height, overscan, range) => {
    expect(visibleRange(tops, scrollTop, height, overscan)).toEqual(range);
  });

  it('no rows, no range', () => {
    expect(visibleRange([0], 0, 100, 10)).toEqual([0, 0]);
  });
});
