// From the merged rows to the shown list: the page's re-filter, kind tabs, selection.
import { formatBytes, formatCount } from '../common/format';
import { parseExtensionFilter, resultCategory, resultExtension } from '../common/extensions';
import type { KindTab, ResultItem } from '../common/types';

/** The key a row is known by across renders, sorts and replies. */
export function resultRowKey(row: ResultItem): string {
  if (row.resultKind === 'app')
    return `app:${row.appId || row.launchTarget || row.name.toLowerCase()}`;
  return `${row.path}:${row.modifiedUnix}`;
}

/** The filter fields as read for the page's re-filter; absent bounds are undefined. */
export interface RowFilter {
  extension: string;
  minSize?: number;
  maxSize?: number;
  minCreatedUnix?: number;
  maxCreatedUnix?: number;
}

/** Applies the filter fields again to every row, applications included. */
export function refilterRows(rows: readonly ResultItem[], filter: RowFilter): ResultItem[] {
  const extension = parseExtensionFilter(filter.extension);
  const { minSize, maxSize, minCreatedUnix, maxCreatedUnix } = filter;
  const bySize = minSize !== undefined || maxSize !== undefined;
  const byDate = minCreatedUnix !== undefined || maxCreatedUnix !== undefined;
  return rows.filter((row) => {
    if (
      extension &&
      (extension.folders ? !row.isDirectory : resultExtension(row) !== extension.extension)
    ) {
      return false;
    }
    if (bySize) {
      if (row.resultKind === 'app' && row.size <= 0) return false;
      if (minSize !== undefined && row.size < minSize) return false;
      if (maxSize !== undefined && row.size > maxSize) return false;
    }
    if (byDate) {
      if (row.createdUnix <= 0) return false;
      if (minCreatedUnix !== undefined && row.createdUnix < minCreatedUnix) return false;
      if (maxCreatedUnix !== undefined && row.createdUnix > maxCreatedUnix) return false;
    }
    return true;
  });
}

export type TabCounts = Record<KindTab, number>;

export function tabCounts(rows: readonly ResultItem[]): TabCounts {
  const counts: TabCounts = { all: rows.length, apps: 0, media: 0, docs: 0, archives: 0 };
  for (const row of rows) {
    const category = resultCategory(row);
    if (category) counts[category] += 1;
  }
  return counts;
}

export function rowsOfTab(rows: readonly ResultItem[], tab: KindTab): readonly ResultItem[] {
  return tab === 'all' ? rows : rows.filter((row) => resultCategory(row) === tab);
}

/** The selected key after the shown list changed: kept while its row is shown, else the first row. */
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
