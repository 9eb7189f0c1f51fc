import {
  forwardRef,
  useImperativeHandle,
  useRef,
  type CSSProperties,
  type ReactNode,
  type Ref,
  type RefObject,
} from 'react';
import type { IndexStatus } from '../api';
import { ResultList, type ResultListHandle } from '../results/ResultList';
import type { RowHandlers } from '../results/ResultRow';
import { ResultsToolbar } from '../results/ResultsToolbar';
import { formatCount } from '../common/format';
import { Glyph } from '../common/Glyph';
import { IndexStatusView } from '../common/IndexStatusView';
import { FilterGrid, TEXT_FIELD } from './FilterGrid';
import type { SearchState } from './useSearchState';
import { useSyncing } from './useSyncing';
import './search.css';

export const CONTENT_WARNING =
  'Content search reads matching files from disk. Pair it with ext:txt or other filters for the best speed.';

const searchingText = (hasContentOperator: boolean) =>
  hasContentOperator
    ? 'Searching file contents... hold on tight, this can take a few seconds.'
    : 'Searching...';

export interface SearchViewHandle {
  /** Scrolls a row into view by its key with the least movement, mounting it; answers its element. */
  revealRow(key: string): HTMLElement | null;
}

interface SearchViewProps {
  search: SearchState;
  /** The index status and the drive error, shown above the query box. */
  index: { status: IndexStatus; driveError: string | null };
  /** What the row actions left: an error and an info line. */
  messages: { actionError: string | null; info: string | null };
  /** What rows do; while Quick Look is open the selection shows in full mode too. */
  rows: { handlers: RowHandlers; quickLookOpen: boolean };
  quick: boolean;
  compact: boolean;
  /** The query box; the root focuses it as the view shows. */
  queryInputRef: RefObject<HTMLInputElement>;
  showPreviews: boolean;
  onShowPreviews: (on: boolean) => void;
  /** Recent activity, given while it is on: shown in place of the results with nothing typed. */
  recentPanel?: ReactNode;
  /** In the quick window, the results stage around the list column: splitter and preview pane. */
  quickStage?: (column: ReactNode) => ReactNode;
}

export const SearchView = forwardRef(function SearchView(
  props: SearchViewProps,
  ref: Ref<SearchViewHandle>,
) {
  const { search, quick, compact } = props;
  const { fields, hasQueryOrFilter: typed } = search;
  const { status, driveError } = props.index;
  const { actionError, info } = props.messages;
  const query = props.queryInputRef;
  const list = useRef<ResultListHandle>(null);
  const syncing = useSyncing(status);

  useImperativeHandle(ref, () => ({ revealRow: (key) => list.current?.revealKey(key) ?? null }));

  const showRecent = !quick && !typed && props.recentPanel !== undefined;
  const noMatches =
    !quick &&
    !search.awaitingAnswer &&
    !search.searchError &&
    search.shownRows.length === 0 &&
    typed;

  // The searching line comes and goes with every search, so it takes no room of its own: it sits
  // at the right end of the index status line, which is always there and taller than it.
  const searchingLine = searchingText(search.hasContentOperator);
  const pending = search.searching && (
    <span className="search-pending" title={searchingLine}>
      {searchingLine}
    </span>
  );
  const lines = Boolean(search.searchError || actionError || info || noMatches);

  const column = (
    // The quick window's stacked layout keeps room for up to five rows by this count.
    <div
      className="results-column"
      style={{ '--shown-rows': search.shownRows.length } as CSSProperties}
    >
      <ResultList
        ref={list}
        rows={search.shownRows}
        rowKeys={search.shownKeys}
        query={search.operatorFreeQuery}
        selectedKey={search.selectedKey}
        showSelection={quick || props.rows.quickLookOpen}
        appIcons={search.appIcons}
        handlers={props.rows.handlers}
      />
      {search.showsLoadMore && (
        <button type="button" className="load-more" onClick={search.loadMore}>
          Load more (+{formatCount(search.defaultLimit)})
        </button>
      )}
    </div>
  );

  return (
    <div className={`search-view${quick ? ' is-quick' : ''}`}>
      <div className="search-head">
        <IndexStatusView
          status={status}
          driveError={driveError}
          syncing={syncing}
          aside={pending}
        />
        {search.hasContentOperator && <p className="message message-warning">{CONTENT_WARNING}</p>}

        <div className="query-box">
          <input
            ref={query}
            className="query-input"
            type="text"
            {...TEXT_FIELD}
            placeholder="Type to search across indexed items..."
            aria-label="Search"
            value={fields.query}
            onChange={(event) => search.setField('query', event.target.value)}
          />
          {fields.query !== '' && (
            <button
              type="button"
              className="field-clear query-clear"
              aria-label="Clear search"
              title="Clear search"
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => {
                search.cancelSearch();
                search.setField('query', '');
                query.current?.focus();
              }}
            >
              <Glyph kind="close" />
            </button>
          )}
        </div>

        {!compact && <FilterGrid fields={fields} onField={search.setField} />}
        {!compact && (
          <ResultsToolbar
            kindTab={search.kindTab}
            onKindTab={search.setKindTab}
            counts={search.counts}
            shownRows={search.shownRows}
            activeLimit={search.activeLimit}
            showPreviews={props.showPreviews}
            onShowPreviews={props.onShowPreviews}
            sort={search.sort}
            onSort={search.setSort}
            onClearFilters={search.hasFilter ? search.clearFilters : undefined}
          />
        )}

        {lines && (
          <div className="search-messages">
            {search.searchError && <p className="message message-error">{search.searchError}</p>}
            {actionError && <p className="message message-error">{actionError}</p>}
            {info && <p className="message message-info">{info}</p>}
            {noMatches && (
              <p className="message message-muted">No items match the current filters.</p>
            )}
          </div>
        )}
      </div>

      {showRecent ? (
        props.recentPanel
      ) : quick && props.quickStage ? (
        props.quickStage(column)
      ) : (
        <div className="results-stage">{column}</div>
      )}
    </div>
  );
});
