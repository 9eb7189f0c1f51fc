import { describe, expect, it } from 'vitest';
import { mountedIndexes, OVERSCAN_ROWS, scrollTopToReveal, visibleWindow } from './windowing';

describe('visibleWindow', () => {
  it.each([
    ['no rows', 0, 0, 600, { first: 0, end: 0 }],
    ['the top of a long list', 5000, 0, 600, { first: 0, end: 10 + OVERSCAN_ROWS }],
    ['the middle', 5000, 6000, 600, { first: 100 - OVERSCAN_ROWS, end: 110 + OVERSCAN_ROWS }],
    ['the end', 5000, 299_400, 600, { first: 4990 - OVERSCAN_ROWS, end: 5000 }],
    ['a list shorter than the view', 3, 0, 600, { first: 0, end: 3 }],
    ['a view not measured yet: at least one row', 5000, 0, 0, { first: 0, end: 1 + OVERSCAN_ROWS }],
  ])('%s', (_name, count, scrollTop, viewHeight, window) => {
    expect(visibleWindow(count, 60, scrollTop, viewHeight)).toEqual(window);
  });
});

describe('mountedIndexes', () => {
  it.each([
    ['no focus', -1, [10, 11, 12]],
    ['focus inside', 11, [10, 11, 12]],
    ['focus above the window stays mounted', 2, [2, 10, 11, 12]],
    ['focus below the window stays mounted', 400, [10, 11, 12, 400]],
  ])('%s', (_name, focused, indexes) => {
    expect(mountedIndexes({ first: 10, end: 13 }, focused)).toEqual(indexes);
  });
});

describe('scrollTopToReveal', () => {
  it.each([
    ['a row in view stays put', 12, 600, 600],
    ['a row above comes to the top', 3, 600, 180],
    ['a row below comes to the bottom', 30, 600, 30 * 60 + 56 - 600],
  ])('%s', (_name, index, scrollTop, next) => {
    expect(scrollTopToReveal(index, 60, 56, scrollTop, 600)).toBe(next);
  });
});
