import { useEffect, useRef } from 'react';

/**
 * A ref for a message line that scrolls it into view, by the least its panel needs, each time
 * its text changes after it first showed: the outcome of a click is read where the user is.
 */
export function useKeptInView<T extends HTMLElement>(text: string | null) {
  const ref = useRef<T>(null);
  const first = useRef(true);
  useEffect(() => {
    if (first.current) first.current = false;
    else if (text) ref.current?.scrollIntoView({ block: 'nearest' });
  }, [text]);
  return ref;
}
