import { useState, type RefObject } from 'react';
import { useElementSize } from '../common/useElementSize';

/**
 * Whether the element is at least `least` CSS pixels tall, followed as its box changes size and
 * as `least` changes.
 */
export function useTallEnough(ref: RefObject<HTMLElement | null>, least: number): boolean {
  const [tall, setTall] = useState(true);
  useElementSize(ref, (element) => setTall(element.offsetHeight >= least), least);
  return tall;
}
