import { useCallback, useMemo, useRef, useState } from 'react';
import { installedAppHits } from '../results/apps';
import { relevanceQuery, sortRows } from '../results/order';
import {
  followSelection,
  joinRowTables,
  refilterRows,
  rowsOfTab,
  rowTable,
  tabCounts,
  type TabCounts,
} from '../results/rows';
import type { InstalledApp, KindTab, ResultItem, SortChoice } from '../common/types';
import { iconCandidates, ICON_ROWS, useAppIcons, useIconCache } from '../results/useAppIcons';
import {
  EMPTY_FIELDS,
  hasFilter,
  hasQueryOrFilter,
  rowFilter,
  withoutFilters,
  type SearchFields,
} from './fields';
import {
  activeLimitFor,
  limitScopeKey,
  loadMoreLimit,
  showsLoadMore,
  type ActiveLimit,
} from './activeLimit';
import { stripQueryOperators } from './query';
import { cancelSearch, useFileSearch } from './useFileSearch';

export interface SearchStateOptions {
  /** The results-per-search preference, 200 to 5000. */
  defaultLimit: number;
  /** Installed applications to merge, or none while app search is off. */
  installedApps: readonly InstalledApp[] | null;
  /** Item entries of recent activity: their application icons are loaded too. */
  recentItems?: readonly ResultItem[];
  /** Hears of each application icon that arrives. */
  onAppIcon?: (appId: string, dataUrl: string) => void;
  /** The query and filters were emptied: the action error goes. */
  onCleared?: () => void;
}

const noRecentItems: readonly ResultItem[] = [];
const noRows: ResultItem[] = [];
const nothing = () => {};

/**
 * The Search view's page state and what follows from it: fields, limit, file results, the
 * merged, re-filtered, tabbed and sorted rows, the selection and the application icons. Held by
 * the root component for the page's life.
 */
export function useSearchState(options: SearchStateOptions) {
  const {
    defaultLimit,
    installedApps,
    recentItems = noRecentItems,
    onAppIcon = nothing,
    onCleared = nothing,
  } = options;
  const [fields, setFields] = useState<SearchFields>(EMPTY_FIELDS);
  const [kindTab, setKindTab] = useState<KindTab>('all');
  const [sort, setSort] = useState<SortChoice>('relevance');
  const [selectedKey, setSelectedKey] = useState<string | null>(null);

  // "Load more" raises the limit for the query and filters it was pressed at; any change of
  // those, or of the default, brings the default back for good.
  const scope = limitScopeKey(fields, defaultLimit);
  const [limitState, setLimitState] = useState<ActiveLimit>({ scope, limit: defaultLimit });
  const active = activeLimitFor(limitState, scope, defaultLimit);
  if (active !== limitState) setLimitState(active);
  const activeLimit = active.limit;

  const onClearedRef = useRef(onCleared);
  onClearedRef.current = onCleared;
  const search = useFileSearch(fields, activeLimit, () => onClearedRef.current());
  const { fileResults, searching, searchError } = search;
  const filterSet = hasFilter(fields);
  const typed = hasQueryOrFilter(fields);
  // A set query or filter whose search has not answered yet, pause included: the empty states
  // wait for it rather than claim that nothing matches.
  const awaitingAnswer = !search.answered && typed;

  const stripped = useMemo(() => stripQueryOperators(fields.query), [fields.query]);
  // A keystroke in the query box changes none of the filter fields: the rows are not filtered
  // again for it.
  const { extension, minSize, maxSize, createdAfter, createdBefore } = fields;
  const filter = useMemo(
    () => rowFilter({ extension, minSize, maxSize, createdAfter, createdBefore }),
    [extension, minSize, maxSize, createdAfter, createdBefore],
  );

  const [iconCache, storeIcon] = useIconCache();
  const appRows = useMemo(
    () =>
      installedApps
        ? installedAppHits(
            installedApps,
            fields.query,
            stripped.hasContentOperator,
            activeLimit,
            iconCache,
          )
        : noRows,
    [installedApps, fields.query, stripped.hasContentOperator, activeLimit, iconCache],
  );
  // The file rows' table is made once a reply; the few application rows join it as they change.
  const fileTable = useMemo(() => rowTable(fileResults), [fileResults]);
  const appTable = useMemo(() => rowTable(appRows), [appRows]);
  const table = useMemo(() => joinRowTables(appTable, fileTable), [appTable, fileTable]);
  const filtered = useMemo(() => refilterRows(table, filter), [table, filter]);
  const counts: TabCounts = useMemo(() => tabCounts(table, filtered), [table, filtered]);
  const ofTab = useMemo(() => rowsOfTab(table, filtered, kindTab), [table, filtered, kindTab]);
  // Only "Best match" orders by the query.
  const orderQuery = sort === 'relevance' ? relevanceQuery(stripped.text) : '';
  const order = useMemo(
    () => sortRows(table, ofTab, sort, orderQuery),
    [table, ofTab, sort, orderQuery],
  );
  const shown = useMemo(() => order.map((index) => table.rows[index]), [table, order]);
  const shownKeys = useMemo(() => order.map((index) => table.keys[index]), [table, order]);

  const selected = followSelection(shownKeys, selectedKey);
  if (selected !== selectedKey) setSelectedKey(selected);
  const selectedRow = selected === null ? null : shown[shownKeys.indexOf(selected)];

  const candidates = useMemo(
    () => iconCandidates([...shown.slice(0, ICON_ROWS), selectedRow, ...recentItems]),
    [shown, selectedRow, recentItems],
  );
  const onIconRef = useRef(onAppIcon);
  onIconRef.current = onAppIcon;
  const store = useCallback(
    (appId: string, url: string) => {
      storeIcon(appId, url);
      onIconRef.current(appId, url);
    },
    [storeIcon],
  );
  const forgetIconFailures = useAppIcons(candidates, iconCache, store);

  const setField = useCallback(<K extends keyof SearchFields>(name: K, value: SearchFields[K]) => {
    setFields((previous) => (previous[name] === value ? previous : { ...previous, [name]: value }));
  }, []);
  const clearFilters = useCallback(() => setFields(withoutFilters), []);
  const loadMore = useCallback(
    () => setLimitState({ scope, limit: loadMoreLimit(activeLimit, defaultLimit) }),
    [scope, activeLimit, defaultLimit],
  );

  return {
    fields,
    /** A filter field is set. */
    hasFilter: filterSet,
    /** The trimmed query or a filter is set. */
    hasQueryOrFilter: typed,
    setField,
    clearFilters,
    operatorFreeQuery: stripped.text,
    hasContentOperator: stripped.hasContentOperator,
    activeLimit,
    defaultLimit,
    loadMore,
    showsLoadMore: showsLoadMore({
      hasQueryOrFilter: typed,
      searching,
      searchError,
      fileResultCount: fileResults.length,
      activeLimit,
    }),
    ...search,
    awaitingAnswer,
    cancelSearch,
    kindTab,
    setKindTab,
    sort,
    setSort,
    counts,
    shownRows: shown,
    shownKeys,
    selectedKey: selected,
    selectedRow,
    setSelectedKey,
    appIcons: iconCache,
    forgetIconFailures,
  };
}

export type SearchState = ReturnType<typeof useSearchState>;
