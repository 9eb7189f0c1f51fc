import { useLayoutEffect, useRef, type RefObject } from 'react';

/**
 * Calls `measure` with the element before the first paint and again whenever its box changes
 * size; window resizes stand in where size observation is unavailable. The watch moves to a new
 * element when `renewOn` changes (a branch that renders another element into the ref).
 */
export function useElementSize<T extends HTMLElement>(
  ref: RefObject<T | null>,
  measure: (element: T) => void,
  renewOn?: unknown,
): void {
  const latest = useRef(measure);
  useLayoutEffect(() => {
    latest.current = measure;
  });
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const run = () => latest.current(element);
    run();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', run);
      return () => window.removeEventListener('resize', run);
    }
    const observer = new ResizeObserver(run);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, renewOn]);
}
