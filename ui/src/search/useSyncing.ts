import { useEffect, useRef, useState } from 'react';
import type { IndexStatus } from '../api';

export const SYNCING_MS = 1600;

/**
 * On while the count of a ready index has changed outside an indexing run, until 1600 ms after
 * the last such change.
 */
export function useSyncing({ ready, indexing, indexedCount }: IndexStatus): boolean {
  const [syncing, setSyncing] = useState(false);
  const lastCount = useRef<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    const seen = lastCount.current;
    lastCount.current = indexedCount;
    if (!ready) {
      clearTimeout(timer.current);
      setSyncing(false);
      return;
    }
    if (seen !== null && seen !== indexedCount && !indexing) {
      setSyncing(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setSyncing(false), SYNCING_MS);
    }
  }, [ready, indexing, indexedCount]);

  useEffect(() => () => clearTimeout(timer.current), []);

  return syncing;
}
