import { useCallback, useEffect, useRef, useState } from 'react';
import {
  cleanRecentEntries,
  insertRecent,
  queryToRecord,
  recentItemOf,
  removeRecent,
  toggleRecentPin,
  withAppIcon,
  type RecentEntry,
  type RecentRow,
} from './recentActivity';

export interface RecentActivity {
  entries: RecentEntry[];
  /** Records an opened or launched row; a no-op while history is off. */
  recordItem(row: RecentRow): void;
  recordQuery(query: string): void;
  togglePin(key: string): void;
  remove(key: string): void;
  /** Gives a newly fetched application icon to the entries of that application. */
  attachIcon(appId: string, iconDataUrl: string): void;
}

/**
 * The recent list: made from the stored list once at start and handed back whole on every
 * change, which the shell writes to local storage.
 */
export function useRecentActivity(
  stored: unknown[],
  save: (entries: RecentEntry[]) => void,
  historyEnabled: boolean,
): RecentActivity {
  const [entries, setEntries] = useState<RecentEntry[]>(() =>
    cleanRecentEntries(stored, Date.now()),
  );

  useEffect(() => save(entries), [entries, save]);

  const recordItem = useCallback(
    (row: RecentRow) => {
      if (!historyEnabled) return;
      setEntries((list) => insertRecent(list, recentItemOf(row), Date.now()));
    },
    [historyEnabled],
  );

  const recordQuery = useCallback((query: string) => {
    setEntries((list) =>
      insertRecent(list, { kind: 'query', query, usedAt: 0, pinned: false }, Date.now()),
    );
  }, []);

  const togglePin = useCallback((key: string) => {
    setEntries((list) => toggleRecentPin(list, key, Date.now()));
  }, []);

  const remove = useCallback((key: string) => {
    setEntries((list) => removeRecent(list, key));
  }, []);

  const attachIcon = useCallback((appId: string, iconDataUrl: string) => {
    setEntries((list) => withAppIcon(list, appId, iconDataUrl));
  }, []);

  return { entries, recordItem, recordQuery, togglePin, remove, attachIcon };
}

/**
 * Records a search when the box goes from some text to empty in the Search view (in either
 * window), with history on; checked at every change of the view, the window mode, the history
 * setting and the trimmed query, never while typing.
 */
export function useQueryRecording(
  record: (query: string) => void,
  inSearchView: boolean,
  windowMode: string,
  historyEnabled: boolean,
  trimmedQuery: string,
): void {
  const previous = useRef(trimmedQuery);
  useEffect(() => {
    const recorded = queryToRecord(previous.current, trimmedQuery, inSearchView, historyEnabled);
    if (recorded !== null) record(recorded);
    previous.current = trimmedQuery;
  }, [inSearchView, windowMode, historyEnabled, trimmedQuery, record]);
}
