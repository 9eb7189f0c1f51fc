import { useCallback, useEffect, useRef, useState } from 'react';
import {
  insertRecent,
  queryToRecord,
  removeRecent,
  cleanRecentEntries,
  toggleRecentPin,
  withAppIcon,
  type RecentEntry,
  recentItemOf,
  type RecentRow,
} from './recentActivity';

export interface RecentActivity {
  entries: RecentEntry[];
  /** Records an opened or launched row; a no-op while history is off. */
  recordItem(row: RecentRow): void;
  togglePin(key: string): void;
  remove(key: string): void;
  /** Gives a newly fetched application icon to the entries of that application. */
  attachIcon(appId: string, iconDataUrl: string): void;
}

export interface RecentInputs {
  historyEnabled: boolean;
  inSearchView: boolean;
  windowMode: string;
  trimmedQuery: string;
  /** The stored list as the shell read it at start. */
  stored: unknown[];
  /** Stores the list (the shell writes it back to local storage). */
  save(entries: RecentEntry[]): void;
}

/**
 * The recent list: read and cleaned once at start, written back whole on every change. A query
 * is recorded when the box goes from some text to empty in the Search view, in either window.
 */
export function useRecentActivity(inputs: RecentInputs): RecentActivity {
  const { historyEnabled, inSearchView, windowMode, trimmedQuery, stored, save } = inputs;
  const [entries, setEntries] = useState<RecentEntry[]>(() => cleanRecentEntries(stored, Date.now()));

  useEffect(() => save(entries), [entries, save]);

  const previousQuery = useRef(trimmedQuery);
  useEffect(() => {
    const recorded = queryToRecord(previousQuery.current, trimmedQuery, inSearchView, historyEnabled);
    if (recorded !== null) {
      setEntries((list) =>
        insertRecent(list, { kind: 'query', query: recorded, usedAt: 0, pinned: false }, Date.now()),
      );
    }
    previousQuery.current = trimmedQuery;
  }, [inSearchView, windowMode, historyEnabled, trimmedQuery]);

  const recordItem = useCallback(
    (row: RecentRow) => {
      if (!historyEnabled) return;
      setEntries((list) => insertRecent(list, recentItemOf(row), Date.now()));
    },
    [historyEnabled],
  );

  const togglePin = useCallback((key: string) => {
    setEntries((list) => toggleRecentPin(list, key, Date.now()));
  }, []);

  const remove = useCallback((key: string) => {
    setEntries((list) => removeRecent(list, key));
  }, []);

  const attachIcon = useCallback((appId: string, iconDataUrl: string) => {
    setEntries((list) => withAppIcon(list, appId, iconDataUrl));
  }, []);

  return { entries, recordItem, togglePin, remove, attachIcon };
}
