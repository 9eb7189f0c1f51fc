import { describe, expect, it } from 'vitest';
import { clampPaneRatio, dragRatio, splitterKeyRatio } from './ratio';

describe('clampPaneRatio', () => {
  it.each([
    // stored, stage width → shown
    [0.42, 800, 0.42],
    [0.7, 800, 0.53],
    [0.3, 800, 0.4],
    [0.95, 0, 0.8],
    [0.05, Number.NaN, 0.2],
    ['0.6', 0, 0.6],
    ['', 0, 0.42],
    ['wide', 0, 0.42],
    [undefined, 0, 0.42],
    [Number.POSITIVE_INFINITY, 0, 0.42],
    [0.42, 696, 0.5],
    [0.7, 500, 0.5],
    [0.42, 697, 320 / 697],
  ])('%j in %d px → %d', (ratio, width, shown) => {
    expect(clampPaneRatio(ratio, width)).toBeCloseTo(shown, 10);
  });
});

describe('splitterKeyRatio', () => {
  it('steps by 0.02 within the stage bounds and stores Home and End as they are', () => {
    let ratio = 0.42;
    ratio = splitterKeyRatio('ArrowRight', ratio, 800)!;
    ratio = splitterKeyRatio('ArrowRight', ratio, 800)!;
    expect(ratio).toBe(0.46);
    expect(splitterKeyRatio('ArrowLeft', 0.41, 800)).toBe(0.4);
    expect(splitterKeyRatio('ArrowRight', 0.52, 800)).toBe(clampPaneRatio(0.54, 800));
    expect(splitterKeyRatio('Home', 0.46, 800)).toBe(0.3);
    expect(splitterKeyRatio('End', 0.46, 800)).toBe(0.7);
    expect(splitterKeyRatio('Enter', 0.46, 800)).toBeNull();
  });
});

describe('dragRatio', () => {
  it('measures from the stage edge to the splitter middle', () => {
    expect(dragRatio(100 + 8 + 360, 100, 800)).toBeCloseTo(0.45, 10);
    expect(dragRatio(0, 100, 800)).toBeCloseTo(0.4, 10);
  });
});
