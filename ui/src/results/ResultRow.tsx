import { memo, type DragEvent, type KeyboardEvent, type MouseEvent, type ReactNode } from 'react';
import { resultExtension, resultIconKind } from '../common/extensions';
import { formatBytes, formatDate } from '../common/format';
import { Glyph } from '../common/Glyph';
import { Highlighted } from './Highlighted';
import { type ResultItem, canReveal } from '../common/types';

/**
 * What a row does with the pointer and keys; the root component supplies them.
 * - onSelect: focus or click selected the row.
 * - onOpen: double-click, Enter or "Open": open the file or folder, or launch the app.
 * - onReveal: "Folder": show the item in its folder (only offered when the row can be revealed).
 * - onQuickLook: Space on the row itself (not from a field); `element` is the row, for focus.
 * - onContextMenu: right-click with no text selected; the browser's menu is already refused.
 * - onDragStart: a drag of a plain file row; other rows cancel their drags themselves.
 * - thumbnail: what the leading square shows over the glyph (previews); null keeps the glyph.
 * Keys and clicks on the row's own buttons act on those buttons only.
 */
export interface RowHandlers {
  onSelect(key: string): void;
  onOpen(row: ResultItem): void;
  onReveal(row: ResultItem): void;
  onQuickLook?(row: ResultItem, element: HTMLElement): void;
  onContextMenu?(event: MouseEvent<HTMLElement>, row: ResultItem): void;
  onDragStart?(event: DragEvent<HTMLElement>, row: ResultItem): void;
  thumbnail?(row: ResultItem): ReactNode;
}

export const ROW_TOOLTIP = 'Click to select, press Space for Quick Look, double-click to open';

/** Text counts as selected when the window's selection, trimmed, is not empty. */
const textSelected = () => (window.getSelection()?.toString().trim() ?? '') !== '';

function chips(row: ResultItem): string[] {
  const extension = resultExtension(row);
  const first =
    row.resultKind === 'app'
      ? 'app'
      : row.isDirectory
        ? 'folder'
        : extension
          ? `.${extension}`
          : 'file';
  if (row.resultKind === 'app') return [first, row.revealPath ? 'Desktop app' : 'Installed app'];
  return [first, formatBytes(row.size), formatDate(row.createdUnix)];
}

interface ResultRowProps {
  row: ResultItem;
  rowKey: string;
  query: string;
  selected: boolean;
  /** Draw the selection (quick window, Quick Look). */
  showSelection: boolean;
  /** The app's icon when known. */
  icon: string | null;
  handlers: RowHandlers;
  /** Distance from the top of the list, in pixels. */
  offset: number;
}

export const ResultRow = memo(function ResultRow({
  row,
  rowKey,
  query,
  selected,
  showSelection,
  icon,
  handlers,
  offset,
}: ResultRowProps) {
  const kind = resultIconKind(row);
  const plainFile = row.resultKind !== 'app' && !row.isDirectory;
  const thumbnail = icon ? (
    <img className="result-app-icon" src={icon} alt="" draggable={false} />
  ) : (
    handlers.thumbnail?.(row)
  );

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // A key on one of the row's buttons belongs to that button, and none from inside a row
    // comes from a field.
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      handlers.onOpen(row);
    } else if (event.key === ' ') {
      event.preventDefault();
      handlers.onQuickLook?.(row, event.currentTarget);
    }
  };

  const stop = (event: MouseEvent) => event.stopPropagation();

  return (
    <div
      className={`result-row${selected && showSelection ? ' is-selected' : ''}`}
      style={{ transform: `translateY(${offset}px)` }}
      role="button"
      tabIndex={0}
      title={ROW_TOOLTIP}
      data-result-key={rowKey}
      draggable={plainFile}
      onFocus={(event) => {
        if (event.target === event.currentTarget) handlers.onSelect(rowKey);
      }}
      onClick={(event) => {
        if (textSelected()) return;
        event.currentTarget.focus();
        handlers.onSelect(rowKey);
      }}
      onDoubleClick={() => {
        if (!textSelected()) handlers.onOpen(row);
      }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => {
        event.preventDefault();
        if (!textSelected()) handlers.onContextMenu?.(event, row);
      }}
      onDragStart={(event) => {
        if (!plainFile) {
          event.preventDefault();
          return;
        }
        handlers.onDragStart?.(event, row);
      }}
    >
      <span className={`result-icon result-icon-${kind}`}>
        <Glyph kind={kind} className="result-glyph" />
        {thumbnail}
      </span>
      <span className="result-text">
        <span className="result-name">
          <Highlighted text={row.name} query={query} />
        </span>
        <span className="result-path">
          <Highlighted text={row.path} query={query} />
        </span>
      </span>
      <span className="result-side">
        <span className="result-chips">
          {chips(row).map((chip, index) => (
            <span key={index} className={index === 0 ? 'chip chip-kind' : 'chip'}>
              {chip}
            </span>
          ))}
        </span>
        <span className="result-buttons">
          <button
            type="button"
            className="row-button"
            title="Open"
            onClick={(event) => {
              stop(event);
              handlers.onOpen(row);
            }}
            onDoubleClick={stop}
          >
            <Glyph kind="open" className="row-button-glyph" />
            <span className="row-button-label">Open</span>
          </button>
          {canReveal(row) && (
            <button
              type="button"
              className="row-button"
              title="Folder"
              onClick={(event) => {
                stop(event);
                handlers.onReveal(row);
              }}
              onDoubleClick={stop}
            >
              <Glyph kind="folder" className="row-button-glyph" />
              <span className="row-button-label">Folder</span>
            </button>
          )}
        </span>
      </span>
    </div>
  );
});
