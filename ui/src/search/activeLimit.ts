// The active limit of the Search view and "Load more".
import { DEFAULT_SEARCH_LIMIT, MAX_SEARCH_LIMIT } from '../common/limits';
import { searchInputsKey, type SearchFields } from './fields';

/** The active limit and the inputs it was set for. */
export interface ActiveLimit {
  readonly scope: string;
  readonly limit: number;
}

/** What the active limit depends on: any change of these sets it back to the default. */
export function limitScopeKey(fields: SearchFields, defaultLimit: number): string {
  return searchInputsKey(fields, defaultLimit);
}

/**
 * The active limit for the inputs of `scope`: kept while they stay the same, the default once
 * they change, so that coming back to earlier inputs does not bring back a limit raised there.
 */
export const activeLimitFor = (
  current: ActiveLimit,
  scope: string,
  defaultLimit: number,
): ActiveLimit => (current.scope === scope ? current : { scope, limit: defaultLimit });

/** The limit after "Load more". */
export function loadMoreLimit(active: number, defaultLimit: number): number {
  return Math.min(MAX_SEARCH_LIMIT, active + Math.max(defaultLimit, DEFAULT_SEARCH_LIMIT));
}

export interface LoadMoreState {
  hasQueryOrFilter: boolean;
  searching: boolean;
  searchError: string | null;
  fileResultCount: number;
  activeLimit: number;
}

export function showsLoadMore(state: LoadMoreState): boolean {
  const { hasQueryOrFilter, searching, searchError, fileResultCount, activeLimit } = state;
  return (
    hasQueryOrFilter &&
    !searching &&
    !searchError &&
    fileResultCount > 0 &&
    fileResultCount >= activeLimit &&
    activeLimit < MAX_SEARCH_LIMIT
  );
}
