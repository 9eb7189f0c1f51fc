import { useEffect, useRef, useState } from 'react';
import { invoke } from '../api';
import { errorText } from '../common/errors';
import type { ResultItem } from '../common/types';
import {
  hasQueryOrFilter,
  hasSizeOrDateFilter,
  searchFilesArgs,
  searchInputsKey,
  type SearchFields,
} from './fields';
import { searchPauseMs, stripQueryOperators } from './query';

export interface FileSearch {
  /** The last accepted reply of `search_files`. */
  fileResults: ResultItem[];
  setFileResults: (update: (results: ResultItem[]) => ResultItem[]) => void;
  searching: boolean;
  searchError: string | null;
  /**
   * The results and the error are the answer to the current inputs. Off from any change until
   * that answer comes, the pause included: an empty list means "no match" only once answered.
   */
  answered: boolean;
}

/** Sends `cancel_search` without waiting; its reply and any failure are ignored. */
export const cancelSearch = () => {
  invoke('cancel_search').catch(() => {});
};

/**
 * Searches after a pause in typing. Every change of the inputs drops the pending pause, makes
 * the search already sent stale (its reply is dropped whole) and sends `cancel_search`; emptied
 * inputs clear the results instead. `onCleared` runs when the inputs empty.
 */
export function useFileSearch(
  fields: SearchFields,
  limit: number,
  onCleared: () => void,
): FileSearch {
  const [fileResults, setFileResults] = useState<ResultItem[]>([]);
  const [searching, setSearching] = useState(false);
  const [searchError, setSearchError] = useState<string | null>(null);
  const key = searchInputsKey(fields, limit);
  const [answeredKey, setAnsweredKey] = useState(key);
  const lastKey = useRef(key);
  const generation = useRef(0);
  const latest = useRef({ fields, limit, onCleared });
  latest.current = { fields, limit, onCleared };
  // When a render first saw the inputs: the pause runs from the change, not from the end of the
  // render it caused, which over thousands of rows is not free.
  const changed = useRef({ key, at: 0 });
  if (changed.current.key !== key) changed.current = { key, at: Date.now() };

  useEffect(() => {
    // Inputs as the page starts are no change.
    if (key === lastKey.current) return;
    lastKey.current = key;
    const search = ++generation.current;
    cancelSearch();
    const { fields: now } = latest.current;
    if (!hasQueryOrFilter(now)) {
      setFileResults([]);
      setSearchError(null);
      setSearching(false);
      setAnsweredKey(key);
      latest.current.onCleared();
      return;
    }
    const pause = searchPauseMs(
      stripQueryOperators(now.query).hasContentOperator,
      hasSizeOrDateFilter(now),
    );
    const wait = Math.max(0, pause - (Date.now() - changed.current.at));
    const timer = setTimeout(() => {
      setSearching(true);
      const args = searchFilesArgs(latest.current.fields, latest.current.limit);
      cancelSearch();
      invoke('search_files', args).then(
        (reply) => {
          if (search !== generation.current) return;
          // The reply's objects are this search's own: they become the rows as they are.
          for (const hit of reply) (hit as ResultItem).resultKind = 'file';
          setFileResults(reply as ResultItem[]);
          setSearchError(null);
          setSearching(false);
          setAnsweredKey(key);
        },
        (error: unknown) => {
          if (search !== generation.current) return;
          setFileResults([]);
          setSearchError(errorText(error));
          setSearching(false);
          setAnsweredKey(key);
        },
      );
    }, wait);
    return () => clearTimeout(timer);
  }, [key]);

  return { fileResults, setFileResults, searching, searchError, answered: answeredKey === key };
}
