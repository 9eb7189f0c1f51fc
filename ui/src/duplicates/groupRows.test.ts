import { describe, expect, it } from 'vitest';
import { duplicateFileKey, type DuplicateGroup } from './duplicates';
import {
  ROW_HEIGHT,
  SUMMARY_HEIGHT,
  layoutGroups,
  placeRow,
  rowCount,
  rowIndexOf,
  totalHeight,
  visibleRange,
  type GroupRow,
  type PlacedRow,
  type SummaryLayout,
} from './groupRows';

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

/** Every row made up front, one after another: what the layout must agree with. */
function flatRows(groups: readonly DuplicateGroup[], summary: SummaryLayout) {
  const rows: GroupRow[] = [];
  groups.forEach((g, at) => {
    rows.push({ kind: 'summary', key: `${g.groupId}#summary`, group: g });
    if (g.files.length === 0) rows.push({ kind: 'empty', key: `${g.groupId}#empty`, group: g });
    g.files.forEach((file, i) =>
      rows.push({ kind: 'file', key: duplicateFileKey(g, file, i), group: g, file }),
    );
    if (at < groups.length - 1)
      rows.push({ kind: 'divider', key: `${g.groupId}#divider`, group: g });
  });
  const tops = [0];
  const height = (row: GroupRow) =>
    row.kind === 'summary' ? SUMMARY_HEIGHT[summary] : ROW_HEIGHT[row.kind];
  for (const row of rows) tops.push(tops[tops.length - 1] + height(row));
  // The first row whose bottom lies below the offset, the last one past the end.
  const rowAt = (offset: number) => {
    let [low, high] = [0, rows.length - 1];
    while (low < high) {
      const middle = (low + high) >> 1;
      if (tops[middle + 1] <= offset) low = middle + 1;
      else high = middle;
    }
    return low;
  };
  const range = (scrollTop: number, height: number, overscan: number): [number, number] =>
    rows.length === 0
      ? [0, 0]
      : [
          rowAt(Math.max(0, scrollTop - overscan)),
          Math.min(rows.length, rowAt(scrollTop + height + overscan) + 1),
        ];
  return { rows, tops, range };
}

const shapes: [string, DuplicateGroup[]][] = [
  ['no groups', []],
  ['one group of one listed file', [group('a', 1)]],
  ['a group without listed files last', [group('a', 2), group('b', 0)]],
  ['mixed sizes', [group('a', 0), group('b', 3), group('c', 0), group('d', 40), group('e', 1)]],
  ['250 groups of 40', Array.from({ length: 250 }, (_, i) => group(`g${i}`, 40))],
];

// Each summary layout has a height of its own; the taller one moves every row after it.
const cases = (['wide', 'below'] as const).flatMap((summary) =>
  shapes.map(([name, groups]) => [`${name}, summaries ${summary}`, groups, summary] as const),
);

describe('the layout agrees with every row made up front', () => {
  it.each(cases)('%s', (_name, groups, summary) => {
    const flat = flatRows(groups, summary);
    const layout = layoutGroups(groups, summary);
    expect(rowCount(layout)).toBe(flat.rows.length);
    expect(totalHeight(layout)).toBe(flat.tops[flat.rows.length]);
    const placed = flat.rows.map((_, index) => placeRow(layout, index));
    // The row's own group and file objects, at its place.
    const shown = ({ row, top, height }: PlacedRow) =>
      [row.kind, row.key, row.group, 'file' in row ? row.file : null, top, height] as const;
    const same = (a: ReturnType<typeof shown>, b: ReturnType<typeof shown>) =>
      a.every((value, i) => value === b[i]);
    const expected = flat.rows.map((row, index) =>
      shown({ row, top: flat.tops[index], height: flat.tops[index + 1] - flat.tops[index] }),
    );
    expect(placed.findIndex((row, index) => !same(shown(row), expected[index]))).toBe(-1);
    // A row asked for again is the same object, so that a mounted row keeps its props.
    expect(placed.findIndex((row, index) => placeRow(layout, index) !== row)).toBe(-1);
    expect(
      flat.rows.findIndex((row, index) => rowIndexOf(layout, row.group.groupId, row.key) !== index),
    ).toBe(-1);
    const offsets = Array.from(
      { length: Math.ceil(totalHeight(layout) / 7) + 15 },
      (_, i) => i * 7,
    );
    for (const [height, overscan] of [
      [0, 0],
      [25, 0],
      [360, 600],
    ]) {
      const wrong = offsets.find((top) => {
        const [first, end] = visibleRange(layout, top, height, overscan);
        const [flatFirst, flatEnd] = flat.range(top, height, overscan);
        return first !== flatFirst || end !== flatEnd;
      });
      expect(wrong, `the range at ${wrong} for ${height} px and ${overscan} px`).toBeUndefined();
    }
  });
});

describe('layoutGroups', () => {
  it('gives each group a summary, its files or the empty row, and a divider between groups', () => {
    const layout = layoutGroups([group('a', 2), group('b', 0)], 'wide');
    const rows = Array.from({ length: rowCount(layout) }, (_, i) => placeRow(layout, i).row);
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
    const { file, divider, empty } = ROW_HEIGHT;
    expect(totalHeight(layout)).toBe(2 * SUMMARY_HEIGHT.wide + 2 * file + divider + empty);
  });

  it.each([
    ['a group that has gone', 'x', 'x#summary'],
    ['a file no longer listed', 'a', 'a:C:\\a\\f9'],
    ['a key of another group', 'b', 'a#summary'],
  ])('finds no row for %s', (_name, groupId, key) => {
    expect(rowIndexOf(layoutGroups([group('a', 2), group('b', 1)], 'wide'), groupId, key)).toBe(-1);
  });
});

describe('visibleRange', () => {
  // Rows: a#summary 0-60, two files 60-164, the divider 164-181, b#summary 181-241, b#empty 241-293.
  const layout = layoutGroups([group('a', 2), group('b', 0)], 'wide');
  it.each([
    ['the top', 0, 25, 0, [0, 1]],
    ['a viewport starting inside a row', 70, 10, 0, [1, 2]],
    ['a viewport ending on a row boundary', 60, 52, 0, [1, 3]],
    ['the overscan on both sides', 170, 5, 60, [1, 5]],
    ['past the end', 1000, 50, 0, [5, 6]],
  ] as const)('%s', (_name, scrollTop, height, overscan, range) => {
    expect(visibleRange(layout, scrollTop, height, overscan)).toEqual(range);
  });

  it('no rows, no range', () => {
    expect(visibleRange(layoutGroups([], 'wide'), 0, 100, 10)).toEqual([0, 0]);
  });
});
