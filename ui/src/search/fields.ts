// The query box and the five filter fields, and what a search sends for them.
import type { CommandArgs } from '../api';
import type { RowFilter } from '../results/rows';
import { localDayEndUnix, localDayStartUnix, megabytesToBytes } from '../common/conversions';

export interface SearchFields {
  query: string;
  extension: string;
  /** Megabytes, as the number fields hold them. */
  minSize: string;
  maxSize: string;
  /** Date field values, year-month-day or empty. */
  createdAfter: string;
  createdBefore: string;
}

export const EMPTY_FIELDS: SearchFields = {
  query: '',
  extension: '',
  minSize: '',
  maxSize: '',
  createdAfter: '',
  createdBefore: '',
};

export function hasSizeOrDateFilter(fields: SearchFields): boolean {
  return Boolean(
    fields.minSize.trim() || fields.maxSize.trim() || fields.createdAfter || fields.createdBefore,
  );
}

export function hasFilter(fields: SearchFields): boolean {
  return Boolean(fields.extension.trim()) || hasSizeOrDateFilter(fields);
}

/** The trimmed query or a filter is set: only then is there a search to send. */
export const hasQueryOrFilter = (fields: SearchFields): boolean =>
  Boolean(fields.query.trim()) || hasFilter(fields);

/** The filter fields with the query kept: what "Clear filters" leaves. */
export const withoutFilters = (fields: SearchFields): SearchFields => ({
  ...EMPTY_FIELDS,
  query: fields.query,
});

/** The filter bounds as numbers, for the request and for the page's re-filter. */
export function rowFilter(fields: Omit<SearchFields, 'query'>): RowFilter {
  return {
    extension: fields.extension,
    minSize: megabytesToBytes(fields.minSize),
    maxSize: megabytesToBytes(fields.maxSize),
    minCreatedUnix: localDayStartUnix(fields.createdAfter),
    maxCreatedUnix: localDayEndUnix(fields.createdBefore),
  };
}

/**
 * What a change of the search depends on: the trimmed query, the raw filter texts and the
 * limit. Two equal keys mean no new search.
 */
export function searchInputsKey(fields: SearchFields, limit: number): string {
  const { query, extension, minSize, maxSize, createdAfter, createdBefore } = fields;
  return JSON.stringify([
    query.trim(),
    extension,
    minSize,
    maxSize,
    createdAfter,
    createdBefore,
    limit,
  ]);
}

/** The arguments of `search_files`; absent bounds are left out. */
export function searchFilesArgs(fields: SearchFields, limit: number): CommandArgs<'search_files'> {
  const { minSize, maxSize, minCreatedUnix, maxCreatedUnix } = rowFilter(fields);
  const args: CommandArgs<'search_files'> = {
    query: fields.query.trim(),
    extension: fields.extension.trim(),
  };
  if (minSize !== undefined) args.minSize = minSize;
  if (maxSize !== undefined) args.maxSize = maxSize;
  if (minCreatedUnix !== undefined) args.minCreatedUnix = minCreatedUnix;
  if (maxCreatedUnix !== undefined) args.maxCreatedUnix = maxCreatedUnix;
  args.limit = limit;
  return args;
}
