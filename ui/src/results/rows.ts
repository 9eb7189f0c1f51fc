// From the merged rows to the shown list: the page's re-filter, kind tabs, selection.
import { formatBytes, formatCount } from '../common/format';
import { parseExtensionFilter, resultCategory, resultExtension } from '../common/extensions';
import type { KindTab, ResultItem } from '../common/types';
import { MAX_SEARCH_LIMIT } from '../common/limits';
import { NameOrder } from './nameOrder';
import { compareNames } from './order';

/** The key a row is known by across renders, sorts and replies. */
export function resultRowKey(row: ResultItem): string {
  if (row.resultKind === 'app')
    return `app:${row.appId || row.launchTarget || row.name.toLowerCase()}`;
  return `${row.path}:${row.modifiedUnix}`;
}

/**
 * What the filter, the kind tabs and the orders read of each row, worked out once per list of
 * rows rather than on every keystroke, tab or sort: each array holds one entry a row, by its
 * index in `rows`.
 */
export interface RowTable {
  rows: readonly ResultItem[];
  keys: readonly string[];
  /** `resultExtension` of each row. */
  extensions: readonly string[];
  categories: readonly (Exclude<KindTab, 'all'> | null)[];
  /** Name, path and location text, lower-cased, for the relevance score. */
  names: readonly string[];
  paths: readonly string[];
  locations: readonly string[];
  /**
   * Each row's place among the table's names in `compareNames` order, equal names sharing one,
   * worked out on first use and kept. The collator is slow next to the other keys, and rows that
   * tie on everything else (files written in one second) would reach it on every sort and
   * keystroke; the names met in earlier lists are not collated again.
   */
  nameRanks(): Uint32Array;
}

/**
 * The page's names in order, kept across lists: typing between neighbouring queries, or back and
 * forth, brings back the same few thousand names. It keeps four lists of the largest limit.
 */
const pageNameOrder = new NameOrder(compareNames, 4 * MAX_SEARCH_LIMIT);

function lazyNameRanks(rows: readonly ResultItem[]): () => Uint32Array {
  let ranks: Uint32Array | undefined;
  return () => (ranks ??= pageNameOrder.ranks(rows.map((row) => row.name)));
}

export function rowTable(rows: readonly ResultItem[]): RowTable {
  return {
    rows,
    keys: rows.map(resultRowKey),
    extensions: rows.map(resultExtension),
    categories: rows.map(resultCategory),
    names: rows.map((row) => row.name.toLowerCase()),
    paths: rows.map((row) => row.path.toLowerCase()),
    locations: rows.map((row) => (row.locationText ?? '').toLowerCase()),
    nameRanks: lazyNameRanks(rows),
  };
}

/** The rows of `first`, then those of `second`. */
export function joinRowTables(first: RowTable, second: RowTable): RowTable {
  if (first.rows.length === 0) return second;
  if (second.rows.length === 0) return first;
  const rows = [...first.rows, ...second.rows];
  return {
    rows,
    keys: [...first.keys, ...second.keys],
    extensions: [...first.extensions, ...second.extensions],
    categories: [...first.categories, ...second.categories],
    names: [...first.names, ...second.names],
    paths: [...first.paths, ...second.paths],
    locations: [...first.locations, ...second.locations],
    nameRanks: lazyNameRanks(rows),
  };
}

/** The filter fields as read for the page's re-filter; absent bounds are undefined. */
export interface RowFilter {
  extension: string;
  minSize?: number;
  maxSize?: number;
  minCreatedUnix?: number;
  maxCreatedUnix?: number;
}

/**
 * Applies the filter fields again to every row, applications included: the indexes of the rows
 * kept, in table order.
 */
export function refilterRows(table: RowTable, filter: RowFilter): number[] {
  const extension = parseExtensionFilter(filter.extension);
  const { minSize, maxSize, minCreatedUnix, maxCreatedUnix } = filter;
  const bySize = minSize !== undefined || maxSize !== undefined;
  const byDate = minCreatedUnix !== undefined || maxCreatedUnix !== undefined;
  const kept: number[] = [];
  table.rows.forEach((row, index) => {
    if (
      extension &&
      (extension.folders ? !row.isDirectory : table.extensions[index] !== extension.extension)
    ) {
      return;
    }
    if (bySize) {
      if (row.resultKind === 'app' && row.size <= 0) return;
      if (minSize !== undefined && row.size < minSize) return;
      if (maxSize !== undefined && row.size > maxSize) return;
    }
    if (byDate) {
      if (row.createdUnix <= 0) return;
      if (minCreatedUnix !== undefined && row.createdUnix < minCreatedUnix) return;
      if (maxCreatedUnix !== undefined && row.createdUnix > maxCreatedUnix) return;
    }
    kept.push(index);
  });
  return kept;
}

export type TabCounts = Record<KindTab, number>;

export function tabCounts(table: RowTable, indexes: readonly number[]): TabCounts {
  const counts: TabCounts = { all: indexes.length, apps: 0, media: 0, docs: 0, archives: 0 };
  for (const index of indexes) {
    const category = table.categories[index];
    if (category) counts[category] += 1;
  }
  return counts;
}

export function rowsOfTab(
  table: RowTable,
  indexes: readonly number[],
  tab: KindTab,
): readonly number[] {
  return tab === 'all' ? indexes : indexes.filter((index) => table.categories[index] === tab);
}

/**
 * The selected key after the shown list changed: kept while its row is shown, else the first
 * row. A search over the keys, which for one key costs less than a map of them all.
 */
export function followSelection(
  shownKeys: readonly string[],
  selected: string | null,
): string | null {
  if (shownKeys.length === 0) return null;
  if (selected !== null && shownKeys.includes(selected)) return selected;
  return shownKeys[0];
}

/** The total size of the rows shown; none while no row is shown, so no lone "-" follows the summary. */
export function totalSizeText(shown: readonly ResultItem[]): string | null {
  if (shown.length === 0) return null;
  return formatBytes(shown.reduce((sum, row) => sum + row.size, 0));
}

/** "{shown} shown / {filtered} (limit {limit})", the middle part only when the tab hides rows. */
export function summaryText(shown: number, filtered: number, limit: number): string {
  const part = shown < filtered ? ` / ${formatCount(filtered)}` : '';
  return `${formatCount(shown)} shown${part} (limit ${formatCount(limit)})`;
}
