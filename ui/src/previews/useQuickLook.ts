import { useCallback, useEffect, useRef, useState } from 'react';

interface Options {
  /** The Search view shows, with a selected row. */
  available: boolean;
  /** Where focus goes on closing when no element was remembered. */
  queryBox(): HTMLElement | null;
}

/** Quick Look's open flag and the element that gets focus back when it closes. */
export function useQuickLook({ available, queryBox }: Options) {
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
      requestAnimationFrame(() => (target && target.isConnected ? target : queryBox())?.focus());
    },
    [queryBox],
  );

  useEffect(() => {
    if (available) return;
    returnTo.current = null;
    setOpen(false);
  }, [available]);

  return { open: open && available, show, close };
}
