// Which rows of a long list are mounted: those in view, a margin around them, and the focused one.

export interface RowWindow {
  first: number;
  /** One past the last. */
  end: number;
}

export const OVERSCAN_ROWS = 6;

export function visibleWindow(
  count: number,
  pitch: number,
  scrollTop: number,
  viewHeight: number,
): RowWindow {
  if (count === 0 || pitch <= 0) return { first: 0, end: 0 };
  const first = Math.max(0, Math.floor(scrollTop / pitch) - OVERSCAN_ROWS);
  const end = Math.min(
    count,
    Math.ceil((scrollTop + Math.max(viewHeight, pitch)) / pitch) + OVERSCAN_ROWS,
  );
  return { first: Math.min(first, end), end };
}

/** The mounted row indexes, in order: the window, plus the focused row when it lies outside. */
export function mountedIndexes(window: RowWindow, focused: number): number[] {
  const indexes: number[] = [];
  if (focused >= 0 && focused < window.first) indexes.push(focused);
  for (let index = window.first; index < window.end; index += 1) indexes.push(index);
  if (focused >= window.end) indexes.push(focused);
  return indexes;
}

/** The scroll position that brings a row into view with the least movement. */
export function scrollTopToReveal(
  index: number,
  pitch: number,
  rowHeight: number,
  scrollTop: number,
  viewHeight: number,
): number {
  const top = index * pitch;
  const bottom = top + rowHeight;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewHeight) return Math.max(0, bottom - viewHeight);
  return scrollTop;
}
