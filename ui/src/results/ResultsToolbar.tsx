import { formatCount } from '../common/format';
import { summaryText, totalSizeText, type TabCounts } from './rows';
import {
  KIND_TABS,
  SORT_CHOICES,
  type KindTab,
  type ResultItem,
  type SortChoice,
} from '../common/types';

interface ResultsToolbarProps {
  kindTab: KindTab;
  onKindTab: (tab: KindTab) => void;
  counts: TabCounts;
  shownRows: readonly ResultItem[];
  activeLimit: number;
  showPreviews: boolean;
  onShowPreviews: (on: boolean) => void;
  sort: SortChoice;
  onSort: (sort: SortChoice) => void;
  /** Present while a filter is set. */
  onClearFilters?: () => void;
}

export function ResultsToolbar(props: ResultsToolbarProps) {
  const { kindTab, counts, shownRows, activeLimit, sort } = props;
  const totalSize = totalSizeText(shownRows);
  return (
    <div className="results-toolbar">
      <div className="kind-tabs" role="group" aria-label="Result categories">
        {KIND_TABS.map((tab) => (
          <button
            key={tab.id}
            type="button"
            className={`kind-tab${tab.id === kindTab ? ' is-active' : ''}`}
            aria-pressed={tab.id === kindTab}
            onClick={() => props.onKindTab(tab.id)}
          >
            <span className="kind-tab-label">{tab.label}</span>
            <span className="kind-tab-count">{formatCount(counts[tab.id])}</span>
          </button>
        ))}
      </div>
      <div className="results-summary">
        <span aria-live="polite">{summaryText(shownRows.length, counts.all, activeLimit)}</span>
        {totalSize !== null && (
          <span className="results-total" title="Total size of the rows shown">
            {totalSize}
          </span>
        )}
      </div>
      <div className="results-controls">
        <label className="toggle">
          <input
            type="checkbox"
            checked={props.showPreviews}
            onChange={(event) => props.onShowPreviews(event.target.checked)}
          />
          <span className="label-long">Show previews</span>
          <span className="label-short" aria-hidden="true">
            Previews
          </span>
        </label>
        <label className="sort-choice">
          <span className="sort-label">Sort</span>
          <select value={sort} onChange={(event) => props.onSort(event.target.value as SortChoice)}>
            {SORT_CHOICES.map((choice) => (
              <option key={choice.id} value={choice.id}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        {props.onClearFilters && (
          <button type="button" className="ghost-button" onClick={props.onClearFilters}>
            Clear filters
          </button>
        )}
      </div>
    </div>
  );
}
