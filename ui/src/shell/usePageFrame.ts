// Effects of the page frame that touch the document or the window rather than page state.
import { useEffect } from 'react';

export const SCROLL_IDLE_MS = 720;

/** Fades the root in on the first animation frame after mount. */
export function useBootReady(): void {
  useEffect(() => {
    const frame = requestAnimationFrame(() => document.body.classList.add('app-boot-ready'));
    return () => {
      cancelAnimationFrame(frame);
      document.body.classList.remove('app-boot-ready');
    };
  }, []);
}

/** No browser context menu anywhere on the page. */
export function useNoContextMenu(): void {
  useEffect(() => {
    const prevent = (event: Event) => event.preventDefault();
    document.addEventListener('contextmenu', prevent);
    return () => document.removeEventListener('contextmenu', prevent);
  }, []);
}

/**
 * Marks every element with `data-scroll-panel` inside the page with `data-scroll-state`:
 * "active" while it scrolls, "idle" 720 ms after its last scroll event. The wiring is renewed
 * whenever one of `renewOn` changes (the view, the number of rows in the scrolling lists),
 * dropping every timer.
 */
export function useScrollState(
  root: { current: HTMLElement | null },
  renewOn: readonly (string | number)[],
): void {
  const renewal = renewOn.join('\n');
  useEffect(() => {
    const panels = [...(root.current?.querySelectorAll<HTMLElement>('[data-scroll-panel]') ?? [])];
    const timers = new Map<HTMLElement, number>();
    const onScroll = (event: Event) => {
      const panel = event.currentTarget as HTMLElement;
      panel.setAttribute('data-scroll-state', 'active');
      clearTimeout(timers.get(panel));
      timers.set(
        panel,
        window.setTimeout(() => panel.setAttribute('data-scroll-state', 'idle'), SCROLL_IDLE_MS),
      );
    };
    for (const panel of panels) {
      panel.setAttribute('data-scroll-state', 'idle');
      panel.addEventListener('scroll', onScroll, { passive: true });
    }
    return () => {
      for (const panel of panels) panel.removeEventListener('scroll', onScroll);
      for (const timer of timers.values()) clearTimeout(timer);
    };
  }, [root, renewal]);
}
