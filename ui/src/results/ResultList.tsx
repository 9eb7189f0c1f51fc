import {
  forwardRef,
  useCallback,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
} from 'react';
import { flushSync } from 'react-dom';
import { ResultRow, type RowHandlers } from './ResultRow';
import type { ResultItem } from '../common/types';
import { mountedIndexes, scrollTopToReveal, visibleWindow } from './windowing';
import { useElementSize } from '../common/useElementSize';

/** Space between rows, in pixels. */
const ROW_GAP = 4;
/** Row height until the first row is measured. */
const FIRST_GUESS_HEIGHT = 58;
/**
 * Free room after the last row, where "Load more" floats over the list: scrolled to the end, no
 * row lies under it. Kept whether or not the button shows, so the scroll height never jumps.
 */
const END_ROOM = 80;

/**
 * What a row shows beside its name, by the list's width: everything on one line when wide;
 * narrower, the size and date stack and the buttons shrink to icons, then go (the quick
 * window's pane has them), then the kind chip goes, so that the name keeps its room.
 */
type RowLayout = 'wide' | 'medium' | 'narrow' | 'tiny';
const rowLayoutFor = (width: number): RowLayout =>
  width >= 680 ? 'wide' : width >= 520 ? 'medium' : width >= 400 ? 'narrow' : 'tiny';

export interface ResultListHandle {
  /** Scrolls the row of `key` into view with the least movement; it is mounted on return. */
  revealKey(key: string): HTMLElement | null;
}

interface ResultListProps {
  rows: readonly ResultItem[];
  rowKeys: readonly string[];
  query: string;
  selectedKey: string | null;
  showSelection: boolean;
  appIcons: ReadonlyMap<string, string>;
  handlers: RowHandlers;
}

/**
 * The rows, of which only those in view (and a margin) are in the document, so that thousands
 * of results stay cheap. A row that holds the focus stays mounted wherever it scrolls.
 */
export const ResultList = forwardRef<ResultListHandle, ResultListProps>(function ResultList(
  { rows, rowKeys, query, selectedKey, showSelection, appIcons, handlers },
  ref,
) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(0);
  const [rowHeight, setRowHeight] = useState(FIRST_GUESS_HEIGHT);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const [layout, setLayout] = useState<RowLayout>('wide');
  const pitch = rowHeight + ROW_GAP;

  useElementSize(scroller, (element) => {
    setViewHeight(element.clientHeight);
    setLayout(rowLayoutFor(element.clientWidth));
    const row = element.querySelector<HTMLElement>('.result-row');
    if (row && row.offsetHeight > 0) setRowHeight(row.offsetHeight);
  });

  const span = visibleWindow(rows.length, pitch, scrollTop, viewHeight);
  const focusedIndex = focusedKey === null ? -1 : rowKeys.indexOf(focusedKey);
  const indexes = mountedIndexes(span, focusedIndex);

  // Rows change height with the layout (their chips wrap in narrow windows), with what they
  // show (thumbnails) and from row to row: the first mounted one is measured again.
  const firstMounted = indexes[0];
  useLayoutEffect(() => {
    const row = scroller.current?.querySelector<HTMLElement>('.result-row');
    if (row && row.offsetHeight > 0 && row.offsetHeight !== rowHeight)
      setRowHeight(row.offsetHeight);
  }, [rows, layout, handlers, firstMounted, rowHeight]);

  const revealKey = useCallback(
    (key: string) => {
      const element = scroller.current;
      const index = rowKeys.indexOf(key);
      if (!element || index < 0) return null;
      const top = scrollTopToReveal(
        index,
        pitch,
        rowHeight,
        element.scrollTop,
        element.clientHeight,
      );
      element.scrollTop = top;
      flushSync(() => setScrollTop(top));
      return element.querySelector<HTMLElement>(`[data-result-key="${CSS.escape(key)}"]`);
    },
    [rowKeys, pitch, rowHeight],
  );
  useImperativeHandle(ref, () => ({ revealKey }), [revealKey]);

  return (
    <div
      ref={scroller}
      className="results-list"
      data-scroll-panel=""
      data-row-layout={layout}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      onFocus={(event) => {
        const row = (event.target as HTMLElement).closest<HTMLElement>('[data-result-key]');
        setFocusedKey(row?.dataset.resultKey ?? null);
      }}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedKey(null);
      }}
    >
      <div
        className="results-spacer"
        style={{ height: rows.length > 0 ? rows.length * pitch + END_ROOM : 0 }}
      >
        {indexes.map((index) => {
          const row = rows[index];
          const key = rowKeys[index];
          const icon =
            row.resultKind === 'app'
              ? row.iconDataUrl || appIcons.get(row.appId ?? '') || null
              : null;
          return (
            <ResultRow
              key={key}
              row={row}
              rowKey={key}
              query={query}
              selected={key === selectedKey}
              showSelection={showSelection}
              icon={icon}
              handlers={handlers}
              offset={index * pitch}
            />
          );
        })}
      </div>
    </div>
  );
});
