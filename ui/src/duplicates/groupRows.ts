// The duplicate groups as one flat list of fixed-height rows, for a windowed list. Laying out
// walks the groups only; a row is made when it is mounted, so that a reply of thousands of
// files costs no more than its groups.
import { duplicateFileKey, type DuplicateFile, type DuplicateGroup } from './duplicates';

export const ROW_HEIGHT = { file: 52, empty: 52, divider: 17 } as const;

/**
 * How a group's summary fits its figures beside the title, by the list's width, as the result
 * rows do: all on one line when wide; narrower, the size figures stack beside the reclaimable
 * chip; narrower still, the chips take a line of their own under the text, which makes the
 * summary taller. The title and its second line keep their room throughout.
 */
export type SummaryLayout = 'wide' | 'stacked' | 'below';
export const summaryLayoutFor = (width: number): SummaryLayout =>
  width >= 760 ? 'wide' : width >= 600 ? 'stacked' : 'below';
export const SUMMARY_HEIGHT: Record<SummaryLayout, number> = { wide: 60, stacked: 60, below: 88 };

/** A row of the list; a divider belongs to the group it follows. */
export type GroupRow =
  | { kind: 'summary'; key: string; group: DuplicateGroup }
  | { kind: 'file'; key: string; group: DuplicateGroup; file: DuplicateFile }
  | { kind: 'empty'; key: string; group: DuplicateGroup }
  | { kind: 'divider'; key: string; group: DuplicateGroup };

export interface PlacedRow {
  row: GroupRow;
  top: number;
  height: number;
}

export interface GroupLayout {
  groups: readonly DuplicateGroup[];
  /** The height of every summary row, by the summary layout. */
  summaryHeight: number;
  /** The index of each group's summary row; one more entry than groups, the row count last. */
  starts: number[];
  /** The top of each group's summary row; one more entry than groups, the total height last. */
  tops: number[];
  /** The rows made so far, by index. */
  placed: Map<number, PlacedRow>;
}

/** The rows under a group's summary: its files, or the one row saying it has none. */
const memberRows = (group: DuplicateGroup) => Math.max(1, group.files.length);
const memberHeight = (group: DuplicateGroup) =>
  group.files.length === 0 ? ROW_HEIGHT.empty : ROW_HEIGHT.file;

export function layoutGroups(
  groups: readonly DuplicateGroup[],
  summary: SummaryLayout,
): GroupLayout {
  const summaryHeight = SUMMARY_HEIGHT[summary];
  const starts = new Array<number>(groups.length + 1);
  const tops = new Array<number>(groups.length + 1);
  starts[0] = 0;
  tops[0] = 0;
  groups.forEach((group, index) => {
    const divider = index < groups.length - 1 ? 1 : 0;
    const members = memberRows(group);
    starts[index + 1] = starts[index] + 1 + members + divider;
    tops[index + 1] =
      tops[index] + summaryHeight + members * memberHeight(group) + divider * ROW_HEIGHT.divider;
  });
  return { groups, summaryHeight, starts, tops, placed: new Map() };
}

export const rowCount = (layout: GroupLayout) => layout.starts[layout.groups.length];
export const totalHeight = (layout: GroupLayout) => layout.tops[layout.groups.length];

/** The last group whose entry in `bounds` is at most `value` (binary search). */
function groupAt(bounds: readonly number[], value: number): number {
  let low = 0;
  let high = bounds.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (bounds[middle] <= value) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The row at `index` (within the row count) with its place: one object per layout and index. */
export function placeRow(layout: GroupLayout, index: number): PlacedRow {
  let placed = layout.placed.get(index);
  if (!placed) {
    placed = makeRow(layout, index);
    layout.placed.set(index, placed);
  }
  return placed;
}

function makeRow(layout: GroupLayout, index: number): PlacedRow {
  const at = groupAt(layout.starts, index);
  const group = layout.groups[at];
  const local = index - layout.starts[at];
  const top = layout.tops[at];
  if (local === 0)
    return {
      row: { kind: 'summary', key: `${group.groupId}#summary`, group },
      top,
      height: layout.summaryHeight,
    };
  const member = local - 1;
  if (member >= memberRows(group))
    return {
      row: { kind: 'divider', key: `${group.groupId}#divider`, group },
      top: layout.tops[at + 1] - ROW_HEIGHT.divider,
      height: ROW_HEIGHT.divider,
    };
  const height = memberHeight(group);
  const memberTop = top + layout.summaryHeight + member * height;
  if (group.files.length === 0)
    return { row: { kind: 'empty', key: `${group.groupId}#empty`, group }, top: memberTop, height };
  const file = group.files[member];
  return {
    row: { kind: 'file', key: duplicateFileKey(group, file, member), group, file },
    top: memberTop,
    height,
  };
}

/** The first row whose bottom lies below `offset`; the last row past the end. */
function rowAtOffset(layout: GroupLayout, offset: number): number {
  const at = groupAt(layout.tops, offset);
  const group = layout.groups[at];
  const within = offset - layout.tops[at];
  const start = layout.starts[at];
  if (within < layout.summaryHeight) return start;
  const member = Math.floor((within - layout.summaryHeight) / memberHeight(group));
  // Past the members: the divider, or for the last group the last row.
  return Math.min(start + 1 + member, layout.starts[at + 1] - 1);
}

/** The index range [first, end) of the rows that meet the viewport widened by `overscan`. */
export function visibleRange(
  layout: GroupLayout,
  scrollTop: number,
  viewportHeight: number,
  overscan: number,
): [number, number] {
  const count = rowCount(layout);
  if (count === 0) return [0, 0];
  const first = rowAtOffset(layout, Math.max(0, scrollTop - overscan));
  const end = Math.min(count, rowAtOffset(layout, scrollTop + viewportHeight + overscan) + 1);
  return [first, end];
}

/** The index of the row of group `groupId` with `key`; -1 when no row has it any more. */
export function rowIndexOf(layout: GroupLayout, groupId: string, key: string): number {
  const at = layout.groups.findIndex((group) => group.groupId === groupId);
  if (at < 0) return -1;
  for (let index = layout.starts[at]; index < layout.starts[at + 1]; index += 1)
    if (placeRow(layout, index).row.key === key) return index;
  return -1;
}
