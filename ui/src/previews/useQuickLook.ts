import { useCallback, useEffect, useRef, useState } from 'react';

interface Options {
  /** The Search view shows, with a selected row. */
  available: boolean;
  /** Where focus goes on closing when no element was remembered. */
  queryBox(): HTMLElement | null;
  /** Scrolls the list row of a key into view, mounting it; answers its element. */
  revealRow(key: string): HTMLElement | null | undefined;
}

/**
 * The element to give focus back to. A long list mounts only the rows in view, so a remembered
 * row that scrolled away while Quick Look moved is brought back by its key.
 */
function focusTarget(
  target: HTMLElement | null,
  revealRow: Options['revealRow'],
  queryBox: Options['queryBox'],
): HTMLElement | null {
  if (target?.isConnected) return target;
  const key = target?.dataset.resultKey;
  return (key === undefined ? null : revealRow(key)) ?? queryBox();
}

/** Quick Look's open flag and the element that gets focus back when it closes. */
export function useQuickLook({ available, queryBox, revealRow }: Options) {
  const [open, setOpen] = useState(false);
  const returnTo = useRef<HTMLElement | null>(null);

  const show = useCallback((from: HTMLElement | null) => {
    returnTo.current = from;
    setOpen(true);
  }, []);

  const close = useCallback(
    (giveFocusBack: boolean) => {
      const target = returnTo.current;
      returnTo.current = null;
      setOpen(false);
      if (!giveFocusBack) return;
      requestAnimationFrame(() => focusTarget(target, revealRow, queryBox)?.focus());
    },
    [queryBox, revealRow],
  );

  useEffect(() => {
    if (available) return;
    returnTo.current = null;
    setOpen(false);
  }, [available]);

  return { open: open && available, show, close };
}
