import { type ResultItem, isAppRow } from '../common/types';
import { resultExtension } from '../common/extensions';
import { formatBytes, formatDate } from '../common/format';

export interface DetailCard {
  title: string;
  value: string;
  wide?: boolean;
}

export function typeText(row: ResultItem): string {
  if (isAppRow(row)) return 'app';
  if (row.isDirectory) return 'folder';
  const extension = resultExtension(row);
  return extension ? `.${extension}` : 'file';
}

export const locationCard = (row: ResultItem): DetailCard => ({
  title: row.locationLabel || 'Path',
  value: row.locationText || row.path,
  wide: true,
});

/** The cards beside a preview: type, then kind and location for apps, else size and dates. */
export function detailCards(row: ResultItem): DetailCard[] {
  const cards: DetailCard[] = [{ title: 'Type', value: typeText(row) }];
  if (isAppRow(row)) {
    cards.push({ title: 'Kind', value: row.revealPath ? 'Desktop app' : 'Installed app' });
  } else {
    cards.push(
      { title: 'Size', value: formatBytes(row.size) },
      { title: 'Created', value: formatDate(row.createdUnix) },
      { title: 'Modified', value: formatDate(row.modifiedUnix) },
    );
  }
  return cards;
}

export interface PaneEmptyInputs {
  searchError: boolean;
  listEmpty: boolean;
  /** A query or a filter is set and its search has not answered yet. */
  awaitingAnswer: boolean;
  /** The trimmed query or a filter is set. */
  hasQueryOrFilter: boolean;
  appSearch: boolean;
}

/** What the pane says without a selected row. */
export function paneEmptyMessage(state: PaneEmptyInputs): { title: string; line?: string } {
  if (state.searchError)
    return { title: "Search couldn't finish", line: 'Check the message above and try again.' };
  if (state.listEmpty && !state.awaitingAnswer) {
    if (state.hasQueryOrFilter) {
      return {
        title: 'No results match the current filters',
        line: 'Try another search or adjust the filters.',
      };
    }
    return {
      title: state.appSearch
        ? 'Start typing to search indexed files and apps'
        : 'Start typing to search indexed files',
    };
  }
  return { title: 'Pick a result to preview' };
}

/** The "{position} of {count}" pill of Quick Look. */
export function positionText(position: number, count: number): string {
  const format = new Intl.NumberFormat();
  return `${format.format(position)} of ${format.format(count)}`;
}

/** The place of the row with `key` in the shown list, 1-based: 1 when it is missing, 0 without rows. */
export function positionOf(keys: readonly string[], key: string | null): number {
  if (keys.length === 0) return 0;
  const at = key === null ? -1 : keys.indexOf(key);
  return at < 0 ? 1 : at + 1;
}

/** The row Quick Look's keys move to, or null for a key it does not read. */
export function quickLookTarget(
  key: string,
  keys: readonly string[],
  selected: string | null,
): number | null {
  if (keys.length === 0) return null;
  const at = Math.max(0, selected === null ? 0 : keys.indexOf(selected));
  const last = keys.length - 1;
  switch (key) {
    case 'ArrowDown':
    case 'ArrowRight':
      return Math.min(last, at + 1);
    case 'ArrowUp':
    case 'ArrowLeft':
      return Math.max(0, at - 1);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return null;
  }
}
