import type { KeyboardEvent, ReactNode } from 'react';
import { readableText } from '../common/text';
import './recent.css';
import { recentEntryKey, type RecentEntry, type RecentItemEntry } from './recentActivity';

export interface RecentPanelProps {
  entries: RecentEntry[];
  onUseQuery(query: string): void;
  onOpenItem(entry: RecentItemEntry): void;
  onTogglePin(key: string): void;
  onRemove(key: string): void;
  /** The picture of an item card: its kind glyph with the app icon or a preview over it. */
  itemPicture(entry: RecentItemEntry): ReactNode;
}

function SearchGlyph() {
  return (
    <svg viewBox="0 0 16 16" width="18" height="18" aria-hidden="true" focusable="false">
      <circle cx="7" cy="7" r="4.5" fill="none" stroke="currentColor" strokeWidth="1.5" />
      <path d="M10.4 10.4 14 14" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />
    </svg>
  );
}

function PinGlyph({ pinned }: { pinned: boolean }) {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true" focusable="false">
      <path
        d="M6 2h4l-.6 4 2.6 2.5v1H4v-1L6.6 6 6 2ZM8 9.5V14"
        fill={pinned ? 'currentColor' : 'none'}
        stroke="currentColor"
        strokeWidth="1.3"
        strokeLinejoin="round"
        strokeLinecap="round"
      />
    </svg>
  );
}

function RecentCard({
  entry,
  ...props
}: { entry: RecentEntry } & Omit<RecentPanelProps, 'entries'>) {
  const key = recentEntryKey(entry);
  const isQuery = entry.kind === 'query';
  const label = isQuery ? entry.query : readableText(entry.name);
  const what = isQuery ? 'search' : 'item';
  const choose = () =>
    entry.kind === 'query' ? props.onUseQuery(entry.query) : props.onOpenItem(entry);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      choose();
    }
  };
  return (
    <div
      className={`recent-card${entry.pinned ? ' recent-card-pinned' : ''}`}
      role="button"
      tabIndex={0}
      onClick={choose}
      onKeyDown={onKeyDown}
    >
      <span className="recent-picture">{isQuery ? <SearchGlyph /> : props.itemPicture(entry)}</span>
      <span className="recent-text">
        <span className="recent-title">{label}</span>
        {entry.kind === 'item' && <span className="recent-path">{readableText(entry.path)}</span>}
      </span>
      <span className="recent-buttons">
        <button
          type="button"
          className="icon-button recent-pin"
          aria-label={`${entry.pinned ? 'Unpin' : 'Pin'} recent ${what} ${label}`}
          title={`${entry.pinned ? 'Unpin' : 'Pin'} ${what}`}
          aria-pressed={entry.pinned}
          onClick={(event) => {
            event.stopPropagation();
            props.onTogglePin(key);
          }}
          onKeyDown={(event) => event.stopPropagation()}
        >
          <PinGlyph pinned={entry.pinned} />
        </button>
        <button
          type="button"
          className="icon-button recent-remove"
          aria-label={`Remove recent ${what} ${label}`}
          onClick={(event) => {
            event.stopPropagation();
            props.onRemove(key);
          }}
          onKeyDown={(event) => event.stopPropagation()}
        >
          x
        </button>
      </span>
    </div>
  );
}

export function RecentPanel({ entries, ...props }: RecentPanelProps) {
  return (
    <section className="recent-panel" aria-label="Recent searches and files">
      <h2 className="recent-heading">Recent</h2>
      <div className="recent-list" data-scroll-panel="">
        {entries.length === 0 ? (
          <div className="recent-empty">
            <p className="recent-empty-title">No recent activity yet</p>
            <p className="recent-empty-text">
              Search something or open a result from the list, then it will show up here.
            </p>
          </div>
        ) : (
          <div className="recent-cards">
            {entries.map((entry) => (
              <RecentCard key={recentEntryKey(entry)} entry={entry} {...props} />
            ))}
          </div>
        )}
      </div>
    </section>
  );
}
