import { useLayoutEffect, type RefObject } from 'react';

/**
 * Marks the element `data-cut` while what it holds reaches past its end, so that its scroll bar
 * stays in sight (previews.css); followed as it and its parts change size.
 */
export function useCutMark(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const mark = () =>
      element.toggleAttribute('data-cut', element.scrollHeight > element.clientHeight + 1);
    mark();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', mark);
      return () => window.removeEventListener('resize', mark);
    }
    const observer = new ResizeObserver(mark);
    for (const watched of [element, ...Array.from(element.children)]) observer.observe(watched);
    return () => observer.disconnect();
  });
}
