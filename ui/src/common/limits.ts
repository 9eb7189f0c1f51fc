// How many file results one search asks for: the Settings value, within these bounds.

/** The default and the least; "Load more" asks for at least this many more. */
export const DEFAULT_SEARCH_LIMIT = 200;
export const MAX_SEARCH_LIMIT = 5000;

/** A results-per-search value: rounded down and kept within 200 to 5000. */
export function clampSearchLimit(value: number): number {
  if (!Number.isFinite(value)) return DEFAULT_SEARCH_LIMIT;
  return Math.min(MAX_SEARCH_LIMIT, Math.max(DEFAULT_SEARCH_LIMIT, Math.floor(value)));
}
