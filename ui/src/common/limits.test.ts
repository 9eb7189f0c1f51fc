import { describe, expect, it } from 'vitest';
import { clampSearchLimit } from './limits';

describe('clampSearchLimit', () => {
  it.each([
    [200, 200],
    [199, 200],
    [0, 200],
    [-50, 200],
    [250.9, 250],
    [5000, 5000],
    [7000, 5000],
    [Number.NaN, 200],
    [Number.POSITIVE_INFINITY, 200],
  ])('%d gives %d', (value, limit) => {
    expect(clampSearchLimit(value)).toBe(limit);
  });
});
