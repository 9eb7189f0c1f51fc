// Local days are read in New York, where 2024-03-10 is 23 hours long.
import { describe, expect, it, vi } from 'vitest';
import { localDayEndUnix, localDayStartUnix, megabytesToBytes } from './conversions';

vi.stubEnv('TZ', 'America/New_York');

describe('megabytesToBytes', () => {
  it.each([
    ['0', 0],
    ['1.5', 1_572_864],
    ['  2 ', 2_097_152],
    ['1e-6', 1],
    ['.5', 524_288],
    ['2048', 2_147_483_648],
    // Beyond what JSON carries exactly: held, so the request is still an integer.
    ['1e21', Number.MAX_SAFE_INTEGER],
    ['8589934592', Number.MAX_SAFE_INTEGER],
    ['-1', undefined],
    ['', undefined],
    ['   ', undefined],
    ['abc', undefined],
    ['12abc', undefined],
    ['0x10', undefined],
    ['Infinity', undefined],
    ['1e400', undefined],
  ])('%j gives %j', (text, bytes) => {
    expect(megabytesToBytes(text)).toBe(bytes);
  });

  it('serialises every value it gives as a plain integer', () => {
    expect(JSON.stringify({ minSize: megabytesToBytes('1e21') })).toBe(
      '{"minSize":9007199254740991}',
    );
  });
});

describe('local day bounds', () => {
  it('runs in a zone with daylight saving', () => {
    expect(new Date(2024, 0, 15).getTimezoneOffset()).toBe(300);
    expect(new Date(2024, 6, 15).getTimezoneOffset()).toBe(240);
  });

  it.each([
    // 05:00 UTC, then 23:59:59 EST.
    ['2024-01-15', 1705294800, 1705381199],
    // Clocks go forward at 02:00: the day ends at 23:59:59 EDT, 3599 s before start + 86399.
    ['2024-03-10', 1710046800, 1710129599],
    // Clocks go back at 02:00: a 25-hour day.
    ['2024-11-03', 1730606400, 1730696399],
    ['1970-01-01', 18000, 104399],
  ])('%s runs from %i to %i', (date, start, end) => {
    expect(localDayStartUnix(date)).toBe(start);
    expect(localDayEndUnix(date)).toBe(end);
  });

  it('reads years below 100 as written', () => {
    expect(new Date(localDayStartUnix('0099-06-01')! * 1000).getFullYear()).toBe(99);
  });

  it.each(['', '2024-02-30', '2024-13-01', 'yesterday', '2024-3-1'])('%j gives nothing', (date) => {
    expect(localDayStartUnix(date)).toBeUndefined();
    expect(localDayEndUnix(date)).toBeUndefined();
  });
});
