import { describe, expect, it } from 'vitest';
import { formatBytes, formatDate } from './format';

describe('formatBytes', () => {
  it.each([
    [0, '-'],
    [-5, '-'],
    [NaN, '-'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1536, '2 KB'],
    [1_048_576, '1.0 MB'],
    [1_610_612_736, '1.5 GB'],
    [1024 ** 4, '1.0 TB'],
    [1024 ** 5, '1024.0 TB'],
  ])('%d is %j', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('formatDate', () => {
  it.each([0, -1, NaN, 1e20])('%d is "-"', (t) => {
    expect(formatDate(t)).toBe('-');
  });

  it('writes the local date of a time without the time of day', () => {
    expect(formatDate(1_700_000_000)).toBe(new Date(1_700_000_000_000).toLocaleDateString());
  });
});
