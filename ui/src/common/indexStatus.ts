import type { IndexStatus } from '../api';

export const INITIAL_INDEX_STATUS: IndexStatus = {
  indexing: false,
  ready: false,
  indexedCount: 0,
  lastError: null,
};

export type StatusDot = 'live' | 'ready' | 'idle';

/** `syncing`: the count of a ready index changed lately outside an indexing run. */
export function indexStatusLine(
  status: IndexStatus,
  syncing = false,
): { text: string; dot: StatusDot } {
  const count = status.indexedCount.toLocaleString();
  if (status.indexing) return { text: `Indexing ${count} items...`, dot: 'live' };
  if (syncing) return { text: `Syncing updates... Indexed ${count} items`, dot: 'live' };
  if (status.ready) return { text: `Indexed ${count} items`, dot: 'ready' };
  return { text: 'Indexer idle', dot: 'idle' };
}

/**
 * The index error worth showing. The engine keeps one last error for all its work, so a
 * cancelled duplicate scan leaves its text there; that one is no index error.
 */
export function indexErrorText(status: IndexStatus): string | null {
  const error = status.lastError;
  if (!error || error.toLowerCase().includes('duplicate scan cancelled.')) return null;
  return error;
}
