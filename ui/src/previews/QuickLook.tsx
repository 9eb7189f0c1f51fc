import { useEffect, useId, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { copyToClipboard } from '../common/clipboard';
import { CheckIcon, CopyIcon } from '../common/icons';
import { readableText } from '../common/text';
import { type ResultItem, canReveal, isAppRow } from '../common/types';
import { detailCards, locationCard, positionOf, positionText, quickLookTarget } from './details';
import { DetailCards } from './DetailCards';
import { PreviewStage } from './PreviewStage';
import type { SelectedPreview } from './useSelectedPreview';

export const COPY_FEEDBACK_MS = 1400;

interface Props {
  row: ResultItem;
  rowKey: string;
  /** The keys of the shown rows, in order. */
  keys: readonly string[];
  preview: SelectedPreview;
  icon: string | null | undefined;
  glyph: ReactNode;
  /** The Search view's action error, which Quick Look's backdrop covers. */
  actionError: string | null;
  onSelect(key: string): void;
  /** Brings the list row of a key into view with the least movement. */
  scrollToRow(key: string): void;
  onClose(giveFocusBack: boolean): void;
  onOpen(row: ResultItem): void;
  onReveal(row: ResultItem): void;
}

const INTERACTIVE =
  'input, textarea, select, button, a[href], iframe, video, audio, summary, [contenteditable=""], [contenteditable="true"], [role="button"], [role="link"], [role="textbox"], [role="listbox"]';

const fromInteractive = (target: EventTarget | null) =>
  target instanceof Element && target.closest(INTERACTIVE) !== null;

type CopyState = 'idle' | 'copied' | 'error';

function CopyButton({ text, resetOn }: { text: string; resetOn: unknown }) {
  const [state, setState] = useState<CopyState>('idle');
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => {
    clearTimeout(timer.current);
    setState('idle');
  }, [resetOn]);
  useEffect(() => () => clearTimeout(timer.current), []);
  const label =
    state === 'copied' ? 'Path copied' : state === 'error' ? 'Copy failed' : 'Copy path';
  return (
    <button
      type="button"
      className={`icon-button copy-${state}`}
      aria-label={label}
      title={label}
      onClick={() => {
        void copyToClipboard(text)
          .then(
            () => 'copied' as const,
            () => 'error' as const,
          )
          .then((next) => {
            clearTimeout(timer.current);
            setState(next);
            timer.current = setTimeout(() => setState('idle'), COPY_FEEDBACK_MS);
          });
      }}
    >
      {state === 'copied' ? <CheckIcon /> : <CopyIcon />}
    </button>
  );
}

/** The large modal preview of the selected row. */
export function QuickLook({
  row,
  rowKey,
  keys,
  preview,
  icon,
  glyph,
  actionError,
  onSelect,
  scrollToRow,
  onClose,
  onOpen,
  onReveal,
}: Props) {
  const dialog = useRef<HTMLElement>(null);
  const titleId = useId();

  // Before the next frame: a key pressed right after the one that opened it must reach it, not
  // the row, whose keys it leaves alone.
  useLayoutEffect(() => {
    dialog.current?.focus({ preventScroll: true });
  }, [rowKey]);

  // Read from the whole window while open; the callbacks are the latest render's.
  const latest = useRef({ row, rowKey, keys, onSelect, scrollToRow, onClose, onOpen });
  latest.current = { row, rowKey, keys, onSelect, scrollToRow, onClose, onOpen };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { row, rowKey, keys, onSelect, scrollToRow, onClose, onOpen } = latest.current;
      if (event.key === 'Escape') {
        event.preventDefault();
        onClose(true);
        return;
      }
      if (fromInteractive(event.target)) return;
      if (event.key === 'Enter') {
        event.preventDefault();
        onClose(false);
        onOpen(row);
        return;
      }
      const target = quickLookTarget(event.key, keys, rowKey);
      if (target === null) return;
      event.preventDefault();
      const key = keys[target];
      onSelect(key);
      requestAnimationFrame(() => scrollToRow(key));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const app = isAppRow(row);
  const location = locationCard(row);
  const cards = detailCards(row);
  const act = (action: (row: ResultItem) => void) => () => {
    onClose(false);
    action(row);
  };

  return (
    <div
      className="dialog-backdrop quick-look-backdrop"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose(true);
      }}
    >
      <section
        ref={dialog}
        className="quick-look"
        role="dialog"
        aria-modal="true"
        aria-label={`Quick Look: ${readableText(row.name)}`}
        aria-describedby={titleId}
        tabIndex={-1}
        // A click on a video's controls focuses them, and keys pressed there never reach the
        // page: the dialog takes the focus back, which leaves the click and a drag to them.
        onFocus={(event) => {
          if (event.target instanceof HTMLMediaElement)
            dialog.current?.focus({ preventScroll: true });
        }}
      >
        {actionError && (
          <p className="quick-look-error" role="alert">
            {actionError}
          </p>
        )}
        <header className="quick-look-header">
          <div className="quick-look-heading">
            <div className="quick-look-title-row">
              <h2 className="quick-look-title" title={readableText(row.name)}>
                {readableText(row.name)}
              </h2>
              <span className="pill">{positionText(positionOf(keys, rowKey), keys.length)}</span>
            </div>
            <p id={titleId} className="quick-look-hint">
              Esc to close, Arrow keys to switch results, Enter to open.
            </p>
          </div>
          <div className="quick-look-buttons">
            <button type="button" className="button button-accent" onClick={act(onOpen)}>
              {app ? 'Open app' : row.isDirectory ? 'Open folder' : 'Open file'}
            </button>
            {canReveal(row) && (
              <button type="button" className="button" onClick={act(onReveal)}>
                Reveal folder
              </button>
            )}
            <button type="button" className="button" onClick={() => onClose(true)}>
              Close
            </button>
          </div>
        </header>
        <div className="quick-look-body">
          <PreviewStage
            place="quick-look"
            preview={preview}
            showMedia
            icon={icon}
            glyph={glyph}
            placeholder={
              preview.kind === 'none'
                ? {
                    title: "Large preview isn't available for this result yet",
                    line: 'Quick Look still gives you a bigger read on the file details so you can decide whether to open it.',
                  }
                : {
                    title: "Preview couldn't be loaded",
                    line: 'Try opening the file directly, or move through the results with the Arrow keys to inspect another match.',
                  }
            }
          />
          <DetailCards cards={cards}>
            <div className="detail-card wide">
              <dt>{location.title}</dt>
              <dd className="detail-with-button">
                <span title={readableText(location.value)}>{readableText(location.value)}</span>
                {/* The raw path: what reaches the file again, where the drawn one may not. */}
                <CopyButton text={location.value} resetOn={rowKey} />
              </dd>
            </div>
          </DetailCards>
        </div>
      </section>
    </div>
  );
}
