import { useLayoutEffect, useState, type RefObject } from 'react';

const px = (value: string) => parseFloat(value) || 0;

/**
 * The height the stage has while shown, or, while hidden (out of the flow, see previews.css), the
 * height it would get back: what its holder leaves free below its other parts, and in the quick
 * window's stacked layout also what the list column above the pane holds beyond its least
 * height, since the pane there is only as tall as what it shows.
 */
function stageRoom(stage: HTMLElement): number {
  const holder = stage.parentElement;
  if (!stage.classList.contains('cramped') || !holder) return stage.offsetHeight;
  const style = getComputedStyle(holder);
  const gap = px(style.rowGap);
  let room = holder.clientHeight - px(style.paddingTop) - px(style.paddingBottom);
  for (const child of Array.from(holder.children))
    if (child !== stage && child instanceof HTMLElement) room -= child.offsetHeight + gap;
  const stacked = holder.parentElement?.classList.contains('stacked');
  const column = stacked ? holder.parentElement?.firstElementChild : null;
  if (column instanceof HTMLElement && column !== holder)
    room += column.offsetHeight - px(getComputedStyle(column).minHeight);
  return room;
}

/**
 * Whether the stage has the room to show what it holds (`least` pixels, asked of the element,
 * whose text it may measure). A stage too short is hidden and takes no room, and shows again once
 * that room is there; followed as the stage, what stands beside it and the list change size.
 */
export function useStageShown(
  stage: RefObject<HTMLElement | null>,
  least: (stage: HTMLElement) => number,
): boolean {
  const [shown, setShown] = useState(true);
  useLayoutEffect(() => {
    const element = stage.current;
    if (!element) return;
    const holder = element.parentElement;
    const measure = () => setShown(stageRoom(element) >= least(element));
    measure();
    if (typeof ResizeObserver === 'undefined') {
      window.addEventListener('resize', measure);
      return () => window.removeEventListener('resize', measure);
    }
    const observer = new ResizeObserver(measure);
    const column = holder?.parentElement?.firstElementChild;
    for (const watched of [element, holder, column, ...Array.from(holder?.children ?? [])])
      if (watched) observer.observe(watched);
    return () => observer.disconnect();
  });
  return shown;
}
