// The texts of the Search view's status and message lines.
import { formatCount } from '../results/format';
import { indexStatusLine, type StatusDot } from '../status/indexStatus';
import type { IndexStatus } from '../types';

export const CONTENT_WARNING =
  'Content search reads matching files from disk. Pair it with ext:txt or other filters for the best speed.';

export function statusLine(status: IndexStatus, syncing: boolean): { text: string; dot: StatusDot } {
  if (!status.indexing && syncing) {
    return { text: `Syncing updates... Indexed ${formatCount(status.indexedCount)} items`, dot: 'live' };
  }
  return indexStatusLine(status);
}

export const searchingText = (hasContentOperator: boolean) =>
  hasContentOperator ? 'Searching file contents... hold on tight, this can take a few seconds.' : 'Searching...';
