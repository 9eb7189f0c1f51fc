// The duplicate groups as one flat list of fixed-height rows, for a windowed list.
import { duplicateFileKey, type DuplicateFile, type DuplicateGroup } from './duplicates';

export const ROW_HEIGHT = { summary: 60, file: 52, empty: 52, divider: 17 } as const;

export type GroupRow =
  | { kind: 'summary'; key: string; group: DuplicateGroup }
  | { kind: 'file'; key: string; group: DuplicateGroup; file: DuplicateFile }
  | { kind: 'empty'; key: string; group: DuplicateGroup }
  | { kind: 'divider'; key: string };

export interface RowLayout {
  rows: GroupRow[];
  /** The top of each row; one more entry than rows, the last being the total height. */
  tops: number[];
}

export function layoutGroupRows(groups: readonly DuplicateGroup[]): RowLayout {
  const rows: GroupRow[] = [];
  groups.forEach((group, groupIndex) => {
    rows.push({ kind: 'summary', key: `${group.groupId}#summary`, group });
    if (group.files.length === 0)
      rows.push({ kind: 'empty', key: `${group.groupId}#empty`, group });
    group.files.forEach((file, index) =>
      rows.push({ kind: 'file', key: duplicateFileKey(group, file, index), group, file }),
    );
    if (groupIndex < groups.length - 1)
      rows.push({ kind: 'divider', key: `${group.groupId}#divider` });
  });
  const tops = new Array<number>(rows.length + 1);
  tops[0] = 0;
  rows.forEach((row, index) => {
    tops[index + 1] = tops[index] + ROW_HEIGHT[row.kind];
  });
  return { rows, tops };
}

/** The first row whose bottom lies below `offset` (binary search over the tops). */
function rowAt(tops: readonly number[], offset: number): number {
  let low = 0;
  let high = tops.length - 2;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (tops[middle + 1] <= offset) low = middle + 1;
    else high = middle;
  }
  return Math.max(0, low);
}

/** The index range [first, end) of the rows that meet the viewport widened by `overscan`. */
export function visibleRange(
  tops: readonly number[],
  scrollTop: number,
  viewportHeight: number,
  overscan: number,
): [number, number] {
  const count = tops.length - 1;
  if (count <= 0) return [0, 0];
  const first = rowAt(tops, Math.max(0, scrollTop - overscan));
  let end = rowAt(tops, scrollTop + viewportHeight + overscan) + 1;
  end = Math.min(count, end);
  return [first, end];
}
