import {
  forwardRef,
  useImperativeHandle,
  useRef,
  type ReactNode,
  type Ref,
  type RefObject,
} from 'react';
import type { IndexStatus } from '../api';
import { ResultList, type ResultListHandle } from '../results/ResultList';
import type { RowHandlers } from '../results/ResultRow';
import { ResultsToolbar } from '../results/ResultsToolbar';
import { formatCount } from '../results/format';
import { Glyph } from '../results/Glyph';
import { IndexStatusView } from '../shell/IndexStatusView';
import { hasFilter } from './fields';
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
  status: IndexStatus;
  driveError: string | null;
  /** Written by the row actions. */
  actionError: string | null;
  infoLine: string | null;
  windowMode: 'full' | 'quick';
  /** The query box; the root focuses it as the view shows. */
  queryInputRef: RefObject<HTMLInputElement>;
  compact: boolean;
  historyOn: boolean;
  showPreviews: boolean;
  onShowPreviews: (on: boolean) => void;
  /** Draw the selection in full mode too (Quick Look). */
  quickLookOpen?: boolean;
  handlers: RowHandlers;
  /** Recent activity, shown in place of the results in the full workspace with nothing typed. */
  recentPanel?: ReactNode;
  /** In the quick window, the results stage around the list column: splitter and preview pane. */
  quickStage?: (column: ReactNode) => ReactNode;
}

export const SearchView = forwardRef(function SearchView(
  props: SearchViewProps,
  ref: Ref<SearchViewHandle>,
) {
  const { search, status, windowMode, compact } = props;
  const { fields } = search;
  const query = props.queryInputRef;
  const list = useRef<ResultListHandle>(null);
  const syncing = useSyncing(status);
  const quick = windowMode === 'quick';
  const typed = Boolean(fields.query.trim()) || hasFilter(fields);

  useImperativeHandle(ref, () => ({ revealRow: (key) => list.current?.revealKey(key) ?? null }));

  const showRecent = !quick && props.historyOn && !typed && props.recentPanel !== undefined;
  const noMatches =
    !quick &&
    !search.awaitingAnswer &&
    !search.searchError &&
    search.shownRows.length === 0 &&
    typed;

  const column = (
    <div className="results-column">
      <ResultList
        ref={list}
        rows={search.shownRows}
        rowKeys={search.shownKeys}
        query={search.operatorFreeQuery}
        selectedKey={search.selectedKey}
        showSelection={quick || Boolean(props.quickLookOpen)}
        appIcons={search.appIcons}
        handlers={props.handlers}
        endRoom={quick ? 80 : 0}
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
          driveError={props.driveError}
          syncing={syncing}
          notice={
            search.hasContentOperator && (
              <span className="message-warning status-warning" title={CONTENT_WARNING}>
                {CONTENT_WARNING}
              </span>
            )
          }
        />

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
            onClearFilters={hasFilter(fields) ? search.clearFilters : undefined}
          />
        )}

        {search.searching && (
          <p className="message message-muted">{searchingText(search.hasContentOperator)}</p>
        )}
        {search.searchError && <p className="message message-error">{search.searchError}</p>}
        {props.actionError && <p className="message message-error">{props.actionError}</p>}
        {props.infoLine && <p className="message message-info">{props.infoLine}</p>}
        {noMatches && <p className="message message-muted">No items match the current filters.</p>}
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
